createNode skinCluster -n "s";
setAttr ".bw[4194303]" 0.5;
setAttr ".bw[8388607]" 0.25;
setAttr ".bw[4294967293:4294967294]" 1 2;
setAttr ".pm[4294967294]" -type "matrix" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;
