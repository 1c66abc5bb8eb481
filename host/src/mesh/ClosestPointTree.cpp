#include "ClosestPointTree.h"

#include "MeshGeometry.h"

// The search structure is the only place the host compiles the geometry library's templates:
// they are heavy, and nothing outside this file needs to see them. Coordinates are plain
// doubles, so no exact number type (and no multi-precision library) is involved.
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>

namespace host_detail {

namespace {
using Kernel = CGAL::Simple_cartesian<double>;
using Triangle = Kernel::Triangle_3;
using TriangleIterator = std::vector<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, TriangleIterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

bool isFinite(const double* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
} // namespace

struct ClosestPointTree::Search {
    std::vector<Triangle> triangles;
    Tree tree;
};

ClosestPointTree::ClosestPointTree() : search(std::make_unique<Search>()) {}
ClosestPointTree::~ClosestPointTree() = default;

std::shared_ptr<const ClosestPointTree> ClosestPointTree::build(const MeshGeometry& mesh) {
    std::shared_ptr<ClosestPointTree> result(new ClosestPointTree());
    const MeshTopology* topology = mesh.topologyOrNull();
    if (topology == nullptr)
        return result;
    std::vector<int> perPolygon;
    std::vector<int> vertices;
    topology->triangles(perPolygon, vertices);

    const std::size_t count = vertices.size() / 3;
    result->faces.resize(count);
    result->locals.resize(count);
    std::size_t t = 0;
    for (std::size_t f = 0; f < perPolygon.size(); ++f) {
        for (int k = 0; k < perPolygon[f]; ++k, ++t) {
            result->faces[t] = static_cast<int>(f);
            result->locals[t] = k;
        }
    }

    // The topology only names vertices the mesh has, so every corner index is in range.
    const double* points = mesh.points().data();
    std::vector<Triangle>& triangles = result->search->triangles;
    triangles.reserve(count);
    std::vector<bool> finite(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double* a = points + 3 * std::size_t(vertices[3 * i]);
        const double* b = points + 3 * std::size_t(vertices[3 * i + 1]);
        const double* c = points + 3 * std::size_t(vertices[3 * i + 2]);
        finite[i] = isFinite(a) && isFinite(b) && isFinite(c);
        triangles.emplace_back(Kernel::Point_3(a[0], a[1], a[2]), Kernel::Point_3(b[0], b[1], b[2]),
                               Kernel::Point_3(c[0], c[1], c[2]));
    }
    // Positions can come from files and scripts; a corner at infinity or NaN would poison the
    // boxes of the whole tree, so such triangles are simply not searched.
    Tree& tree = result->search->tree;
    for (std::size_t i = 0; i < count; ++i) {
        if (finite[i])
            tree.insert(Primitive(triangles.begin() + std::ptrdiff_t(i)));
    }
    // Both structures are made now so that queries never build anything and stay read-only.
    if (!tree.empty()) {
        tree.build();
        tree.accelerate_distance_queries();
    }
    return result;
}

bool ClosestPointTree::closest(const double query[3], Hit& hit) const {
    const Tree& tree = search->tree;
    if (tree.empty())
        return false;
    const Kernel::Point_3 q(query[0], query[1], query[2]);
    const auto found = tree.closest_point_and_primitive(q);
    hit.point[0] = found.first.x();
    hit.point[1] = found.first.y();
    hit.point[2] = found.first.z();
    hit.triangle = static_cast<unsigned int>(found.second - search->triangles.begin());
    hit.squaredDistance = CGAL::squared_distance(q, found.first);
    return true;
}

void ClosestPointTree::corners(unsigned int triangle, double out[9]) const {
    const Triangle& t = search->triangles[triangle];
    for (int k = 0; k < 3; ++k) {
        out[3 * k] = t.vertex(k).x();
        out[3 * k + 1] = t.vertex(k).y();
        out[3 * k + 2] = t.vertex(k).z();
    }
}

namespace {

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void difference(const double* a, const double* b, double out[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

// Coordinates of p's projection on the longest side of a triangle without area.
void alongLongestSide(const double* const corner[3], const double* p, double out[3]) {
    int longest = 0;
    double longestLength = -1.0;
    for (int k = 0; k < 3; ++k) {
        double side[3];
        difference(corner[(k + 1) % 3], corner[k], side);
        const double length = dot(side, side);
        if (length > longestLength) {
            longestLength = length;
            longest = k;
        }
    }
    out[0] = out[1] = out[2] = 0.0;
    if (!(longestLength > 0.0)) {
        out[0] = 1.0; // all corners at one place
        return;
    }
    double side[3], toP[3];
    difference(corner[(longest + 1) % 3], corner[longest], side);
    difference(p, corner[longest], toP);
    const double t = std::fmin(1.0, std::fmax(0.0, dot(toP, side) / longestLength));
    out[longest] = 1.0 - t;
    out[(longest + 1) % 3] = t;
}

} // namespace

void barycentricCoordinates(const double* a, const double* b, const double* c, const double* p,
                            double out[3]) {
    double ab[3], ac[3], ap[3];
    difference(b, a, ab);
    difference(c, a, ac);
    difference(p, a, ap);
    const double d00 = dot(ab, ab);
    const double d01 = dot(ab, ac);
    const double d11 = dot(ac, ac);
    const double d20 = dot(ap, ab);
    const double d21 = dot(ap, ac);
    const double denominator = d00 * d11 - d01 * d01;
    // Relative to the sides' lengths, so that tiny and huge triangles are judged alike.
    if (!(std::fabs(denominator) > 1e-14 * d00 * d11)) {
        const double* const corner[3] = {a, b, c};
        alongLongestSide(corner, p, out);
        return;
    }
    out[1] = (d11 * d20 - d01 * d21) / denominator;
    out[2] = (d00 * d21 - d01 * d20) / denominator;
    out[0] = 1.0 - out[1] - out[2];
}

} // namespace host_detail
