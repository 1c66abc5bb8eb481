/* x */ createNode transform -n "a" -p "b";
setAttr ".t[0:1]" yes no;
requires "p" "1";
