#pragma once

#include <maya/MSelectionList.h>
#include <maya/MStatus.h>

// A selection with soft (weighted) components and the mirrored part that symmetric modelling
// adds: two selection lists, the main one and the symmetry one.
class MRichSelection {
public:
    MRichSelection() = default;

    MStatus getSelection(MSelectionList& selection) const;
    MStatus getSymmetry(MSelectionList& symmetry) const;
    // Replaces the main part; the symmetry part is left as it is.
    MStatus setSelection(const MSelectionList& selection);
    MStatus clear();

private:
    friend class MGlobal;
    MSelectionList mainPart;
    MSelectionList symmetryPart;
};
