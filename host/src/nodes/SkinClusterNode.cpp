#include "SkinClusterNode.h"

#include "../graph/Attribute.h"
#include "../graph/Graph.h"
#include "../graph/Registry.h"
#include "../mesh/MeshDataImpl.h"
#include "DenseDoubleArrayStorage.h"
#include "GeometryFilterNode.h"
#include "SkinWeightStorage.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <algorithm>
#include <array>

namespace host_detail {

MObject SkinClusterAttributes::matrix;
MObject SkinClusterAttributes::bindPreMatrix;
MObject SkinClusterAttributes::weightList;
MObject SkinClusterAttributes::weights;
MObject SkinClusterAttributes::blendWeights;
MObject SkinClusterAttributes::skinningMethod;
MObject SkinClusterAttributes::normalizeWeights;
MObject SkinClusterAttributes::maxInfluences;
MObject SkinClusterAttributes::maintainMaxInfluences;

SkinWeightStorage& skinWeightStorage(Node& skinCluster) {
    const Attribute* attr = attributeOf(SkinClusterAttributes::weightList);
    return dynamic_cast<SkinWeightStorage&>(skinCluster.writableStorage(attr->slot));
}

DenseDoubleArrayStorage& blendWeightStorage(Node& skinCluster) {
    const Attribute* attr = attributeOf(SkinClusterAttributes::blendWeights);
    return dynamic_cast<DenseDoubleArrayStorage&>(skinCluster.writableStorage(attr->slot));
}

void influenceLogicalIndices(Node& skinCluster, std::vector<unsigned int>& out) {
    elementIndices(skinCluster, PlugPath(attributeOf(SkinClusterAttributes::matrix)), out);
}

void skinWeightsChanged(Node& skinCluster) {
    valueChanged(skinCluster, *attributeOf(SkinClusterAttributes::weightList));
}

void blendWeightsChanged(Node& skinCluster) {
    valueChanged(skinCluster, *attributeOf(SkinClusterAttributes::blendWeights));
}

namespace {

// The affine part of a matrix for row vectors: rows 0-2 (3 columns each), then row 3.
using Affine = std::array<double, 12>;

Affine affineOf(const MMatrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
            m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]};
}

struct ElementMatrix {
    unsigned int logical;
    MMatrix value;
};

void readMatrices(MDataBlock& data, const MObject& attribute, std::vector<ElementMatrix>& out) {
    out.clear();
    MArrayDataHandle array = data.inputArrayValue(attribute);
    for (unsigned int i = 0; i < array.elementCount(); ++i) {
        array.jumpToArrayElement(i);
        out.push_back({array.elementIndex(), array.inputValue().asMatrix()});
    }
}

// Per storage column: whether its influence has a "matrix" element, and the skinning matrix
// bindPreMatrix * matrix of that influence.
struct ColumnTransforms {
    std::vector<std::uint8_t> present;
    std::vector<Affine> transform;
};

ColumnTransforms columnTransforms(MDataBlock& data, const SkinWeightStorage& weights) {
    std::vector<ElementMatrix> matrices, bindPre;
    readMatrices(data, SkinClusterAttributes::matrix, matrices);
    readMatrices(data, SkinClusterAttributes::bindPreMatrix, bindPre);
    ColumnTransforms columns;
    columns.present.assign(weights.columnCount(), 0);
    columns.transform.resize(weights.columnCount());
    for (unsigned int c = 0; c < weights.columnCount(); ++c) {
        const unsigned int logical = weights.logicalIndexOfColumn(c);
        const auto byLogical = [logical](const ElementMatrix& e) { return e.logical == logical; };
        const auto m = std::find_if(matrices.begin(), matrices.end(), byLogical);
        if (m == matrices.end())
            continue;
        const auto b = std::find_if(bindPre.begin(), bindPre.end(), byLogical);
        const MMatrix skinning = b != bindPre.end() ? b->value * m->value : m->value;
        columns.present[c] = 1;
        columns.transform[c] = affineOf(skinning);
    }
    return columns;
}

struct DeformSettings {
    double envelope = 1.0;
    bool normalizeAtDeform = false;
};

void linearBlend(const SkinWeightStorage& weights, const ColumnTransforms& columns,
                 const DeformSettings& settings, const std::vector<double>& in, double* out) {
    const unsigned int vertexCount = static_cast<unsigned int>(in.size() / 3);
    const unsigned int words = weights.wordsPerRow();
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const double x = in[3 * v], y = in[3 * v + 1], z = in[3 * v + 2];
        double acc[3] = {0, 0, 0};
        double sum = 0.0;
        if (weights.rowExists(v)) {
            const double* row = weights.rowValues(v);
            const std::uint64_t* bits = weights.rowBits(v);
            for (unsigned int word = 0; word < words; ++word) {
                for (std::uint64_t set = bits[word]; set != 0; set &= set - 1) {
                    const unsigned int c =
                        word * 64 + static_cast<unsigned int>(__builtin_ctzll(set));
                    const double w = row[c];
                    if (w == 0.0 || !columns.present[c])
                        continue;
                    const Affine& m = columns.transform[c];
                    acc[0] += w * (x * m[0] + y * m[3] + z * m[6] + m[9]);
                    acc[1] += w * (x * m[1] + y * m[4] + z * m[7] + m[10]);
                    acc[2] += w * (x * m[2] + y * m[5] + z * m[8] + m[11]);
                    sum += w;
                }
            }
        }
        if (settings.normalizeAtDeform && sum > 0.0) {
            for (double& a : acc)
                a /= sum;
        }
        out[3 * v] = x + settings.envelope * (acc[0] - x);
        out[3 * v + 1] = y + settings.envelope * (acc[1] - y);
        out[3 * v + 2] = z + settings.envelope * (acc[2] - z);
    }
}

