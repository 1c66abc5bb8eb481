/*
 * Reads and writes a skin cluster's per-vertex influence weights and blend weights. Each call
 * first resolves a WeightTarget: the node, the influences' logical indices in physical order, and
 * the vertices it addresses, checked against the vertex count of the input geometry that feeds the
 * given shape. Influence indices from the caller are physical and are mapped to logical ones.
 * readWeights then gathers values vertex-major out of the sparse SkinWeightStorage, and
 * writeWeights scatters them back, marks each written element present and can renormalize the row.
 * Every write ends by telling the node its weights changed.
 */
#include <maya/MFnSkinCluster.h>

#include "geometry/meshShapeOf.h"
#include "graph/ComponentImpl.h"
#include "graph/Node.h"
#include "mesh/MeshDataImpl.h"
#include "nodes/DenseDoubleArrayStorage.h"
#include "nodes/GeometryFilterNode.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"

#include <maya/MPlug.h>

#include <algorithm>
#include <cstring>

using host_detail::ComponentImpl;
using host_detail::Node;
using host_detail::SkinClusterAttributes;
using host_detail::SkinWeightStorage;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// Returned by every entry point when the function set's object is not a node.
const MStatus kNoSkinCluster(MS::kInvalidParameter, "function set has no skin cluster");

// The vertices a weight call addresses: every vertex of the shape, or a component's list.
struct VertexSet {
    // When set, the set covers the whole shape, elements is unused and vertex(j) is j itself.
    bool all = false;
    unsigned int count = 0;
    // Borrowed from the component's element list, so a VertexSet must not outlive the component
    // object it came from.
    const int* elements = nullptr;
    unsigned int vertex(unsigned int j) const {
        return all ? j : static_cast<unsigned int>(elements[j]);
    }
    // The highest vertex plus one.
    unsigned int bound = 0;
    // Vertices first, first + 1, ... in order (rows can be copied as one block).
    bool consecutive = false;
};

// What a weight call works on: the skin cluster node, its influences and the vertices.
struct WeightTarget {
    Node* node = nullptr;
    std::vector<unsigned int> influences; // logical index per physical index
    VertexSet vertices;
};

// The vertex count of the geometry the skin cluster deforms into the shape (or the shape
// below a transform): the input geometry of the same index (reading it does not run the
// deformation).
MStatus vertexCountFor(const MFnSkinCluster& fn, const MObject& skinCluster, const MDagPath& shape,
                       unsigned int& count) {
    // indexForOutputShape maps the mesh shape to the skin cluster's geometry index; its failure
    // status is passed on unchanged.
    MStatus status;
    const unsigned int index =
        fn.indexForOutputShape(host_detail::meshShapeOf(shape.node()), &status);
    if (!status)
        return status;
    MPlug input(skinCluster, host_detail::GeometryFilterAttributes::inputGeometry);
    // Narrows the plug to input[index].inputGeometry, so it reads the geometry that feeds this
    // shape.
    input.selectAncestorLogicalIndex(index, host_detail::GeometryFilterAttributes::input);
    const host_detail::MeshDataImpl* mesh = host_detail::meshDataOf(input.asMObject());
    // When the input holds no mesh data the count is 0. Any listed vertex then fails the range
    // check, and a complete component addresses no vertices.
    count = mesh != nullptr ? mesh->read().vertexCount() : 0;
    return MS::kSuccess;
}

MStatus vertexSetOf(const MObject& components, unsigned int vertexCount, VertexSet& out) {
    out = VertexSet();
    const ComponentImpl* component = host_detail::componentOf(components);
    // A null components object or a complete component addresses vertices 0 to vertexCount - 1 in
    // order.
    if (components.isNull() || (component != nullptr && component->complete)) {
        out.all = true;
        out.count = vertexCount;
        out.bound = vertexCount;
        out.consecutive = true;
        return MS::kSuccess;
    }
    if (component == nullptr || component->kind != MFn::kMeshVertComponent)
        return MStatus(MS::kInvalidParameter, "components must be mesh vertices");
    out.count = static_cast<unsigned int>(component->elements.size());
    out.elements = component->elements.data();
    out.consecutive = true;
    for (unsigned int j = 0; j < out.count; ++j) {
        const int vertex = out.elements[j];
        if (vertex < 0 || static_cast<unsigned int>(vertex) >= vertexCount)
            return MStatus(MS::kInvalidParameter, "component vertex is not a vertex of the shape");
        // Example: elements {4, 2, 7} give bound 8 and consecutive false, while {3, 4, 5} give
        // bound 6 and consecutive true. Duplicates are not rejected, and each one gets its own
        // row.
        out.bound = std::max(out.bound, static_cast<unsigned int>(vertex) + 1);
        out.consecutive = out.consecutive && (j == 0 || vertex == out.elements[j - 1] + 1);
    }
    return MS::kSuccess;
}

