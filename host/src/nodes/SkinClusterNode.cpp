/*
 * Defines the skin cluster node type: it creates its attributes, gives "weightList" and
 * "blendWeights" their own storage objects, and on compute gathers the envelope, normalization
 * mode, skinning method and per-column skinning matrices into SkinDeformInputs, which it passes
 * with the weight storage to the node's SkinOutputBuffers. Only the input element with logical
 * index 0 that holds mesh data is deformed; other input elements are set on their outputs as they
 * are. The free functions let other code reach the storages, report direct writes to them, ask how
 * the last evaluation went, and deform the first input again through deformAllVertices without the
 * kept buffers.
 */
#include "SkinClusterNode.h"

#include "../graph/Attribute.h"
#include "../graph/Graph.h"
#include "../graph/Registry.h"
#include "../mesh/MeshDataImpl.h"
#include "DenseDoubleArrayStorage.h"
#include "GeometryFilterNode.h"
#include "SkinDeformation.h"
#include "SkinOutputBuffers.h"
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

namespace host_detail {

// Set by initializeSkinCluster; attributeOf and the storage lookups below find the registered
// Attribute through these objects.
MObject SkinClusterAttributes::matrix;
MObject SkinClusterAttributes::bindPreMatrix;
MObject SkinClusterAttributes::weightList;
MObject SkinClusterAttributes::weights;
MObject SkinClusterAttributes::blendWeights;
MObject SkinClusterAttributes::skinningMethod;
MObject SkinClusterAttributes::normalizeWeights;
MObject SkinClusterAttributes::maxInfluences;
MObject SkinClusterAttributes::maintainMaxInfluences;

// A dynamic_cast to a reference throws std::bad_cast when the slot holds another storage type;
// makeStorage gives "weightList" a SkinWeightStorage, so on a skin cluster node the cast holds.
SkinWeightStorage& skinWeightStorage(Node& skinCluster) {
    const Attribute* attr = attributeOf(SkinClusterAttributes::weightList);
    return dynamic_cast<SkinWeightStorage&>(skinCluster.writableStorage(attr->slot));
}

DenseDoubleArrayStorage& blendWeightStorage(Node& skinCluster) {
    const Attribute* attr = attributeOf(SkinClusterAttributes::blendWeights);
    return dynamic_cast<DenseDoubleArrayStorage&>(skinCluster.writableStorage(attr->slot));
}

// Reads the element indices of the "matrix" array plug, which is the influence list that column
// logical indices refer to.
void influenceLogicalIndices(Node& skinCluster, std::vector<unsigned int>& out) {
    elementIndices(skinCluster, PlugPath(attributeOf(SkinClusterAttributes::matrix)), out);
}

// For code that wrote the storage directly instead of through a plug, this reports the change on
// "weightList" through valueChanged.
void skinWeightsChanged(Node& skinCluster) {
    valueChanged(skinCluster, *attributeOf(SkinClusterAttributes::weightList));
}

void blendWeightsChanged(Node& skinCluster) {
    valueChanged(skinCluster, *attributeOf(SkinClusterAttributes::blendWeights));
}

namespace {

// Copies rows 0-3, columns 0-2 in row-vector layout; column 3 is not read, so a projective part of
// the matrix plays no role.
Affine affineOf(const MMatrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
            m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]};
}

struct ElementMatrix {
    unsigned int logical;
    MMatrix value;
};

// Walks physical elements in order and keeps each one's logical index, because weight columns are
// matched to influences by logical index, not by position.
void readMatrices(MDataBlock& data, const MObject& attribute, std::vector<ElementMatrix>& out) {
    out.clear();
    MArrayDataHandle array = data.inputArrayValue(attribute);
    for (unsigned int i = 0; i < array.elementCount(); ++i) {
        array.jumpToArrayElement(i);
        out.push_back({array.elementIndex(), array.inputValue().asMatrix()});
    }
}

// Per storage column, the skinning matrix bindPreMatrix * matrix of its influence.
void readColumnTransforms(MDataBlock& data, const SkinWeightStorage& weights,
                          SkinDeformInputs& inputs) {
    // Each storage column looks up its influence by a linear search through both lists, so the
    // cost grows with columns times elements. A column whose logical index has no "matrix" element
    // keeps present 0 and an all-zero transform, and deformVertex skips it. A missing
    // bindPreMatrix element counts as identity, so the matrix is used alone. The product is
    // bindPre * matrix because points are row vectors: p * bindPre * matrix.
    std::vector<ElementMatrix> matrices, bindPre;
    readMatrices(data, SkinClusterAttributes::matrix, matrices);
    readMatrices(data, SkinClusterAttributes::bindPreMatrix, bindPre);
    inputs.present.assign(weights.columnCount(), 0);
    inputs.transform.assign(weights.columnCount(), Affine{});
    for (unsigned int c = 0; c < weights.columnCount(); ++c) {
        const unsigned int logical = weights.logicalIndexOfColumn(c);
        const auto byLogical = [logical](const ElementMatrix& e) { return e.logical == logical; };
        const auto m = std::find_if(matrices.begin(), matrices.end(), byLogical);
        if (m == matrices.end())
            continue;
        const auto b = std::find_if(bindPre.begin(), bindPre.end(), byLogical);
        const MMatrix skinning = b != bindPre.end() ? b->value * m->value : m->value;
        inputs.present[c] = 1;
        inputs.transform[c] = affineOf(skinning);
    }
}