class SkinClusterNode : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != GeometryFilterAttributes::outputGeometry)
            return MS::kUnknownParameter;
        Node& node = *NodeAccess::node(*this);
        const SkinWeightStorage& weights = skinWeightStorage(node);
        DeformSettings settings;
        settings.envelope = data.inputValue(GeometryFilterAttributes::envelope).asFloat();
        settings.normalizeAtDeform =
            data.inputValue(SkinClusterAttributes::normalizeWeights).asInt() == 2;
        const ColumnTransforms columns = columnTransforms(data, weights);

        MArrayDataHandle inputs = data.inputArrayValue(GeometryFilterAttributes::input);
        MArrayDataHandle outputs = data.outputArrayValue(GeometryFilterAttributes::outputGeometry);
        for (unsigned int i = 0; i < inputs.elementCount(); ++i) {
            inputs.jumpToArrayElement(i);
            const unsigned int index = inputs.elementIndex();
            MObject in = inputs.inputValue().child(GeometryFilterAttributes::inputGeometry).data();
            const MeshDataImpl* mesh = meshDataOf(in);
            MDataHandle out = outputs.outputElement(index);
            // Weights describe the first geometry only; others pass through.
            if (mesh == nullptr || index != 0) {
                out.set(in);
                continue;
            }
            const MeshGeometry& source = mesh->read();
            std::vector<double> points(source.points().size());
            linearBlend(weights, columns, settings, source.points(), points.data());
            out.set(makeMeshData(std::make_shared<MeshGeometry>(
                std::move(points), source.sharedTopology(), source.sharedUVs())));
        }
        data.setClean(plug);
        return MS::kSuccess;
    }
};

MStatus initializeSkinCluster() {
    using A = SkinClusterAttributes;
    MFnMatrixAttribute matrixFn;
    A::matrix = matrixFn.create("matrix", "ma");
    matrixFn.setArray(true);
    A::bindPreMatrix = matrixFn.create("bindPreMatrix", "pm");
    matrixFn.setArray(true);

    MFnNumericAttribute numeric;
    A::weights = numeric.create("weights", "w", MFnNumericData::kDouble, 0.0);
    numeric.setArray(true);
    MFnCompoundAttribute compound;
    A::weightList = compound.create("weightList", "wl");
    compound.addChild(A::weights);
    compound.setArray(true);

    A::blendWeights = numeric.create("blendWeights", "bw", MFnNumericData::kDouble, 0.0);
    numeric.setArray(true);
    A::skinningMethod = numeric.create("skinningMethod", "sm", MFnNumericData::kInt, 0);
    A::normalizeWeights = numeric.create("normalizeWeights", "nw", MFnNumericData::kInt, 1);
    A::maxInfluences = numeric.create("maxInfluences", "mi", MFnNumericData::kInt, 5);
    A::maintainMaxInfluences =
        numeric.create("maintainMaxInfluences", "mmi", MFnNumericData::kBoolean, 0);

    const MObject* attributes[] = {
        &A::matrix,         &A::bindPreMatrix,    &A::weightList,    &A::blendWeights,
        &A::skinningMethod, &A::normalizeWeights, &A::maxInfluences, &A::maintainMaxInfluences};
    for (const MObject* attribute : attributes) {
        const MStatus status = MPxNode::addAttribute(*attribute);
        if (!status)
            return status;
    }
    const MObject* deforming[] = {&A::matrix,       &A::bindPreMatrix,  &A::weightList,
                                  &A::blendWeights, &A::skinningMethod, &A::normalizeWeights};
    for (const MObject* attribute : deforming)
        MPxNode::attributeAffects(*attribute, GeometryFilterAttributes::outputGeometry);
    return MS::kSuccess;
}

std::unique_ptr<AttributeStorage> makeStorage(const Attribute& attr) {
    if (&attr == attributeOf(SkinClusterAttributes::weightList))
        return std::make_unique<SkinWeightStorage>(attr);
    if (&attr == attributeOf(SkinClusterAttributes::blendWeights))
        return std::make_unique<DenseDoubleArrayStorage>();
    return nullptr;
}

void install(Registry& registry) {
    NodeTypeDefinition type;
    type.name = "skinCluster";
    type.id = MTypeId(0x534b4e43);
    type.apiType = MFn::kSkinClusterFilter;
    type.parentName = "geometryFilter";
    type.creator = [] { return new SkinClusterNode(); };
    type.initialize = initializeSkinCluster;
    type.storageFactory = makeStorage;
    registry.defineNodeType(type);
}

BuiltinNodeTypes::Installer installer(50, install);

} // namespace

} // namespace host_detail
