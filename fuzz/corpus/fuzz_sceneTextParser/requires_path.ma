requires "/tmp/not-a-plugin/lib.so" "1.0";
requires "../lib" "1";
createNode transform -n "a";