// Everything but the geometry.
SkinDeformInputs readDeformInputs(MDataBlock& data, const SkinWeightStorage& weights) {
    SkinDeformInputs inputs;
    // Only normalizeWeights 2 divides by the weight sum during deformation; 0 and the default 1
    // leave the sums as stored.
    inputs.envelope = data.inputValue(GeometryFilterAttributes::envelope).asFloat();
    inputs.normalizeAtDeform =
        data.inputValue(SkinClusterAttributes::normalizeWeights).asInt() == 2;
    inputs.skinningMethod = data.inputValue(SkinClusterAttributes::skinningMethod).asInt();
    readColumnTransforms(data, weights, inputs);
    return inputs;
}

class SkinClusterNode : public MPxNode {
public:
    // Any other plug returns kUnknownParameter. Only element index 0 reaches the move of settings,
    // and logical indices are unique within an array, so settings is moved at most once per
    // compute.
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != GeometryFilterAttributes::outputGeometry)
            return MS::kUnknownParameter;
        Node& node = *NodeAccess::node(*this);
        SkinWeightStorage& weights = skinWeightStorage(node);
        SkinDeformInputs settings = readDeformInputs(data, weights);

        MArrayDataHandle inputs = data.inputArrayValue(GeometryFilterAttributes::input);
        MArrayDataHandle outputs = data.outputArrayValue(GeometryFilterAttributes::outputGeometry);
        for (unsigned int i = 0; i < inputs.elementCount(); ++i) {
            inputs.jumpToArrayElement(i);
            const unsigned int index = inputs.elementIndex();
            // meshDataOf gives null for data that is not a mesh, and such an element is passed
            // through unchanged.
            MObject in = inputs.inputValue().child(GeometryFilterAttributes::inputGeometry).data();
            const MeshDataImpl* mesh = meshDataOf(in);
            MDataHandle out = outputs.outputElement(index);
            // Weights describe the first geometry only; others pass through.
            if (mesh == nullptr || index != 0) {
                out.set(in);
                continue;
            }
            settings.geometry = mesh->shared();
            out.set(makeMeshData(outputBuffers.deform(std::move(settings), weights)));
        }
        // Marks outputGeometry clean after every element has its output set, including the ones
        // that were passed through.
        data.setClean(plug);
        return MS::kSuccess;
    }

    // Lives as long as the node, so buffers and the serial numbers they carry persist from one
    // compute to the next.
    SkinOutputBuffers outputBuffers;
};

// Null when the node's behaviour is not a SkinClusterNode.
SkinClusterNode* skinClusterBehaviour(Node& node) {
    return dynamic_cast<SkinClusterNode*>(node.behaviour.get());
}

// Each setArray call applies to the attribute its function set created last, so every setArray
// follows its create. "weights" is added to the node only as the child of the "weightList"
// compound, which is why it is missing from the list below.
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

    // Registration stops at the first attribute that fails and returns that status.
    const MObject* attributes[] = {
        &A::matrix,         &A::bindPreMatrix,    &A::weightList,    &A::blendWeights,
        &A::skinningMethod, &A::normalizeWeights, &A::maxInfluences, &A::maintainMaxInfluences};
    for (const MObject* attribute : attributes) {
        const MStatus status = MPxNode::addAttribute(*attribute);
        if (!status)
            return status;
    }
    // maxInfluences and maintainMaxInfluences are not in this list, so changing them does not
    // dirty the output geometry.
    const MObject* deforming[] = {&A::matrix,       &A::bindPreMatrix,  &A::weightList,
                                  &A::blendWeights, &A::skinningMethod, &A::normalizeWeights};
    for (const MObject* attribute : deforming)
        MPxNode::attributeAffects(*attribute, GeometryFilterAttributes::outputGeometry);
    return MS::kSuccess;
}

// Matches by Attribute address; every other attribute gets null here.
std::unique_ptr<AttributeStorage> makeStorage(const Attribute& attr) {
    if (&attr == attributeOf(SkinClusterAttributes::weightList))
        return std::make_unique<SkinWeightStorage>(attr);
    if (&attr == attributeOf(SkinClusterAttributes::blendWeights))
        return std::make_unique<DenseDoubleArrayStorage>();
    return nullptr;
}

// With "geometryFilter" as the parent type, compute and readDeformInputs can use
// GeometryFilterAttributes for envelope, input and outputGeometry.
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

// A namespace-scope object, built during static initialization with install and 50.
BuiltinNodeTypes::Installer installer(50, install);

} // namespace

// kNone when the node is not a skin cluster, and also before its first deform, since
// SkinOutputBuffers starts with last at kNone.
SkinEvaluation lastSkinEvaluation(Node& skinCluster) {
    const SkinClusterNode* behaviour = skinClusterBehaviour(skinCluster);
    return behaviour != nullptr ? behaviour->outputBuffers.lastEvaluation() : SkinEvaluation::kNone;
}

// Reads the same inputs as compute but never touches outputBuffers or the change log, so
// lastSkinEvaluation and the kept buffers stay as they were. jumpToElement(0) looks up logical
// index 0, the same element compute deforms. Both paths run through deformVertex, so this result
// can be compared bit for bit with the node's output.
std::vector<double> skinDeformationFromScratch(Node& skinCluster) {
    MDataBlock data = NodeAccess::block(skinCluster);
    const SkinWeightStorage& weights = skinWeightStorage(skinCluster);
    SkinDeformInputs inputs = readDeformInputs(data, weights);
    MArrayDataHandle elements = data.inputArrayValue(GeometryFilterAttributes::input);
    if (!elements.jumpToElement(0))
        return {};
    const MeshDataImpl* mesh =
        meshDataOf(elements.inputValue().child(GeometryFilterAttributes::inputGeometry).data());
    if (mesh == nullptr)
        return {};
    inputs.geometry = mesh->shared();
    std::vector<double> points(mesh->read().points().size());
    deformAllVertices(weights, inputs, points.data());
    return points;
}

} // namespace host_detail
