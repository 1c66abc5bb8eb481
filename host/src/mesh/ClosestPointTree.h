#pragma once

// Closest points on a mesh's triangulated surface: the fan triangulation of every polygon
// (MeshTopology::triangles), copied out of the mesh when built, so a tree keeps answering for
// the mesh as it was even after the mesh changes or goes away. A built tree is only read, so
// any number of threads may query it at once.

#include <memory>
#include <vector>

namespace host_detail {

class MeshGeometry;

class ClosestPointTree {
public:
    // One answer: the closest surface point and the mesh triangle it lies on.
    struct Hit {
        double point[3] = {0.0, 0.0, 0.0};
        unsigned int triangle = 0; // index into the whole mesh's triangle list
        double squaredDistance = 0.0;
    };

    static std::shared_ptr<const ClosestPointTree> build(const MeshGeometry& mesh);
    ~ClosestPointTree();
    ClosestPointTree(const ClosestPointTree&) = delete;
    ClosestPointTree& operator=(const ClosestPointTree&) = delete;

    // Triangles the surface is made of; triangles with a corner that is not a finite number
    // are left out of the search, but keep their index.
    unsigned int triangleCount() const { return static_cast<unsigned int>(faces.size()); }
    // False when the tree holds no triangle to search.
    bool closest(const double query[3], Hit& hit) const;

    int faceOf(unsigned int triangle) const { return faces[triangle]; }
    // The triangle's place in its face's fan: corners are the face's vertex 0, local + 1 and
    // local + 2.
    int localIndexOf(unsigned int triangle) const { return locals[triangle]; }
    // The triangle's three corners, x, y, z each, in fan order.
    void corners(unsigned int triangle, double out[9]) const;

private:
    struct Search;
    ClosestPointTree();

    std::vector<int> faces;
    std::vector<int> locals;
    std::unique_ptr<Search> search;
};

// Barycentric coordinates of p against triangle (a, b, c), p being on or near its plane. A
// triangle without area gives the coordinates of p's projection on its longest side.
void barycentricCoordinates(const double* a, const double* b, const double* c, const double* p,
                            double out[3]);

} // namespace host_detail