// Steps run in order: node check, vertex count, vertex set, influences. The first failure is
// returned and can leave target partly filled.
MStatus resolve(const MFnSkinCluster& fn, const MObject& skinCluster, const MDagPath& shape,
                const MObject& components, WeightTarget& target) {
    target.node = host_detail::nodeOf(skinCluster);
    if (target.node == nullptr)
        return kNoSkinCluster;
    unsigned int vertexCount = 0;
    MStatus status = vertexCountFor(fn, skinCluster, shape, vertexCount);
    if (!status)
        return status;
    status = vertexSetOf(components, vertexCount, target.vertices);
    if (!status)
        return status;
    // Filled last; it holds the logical index of every influence at its physical position.
    host_detail::influenceLogicalIndices(*target.node, target.influences);
    return MS::kSuccess;
}

// Example: with influences {0, 2, 5}, physical {2, 0} maps to logical {5, 0}, while 3 or -1 fails.
// On failure logical is left partly filled.
MStatus logicalIndicesOf(const WeightTarget& target, const MIntArray& physical,
                         std::vector<unsigned int>& logical) {
    logical.resize(physical.length());
    for (unsigned int i = 0; i < physical.length(); ++i) {
        if (physical[i] < 0 || static_cast<std::size_t>(physical[i]) >= target.influences.size())
            return MStatus(MS::kInvalidParameter, "no influence with that index");
        logical[i] = target.influences[static_cast<std::size_t>(physical[i])];
    }
    return MS::kSuccess;
}

// Values of the listed logical influences for the vertices, vertex-major. Rows that hold
// every listed influence are gathered without testing each element (copied whole when the
// influences are the storage's columns in order).
void readWeights(const SkinWeightStorage& storage, const VertexSet& vertices,
                 const std::vector<unsigned int>& logical, double* out) {
    const std::size_t k = logical.size();
    const unsigned int words = storage.wordsPerRow();
    // columns[i] is the storage column of the i-th requested influence, or negative when the
    // storage has none; such influences read as 0.
    std::vector<int> columns(k);
    // One bit per requested column, 64 columns to a word. For example, column 70 sets bit 6 of
    // word 1.
    std::vector<std::uint64_t> wanted(words, 0);
    bool complete = true;
    // identity holds only when the request names every column in storage order, e.g. stride 3 and
    // columns {0, 1, 2}. Only then can a row be copied whole.
    bool identity = k == storage.stride();
    for (std::size_t i = 0; i < k; ++i) {
        columns[i] = storage.columnOf(logical[i]);
        complete = complete && columns[i] >= 0;
        identity = identity && columns[i] == static_cast<int>(i);
        if (columns[i] >= 0)
            wanted[std::size_t(columns[i]) / 64] |= std::uint64_t(1) << (columns[i] % 64);
    }
    for (unsigned int j = 0; j < vertices.count; ++j) {
        const unsigned int vertex = vertices.vertex(j);
        double* row = out + j * k;
        // A vertex with no row reads as all zeros for every requested influence.
        if (!storage.rowExists(vertex)) {
            std::fill_n(row, k, 0.0);
            continue;
        }
        const double* values = storage.rowValues(vertex);
        const std::uint64_t* bits = storage.rowBits(vertex);
        bool full = complete;
        // A row is full when every requested column is present in it. One missing column, or a
        // requested influence with no column at all, sends the row down the per-element path.
        for (unsigned int w = 0; w < words && full; ++w)
            full = (bits[w] & wanted[w]) == wanted[w];
        if (full && identity) {
            std::memcpy(row, values, k * sizeof(double));
        } else if (full) {
            for (std::size_t i = 0; i < k; ++i)
                row[i] = values[columns[i]];
        } else {
            for (std::size_t i = 0; i < k; ++i) {
                const int c = columns[i];
                row[i] = c >= 0 && storage.hasElement(vertex, static_cast<unsigned int>(c))
                             ? values[c]
                             : 0.0;
            }
        }
    }
}

