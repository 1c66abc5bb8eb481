#pragma once

// Finding the source face that holds a UV. The plain form asks every face in turn; a mesh of
// n faces then costs n host queries per destination vertex, which makes UV transfers between
// large meshes quadratic. UvFaceIndex files the faces in a uniform grid over their (padded) UV
// boxes and asks only the faces of the UV's cell whose box holds the UV, in ascending face
// index, so the first face that answers is the one the plain scan finds, with the same point.

#include <maya/MItMeshPolygon.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <vector>

namespace Transfer {

// The plain form: every face of the iterator in its order; the first face that reports a point
// at uv (object space, tolerance 0) is left current and its point written to point. False when
// no face holds uv.
bool seekFaceForGivenUI(MItMeshPolygon& faces, float2& uv, MPoint& point);

class UvFaceIndex {
public:
    // Files the faces of mesh by their UVs. Faces without UVs are never found, as by the host.
    MStatus build(const MObject& mesh);
    bool isBuilt() const { return !cellStart.empty(); }

    // As seekFaceForGivenUI, on an iterator over the mesh the index was built from. Read-only,
    // so tasks may share one index, each with its own iterator.
    bool seek(MItMeshPolygon& faces, float2& uv, MPoint& point) const;

    // Cells and filed entries, for checks of the grid's size.
    unsigned int cellCount() const { return columns * rows; }
    unsigned int entryCount() const { return static_cast<unsigned int>(cellFaces.size()); }

private:
    struct Box {
        float minU, minV, maxU, maxV;
        bool contains(float u, float v) const {
            return u >= minU && u <= maxU && v >= minV && v <= maxV;
        }
    };

    unsigned int columnOf(float u) const;
    unsigned int rowOf(float v) const;
    bool chooseGrid(const std::vector<unsigned int>& filedFaces);
    void fileFaces(const std::vector<unsigned int>& filedFaces);

    // Padded UV box per face, indexed by face id.
    std::vector<Box> faceBoxes;
    Box bounds{0.0F, 0.0F, 0.0F, 0.0F};
    double columnScale = 0.0;
    double rowScale = 0.0;
    unsigned int columns = 0;
    unsigned int rows = 0;
    // Faces of cell c are cellFaces[cellStart[c] .. cellStart[c + 1]), ascending.
    std::vector<unsigned int> cellStart;
    std::vector<unsigned int> cellFaces;
};

} // namespace Transfer
