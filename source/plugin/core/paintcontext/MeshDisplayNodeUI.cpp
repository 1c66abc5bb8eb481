/*
 * Both selection methods report no hit and leave the selection list untouched, and vertex drawing
 * does nothing.
 */
#include "core/paintcontext/MeshDisplayNodeUI.h"

void* MeshDisplayNodeUI::creator() {
    return new MeshDisplayNodeUI();
}

bool MeshDisplayNodeUI::select(MSelectInfo&, MSelectionList&, MPointArray&) const {
    return false;
}

bool MeshDisplayNodeUI::selectVertices(MSelectInfo&, MSelectionList&, MPointArray&) const {
    return false;
}

void MeshDisplayNodeUI::drawVertices(const MDrawRequest&, M3dView&) const {}