// Scales the influences of the row that were not just written so that the row sums to 1;
// when they cannot make up the rest, the whole row is scaled.
void normalizeRow(double* values, const std::uint64_t* bits, const std::uint64_t* written,
                  unsigned int words) {
    // listed sums the present elements that were just written (bit set in written); others sums
    // the remaining present elements.
    double listed = 0.0, others = 0.0;
    for (unsigned int w = 0; w < words; ++w) {
        for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
            // __builtin_ctzll gives the lowest set bit, and set &= set - 1 clears it, so each
            // present column is visited exactly once.
            const unsigned int c = w * 64 + static_cast<unsigned int>(__builtin_ctzll(set));
            ((written[w] >> (c % 64)) & 1u ? listed : others) += values[c];
        }
    }
    // Example: if listed is 0.6 and others is 0.8, the others are scaled by 0.4 / 0.8 = 0.5 and
    // the row sums to 1. If listed is 1.5 or others is 0, the whole row is scaled by 1 / (listed +
    // others). A row summing to 0 is left unchanged.
    const bool scaleOthers = others > 0.0 && listed <= 1.0;
    const double scale = scaleOthers ? (1.0 - listed) / others
                                     : (listed + others > 0.0 ? 1.0 / (listed + others) : 1.0);
    for (unsigned int w = 0; w < words; ++w) {
        for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
            const unsigned int c = w * 64 + static_cast<unsigned int>(__builtin_ctzll(set));
            if (!scaleOthers || !((written[w] >> (c % 64)) & 1u))
                values[c] *= scale;
        }
    }
}

void writeWeights(SkinWeightStorage& storage, const VertexSet& vertices,
                  const std::vector<unsigned int>& logical, const double* values, bool normalize) {
    const std::size_t k = logical.size();
    std::vector<unsigned int> columns(k);
    for (std::size_t i = 0; i < k; ++i)
        columns[i] = storage.columnFor(logical[i]);
    storage.reserveRows(storage.rowCount() + vertices.count);
    const unsigned int words = storage.wordsPerRow();
    std::vector<std::uint64_t> mask(words, 0);
    bool identity = k == storage.stride();
    for (std::size_t i = 0; i < k; ++i) {
        mask[columns[i] / 64] |= std::uint64_t(1) << (columns[i] % 64);
        identity = identity && columns[i] == i;
    }
    for (unsigned int j = 0; j < vertices.count; ++j) {
        const unsigned int vertex = vertices.vertex(j);
        // The row has to exist before its value and bit pointers are taken.
        storage.setRowExists(vertex);
        double* row = storage.rowValues(vertex);
        const double* source = values + std::size_t(j) * k;
        if (identity) {
            // The row is laid out exactly as the values.
            std::memcpy(row, source, k * sizeof(double));
        } else {
            for (std::size_t i = 0; i < k; ++i)
                row[columns[i]] = source[i];
        }
        std::uint64_t* bits = storage.rowBits(vertex);
        // Bits are ORed in, so elements that were present before the write stay present and only
        // the written columns are added.
        for (unsigned int w = 0; w < words; ++w)
            bits[w] |= mask[w];
        // mask serves as the written set. Values just written that sum to at most 1 are kept as
        // given, and the other present influences absorb the rest.
        if (normalize)
            normalizeRow(row, bits, mask.data(), words);
    }
}

} // namespace

