createNode skinCluster -n "s";
setAttr ".wl[4194303].w[0]" 1;
setAttr ".wl[8388607].w[0]" 1;
setAttr ".wl[16777215].w[0]" 1;
setAttr ".wl[33554431].w[0]" 1;
setAttr ".wl[67108863].w[0]" 1;
