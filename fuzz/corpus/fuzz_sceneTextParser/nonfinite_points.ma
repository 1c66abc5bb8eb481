createNode mesh -n "m";
setAttr ".i" -type "mesh" 3 0 0 0 nan 0 0 0 1 inf
 1 3 3 0 1 2 "map1" 1 -nan 1e39 0;
createNode mesh -n "n";
setAttr ".i" -type "mesh" 1 1e200 -1e308 0 0 0 "map1" 0 0;