MFnSkinCluster::MFnSkinCluster(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

// An influence is skipped when its matrix element has no incoming connection or its source has no
// DAG path. The count can then be smaller than the influence count, and paths then need not line
// up with physical indices.
unsigned int MFnSkinCluster::influenceObjects(MDagPathArray& paths, MStatus* status) const {
    paths.clear();
    Node* node = host_detail::nodeOf(obj);
    if (node == nullptr) {
        report(status, kNoSkinCluster);
        return 0;
    }
    std::vector<unsigned int> logical;
    host_detail::influenceLogicalIndices(*node, logical);
    const MPlug matrix(obj, SkinClusterAttributes::matrix);
    for (unsigned int index : logical) {
        const MPlug source = matrix.elementByLogicalIndex(index).source();
        MDagPath path;
        if (!source.isNull() && MDagPath::getAPathTo(source.node(), path))
            paths.append(path);
    }
    report(status, MS::kSuccess);
    return paths.length();
}

// Returns the logical index of the influence whose matrix element is driven by the path's node.
// The 0 returned on failure is also a valid index, so only the status tells the two apart.
unsigned int MFnSkinCluster::indexForInfluenceObject(const MDagPath& influence,
                                                     MStatus* status) const {
    Node* node = host_detail::nodeOf(obj);
    if (node == nullptr) {
        report(status, kNoSkinCluster);
        return 0;
    }
    std::vector<unsigned int> logical;
    host_detail::influenceLogicalIndices(*node, logical);
    const MPlug matrix(obj, SkinClusterAttributes::matrix);
    const MObject wanted = influence.node();
    for (unsigned int index : logical) {
        const MPlug source = matrix.elementByLogicalIndex(index).source();
        if (!source.isNull() && !wanted.isNull() && source.node() == wanted) {
            report(status, MS::kSuccess);
            return index;
        }
    }
    report(status, MStatus(MS::kInvalidParameter, "not an influence of the skin cluster"));
    return 0;
}

MStatus MFnSkinCluster::getWeights(const MDagPath& shape, const MObject& components,
                                   MDoubleArray& weights, unsigned int& influenceCount) const {
    WeightTarget target;
    const MStatus status = resolve(*this, obj, shape, components, target);
    if (!status)
        return status;
    // Every influence is returned, vertex-major: the weight of physical influence i at vertex j is
    // weights[j * influenceCount + i].
    influenceCount = static_cast<unsigned int>(target.influences.size());
    weights.setLength(target.vertices.count * influenceCount);
    readWeights(host_detail::skinWeightStorage(*target.node), target.vertices, target.influences,
                weights.begin());
    return MS::kSuccess;
}

MStatus MFnSkinCluster::getWeights(const MDagPath& shape, const MObject& components,
                                   unsigned int influenceIndex, MDoubleArray& weights) const {
    MIntArray indices;
    indices.append(static_cast<int>(influenceIndex));
    return getWeights(shape, components, indices, weights);
}

MStatus MFnSkinCluster::getWeights(const MDagPath& shape, const MObject& components,
                                   const MIntArray& influenceIndices, MDoubleArray& weights) const {
    WeightTarget target;
    MStatus status = resolve(*this, obj, shape, components, target);
    std::vector<unsigned int> logical;
    if (status)
        status = logicalIndicesOf(target, influenceIndices, logical);
    if (!status)
        return status;
    // One value per addressed vertex and requested index, in request order; a repeated index
    // yields a repeated column.
    weights.setLength(target.vertices.count * influenceIndices.length());
    readWeights(host_detail::skinWeightStorage(*target.node), target.vertices, logical,
                weights.begin());
    return MS::kSuccess;
}

MStatus MFnSkinCluster::setWeights(const MDagPath& shape, const MObject& components,
                                   unsigned int influenceIndex, double value, bool normalize,
                                   MDoubleArray* oldValues) {
    WeightTarget target;
    // Resolved here only to size the value array to the vertex count. The overload called below
    // resolves again, and it does the index check.
    const MStatus status = resolve(*this, obj, shape, components, target);
    if (!status)
        return status;
    MIntArray indices;
    indices.append(static_cast<int>(influenceIndex));
    // Every addressed vertex gets the same value for the one influence.
    const MDoubleArray values(target.vertices.count, value);
    return setWeights(shape, components, indices, values, normalize, oldValues);
}

MStatus MFnSkinCluster::setWeights(const MDagPath& shape, const MObject& components,
                                   const MIntArray& influenceIndices, const MDoubleArray& values,
                                   bool normalize, MDoubleArray* oldValues) {
    WeightTarget target;
    MStatus status = resolve(*this, obj, shape, components, target);
    std::vector<unsigned int> logical;
    if (status)
        status = logicalIndicesOf(target, influenceIndices, logical);
    if (!status)
        return status;
    // Example: 10 addressed vertices and 2 influences need 20 values, vertex-major.
    if (values.length() != std::size_t(target.vertices.count) * logical.size())
        return MStatus(MS::kInvalidParameter,
                       "one value per component vertex and influence is needed");
    SkinWeightStorage& storage = host_detail::skinWeightStorage(*target.node);
    if (oldValues != nullptr) {
        oldValues->setLength(values.length());
        // Old values are read before the write, in the same layout as values, so passing them back
        // restores the listed weights.
        readWeights(storage, target.vertices, logical, oldValues->begin());
    }
    writeWeights(storage, target.vertices, logical, values.begin(), normalize);
    host_detail::skinWeightsChanged(*target.node);
    return MS::kSuccess;
}

MStatus MFnSkinCluster::getBlendWeights(const MDagPath& shape, const MObject& components,
                                        MDoubleArray& weights) const {
    WeightTarget target;
    const MStatus status = resolve(*this, obj, shape, components, target);
    if (!status)
        return status;
    const host_detail::DenseDoubleArrayStorage& storage =
        host_detail::blendWeightStorage(*target.node);
    weights.setLength(target.vertices.count);
    // One blend weight per addressed vertex, in the vertex set's order.
    for (unsigned int j = 0; j < target.vertices.count; ++j)
        weights[j] = storage.value(target.vertices.vertex(j));
    return MS::kSuccess;
}

MStatus MFnSkinCluster::setBlendWeights(const MDagPath& shape, const MObject& components,
                                        const MDoubleArray& weights) {
    WeightTarget target;
    const MStatus status = resolve(*this, obj, shape, components, target);
    if (!status)
        return status;
    // Unlike setWeights, a single value per vertex is expected here, not one per influence.
    if (weights.length() != target.vertices.count)
        return MStatus(MS::kInvalidParameter, "one blend weight per component vertex is needed");
    host_detail::DenseDoubleArrayStorage& storage = host_detail::blendWeightStorage(*target.node);
    storage.reserve(target.vertices.count);
    for (unsigned int j = 0; j < target.vertices.count; ++j)
        storage.set(target.vertices.vertex(j), weights[j]);
    host_detail::blendWeightsChanged(*target.node);
    return MS::kSuccess;
}
