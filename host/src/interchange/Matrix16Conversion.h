#pragma once

// An interchange asset keeps its matrices as 16 doubles, row by row in the host's convention
// (row vectors); these turn them into host matrices and back, entry for entry.

#include "ImportedAsset.h"

#include <maya/MMatrix.h>

namespace host_interchange {

MMatrix toMatrix(const Matrix16& values);
Matrix16 toMatrix16(const MMatrix& matrix);

} // namespace host_interchange
