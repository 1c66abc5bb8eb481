/*
 * Holds a main selection and a symmetry selection; getters copy each out, setSelection replaces
 * only the main part, and clear empties both.
 */
#include <maya/MRichSelection.h>

MStatus MRichSelection::getSelection(MSelectionList& selection) const {
    selection = mainPart;
    return MS::kSuccess;
}

MStatus MRichSelection::getSymmetry(MSelectionList& symmetry) const {
    symmetry = symmetryPart;
    return MS::kSuccess;
}

MStatus MRichSelection::setSelection(const MSelectionList& selection) {
    mainPart = selection;
    return MS::kSuccess;
}

MStatus MRichSelection::clear() {
    mainPart.clear();
    symmetryPart.clear();
    return MS::kSuccess;
}
