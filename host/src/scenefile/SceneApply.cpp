/*
 * Builds the nodes and connections of a parsed scene document into the live scene. Apply walks the
 * document's nodes in order. For each one it creates the node, places it under its parent, names
 * it, and sets its attributes in the order applicationOrder gives. Connections are made only after
 * every node succeeded. The first failure stops the whole run and stores one message prefixed with
 * the file path and the record's location; nodes already added stay in the scene. Plug-in values
 * that cannot be read do not fail the load and are kept for the next save instead.
 */
#include "SceneApply.h"

#include "AttributeOrder.h"
#include "KeptPluginValues.h"
#include "PlugText.h"

#include "../PrintableText.h"
#include "../graph/Attribute.h"
#include "../graph/DataImpl.h"
#include "../graph/Graph.h"
#include "../graph/Registry.h"
#include "../graph/Scene.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/DenseDoubleArrayStorage.h"
#include "../nodes/SkinWeightStorage.h"
#include "../script/ArgumentList.h"
#include "../script/Parser.h"

#include <maya/MGlobal.h>

#include <algorithm>
#include <sstream>

namespace host_scenefile {

using host_detail::Attribute;
using host_detail::AttrKind;
using host_detail::Node;
using host_detail::PlugPath;
using host_detail::printableText;
using host_detail::quotedText;
using host_detail::Value;

namespace {

class Apply {
public:
    // Holds references to the document and path, so both must outlive the Apply; applyDocument
    // uses it only as a temporary.
    Apply(const SceneDocument& document, const std::string& path)
        : document(document), path(path) {}

    bool run(std::string& error) {
        // Nodes are added in file order and a parent is looked up in the scene by name, so a
        // parent must come before its children in the document.
        for (const NodeRecord& record : document.nodes) {
            if (!addNode(record))
                break;
        }
        // An empty message means no step has failed so far; connections need every node to be in
        // place.
        if (message.empty()) {
            for (const ConnectionRecord& record : document.connections) {
                if (!addConnection(record))
                    break;
            }
        }
        error = message;
        return message.empty();
    }

private:
    bool fail(std::size_t location, const std::string& what) {
        // Always returns false so that callers can write "return fail(...)"; every caller stops at
        // its first failure, so the message names that first failure.
        message = locationPrefix(path, document.format, location) + what;
        return false;
    }

    bool addNode(const NodeRecord& record) {
        host_detail::NodeType* type = host_detail::Registry::instance().findNodeType(record.type);
        if (type == nullptr)
            return fail(record.location, "unknown node type " + quotedText(record.type));
        Node* parent = nullptr;
        // With no parent name the node is placed at the top; a named parent must already exist,
        // and both the parent and the new node must be DAG nodes.
        if (!record.parent.empty()) {
            parent = host_detail::Scene::instance().find(record.parent);
            if (parent == nullptr || !parent->type.isDag || !type->isDag)
                return fail(record.location, "no DAG node " + quotedText(record.parent) +
                                                 " to put " + quotedText(record.name) + " below");
            // The scene decides whether another level below this parent is allowed, and its
            // refusal text is passed on as the message.
            const MStatus deep = host_detail::Scene::instance().checkDepthBelow(parent);
            if (!deep)
                return fail(record.location, deep.errorString().asChar());
        }
        MStatus status;
        std::shared_ptr<Node> node = host_detail::makeNode(*type, &status);
        if (node == nullptr || !status)
            return fail(record.location, "cannot create a node of type " + quotedText(record.type) +
                                             ": " + status.errorString().asChar());
        node->name = record.name;
        host_detail::Scene::instance().add(node, parent);
        // Adding the node may give it a name other than the one asked for, and a changed name
        // means the requested one was taken or invalid; the node is already in the scene when this
        // fails.
        if (node->name != record.name)
            return fail(record.location,
                        "node name " + quotedText(record.name) + " is taken or not a valid name");
        // The first attribute that fails stops this node and the whole load.
        for (const AttributeRecord* attribute : applicationOrder(node->type, record.attributes)) {
            if (!addAttribute(*node, *attribute))
                return false;
        }
        return true;
    }

    bool addAttribute(Node& node, const AttributeRecord& record) {
        ResolvedPlug plug;
        std::string error;
        if (!resolvePlug(node.type, record.plug, plug, error))
            return fail(record.location, error);
        // A range such as ".bw[0:99]" can only carry numbers; strings, matrices, meshes, plug-in
        // data and skin weights need a single plug.
        if (plug.isRange && record.kind != AttributeRecord::Kind::kNumbers)
            return fail(record.location, "only numbers can be set on a range of elements");
        // This is checked before the value kind, so an out-of-range skin weight row is refused
        // whatever the record holds.
        if (!withinWeightRows(node, plug))
            return fail(record.location, "skin weight rows reach beyond what the node can hold");
        switch (record.kind) {
        case AttributeRecord::Kind::kNumbers:
            return setNumbers(node, plug, record);
        case AttributeRecord::Kind::kString:
            if (plug.path.attr->kind != AttrKind::kTyped ||
                plug.path.attr->dataType != MFnData::kString)
                return fail(record.location,
                            "attribute \"" + plug.path.attr->name + "\" does not hold a string");
            return store(node, plug.path, Value(host_detail::makeStringData(record.text)), record);
        case AttributeRecord::Kind::kMatrix:
            return setMatrix(node, plug.path, record);
        case AttributeRecord::Kind::kMesh:
            if (plug.path.attr->kind != AttrKind::kTyped ||
                plug.path.attr->dataType != MFnData::kMesh)
                return fail(record.location,
                            "attribute \"" + plug.path.attr->name + "\" does not hold a mesh");
            return store(node, plug.path, Value(host_detail::makeMeshData(record.mesh)), record);
        case AttributeRecord::Kind::kPluginData:
            return setPluginData(node, plug.path, record);
        case AttributeRecord::Kind::kSkinWeights:
            return setSkinWeights(node, plug.path, record);
        }
        return fail(record.location, "unknown kind of value");
    }

    static host_detail::SkinWeightStorage* weightStorageOf(const Node& node, const PlugPath& path) {
        return dynamic_cast<host_detail::SkinWeightStorage*>(
            node.storage(path.attr->atLevel(0)->slot));
    }

    // Skin weight rows are kept per existing row, so a far row costs one row; only indices
    // beyond what scene files can name are refused.
    bool withinWeightRows(const Node& node, const ResolvedPlug& plug) const {
        // For skin weights the top-level index is the row: ".wl[7].w[0]" is row 7.
        const unsigned int row = plug.path.index[0];
        if (weightStorageOf(node, plug.path) == nullptr || row == PlugPath::kNoIndex)
            return true;
        // For a range the last row is checked: row 10 with count 5 reaches row 14. Working in
        // size_t keeps the sum from wrapping around.
        return std::size_t(row) + plug.count - 1 <= host_detail::IndexSlots::kMaxIndex;
    }

    bool store(Node& node, const PlugPath& plugPath, const Value& value,
               const AttributeRecord& record) {
        // When assign refuses, its reason is reported together with the node and plug names.
        const MStatus status = host_detail::assign(node, plugPath, value);
        if (!status)
            return fail(record.location, "cannot set " + quotedText(node.name + record.plug) +
                                             ": " + status.errorString().asChar());
        return true;
    }

    bool setNumbers(Node& node, const ResolvedPlug& plug, const AttributeRecord& record) {
        const Attribute& attr = *plug.path.attr;
        unsigned int perElement = 0;
        // A scalar element takes one number, and a numeric compound takes one number per child,
        // for example three for a three-child vector.
        if (attr.kind == AttrKind::kNumeric)
            perElement = 1;
        else if (attr.kind == AttrKind::kNumericCompound)
            perElement = attr.childCount();
        else
            return fail(record.location, "attribute \"" + attr.name + "\" does not hold numbers");
        // Ranges multiply this count: 4 elements of a three-child compound take 12 numbers, and
        // any other count is refused before anything is stored.
        if (record.numbers.size() != std::size_t(plug.count) * perElement)
            return fail(record.location, quotedText(record.plug) + " takes " +
                                             std::to_string(std::size_t(plug.count) * perElement) +
                                             " numbers, not " +
                                             std::to_string(record.numbers.size()));
        // A dense per-vertex array takes the whole run in one step. When setDenseRange declines it
        // has written nothing, so the run falls back to setting elements one at a time.
        if (plug.isRange && setDenseRange(node, plug, record))
            return true;
        PlugPath element = plug.path;
        const unsigned int first = plug.path.index[attr.depth];
        // For a single plug, count is 1 and the resolved path is used as it is.
        for (unsigned int i = 0; i < plug.count; ++i) {
            if (plug.isRange)
                element.index[attr.depth] = first + i;
            const double* numbers = &record.numbers[std::size_t(i) * perElement];
            Value value;
            if (attr.kind == AttrKind::kNumeric) {
                host_detail::Numeric n;
                n.v[0] = numbers[0];
                value = Value(host_detail::canonical(attr, n));
            } else {
                // A compound element is stored as one value with one child per number, each passed
                // through canonical with its own child attribute.
                host_detail::CompoundValue& children = value.makeCompound(perElement);
                for (unsigned int c = 0; c < perElement; ++c) {
                    host_detail::Numeric n;
                    n.v[0] = numbers[c];
                    children.children[c] = Value(host_detail::canonical(*attr.child(c), n));
                }
            }
            // A failing element stops the run, and the elements stored before it keep their new
            // values.
            if (!store(node, element, value, record))
                return false;
        }
        return true;
    }

    // Runs of a dense per-vertex array go straight into its storage.
    bool setDenseRange(Node& node, const ResolvedPlug& plug, const AttributeRecord& record) {
        const Attribute& attr = *plug.path.attr;
        // Only top-level scalar arrays with no incoming connections counted under them are written
        // straight into storage; every other case goes through assign.
        if (attr.parent != nullptr || attr.kind != AttrKind::kNumeric ||
            node.incomingWithin[attr.id] != 0)
            return false;
        auto* dense =
            dynamic_cast<host_detail::DenseDoubleArrayStorage*>(&node.writableStorage(attr.slot));
        // The attribute is top level here, so index 0 is the array's own index.
        const std::size_t first = plug.path.index[0];
        // Runs reaching past the nameable indices go element by element, to be refused there.
        if (dense == nullptr ||
            first + plug.count > std::size_t(host_detail::IndexSlots::kMaxIndex) + 1)
            return false;
        // Reserves room for the existing elements plus the whole run at once: 50 existing elements
        // and a run of 100 reserve 150.
        dense->reserve(static_cast<unsigned int>(dense->existing().size() + plug.count));
        for (unsigned int i = 0; i < plug.count; ++i) {
            host_detail::Numeric n;
            n.v[0] = record.numbers[i];
            dense->set(static_cast<unsigned int>(first + i), host_detail::canonical(attr, n).v[0]);
        }
        // Writing storage directly bypasses assign, so the change is announced here once for the
        // whole run.
        host_detail::valueChanged(node, attr);
        return true;
    }

    bool setMatrix(Node& node, const PlugPath& plugPath, const AttributeRecord& record) {
        const Attribute& attr = *plugPath.attr;
        const bool holdsMatrix =
            attr.kind == AttrKind::kMatrix ||
            (attr.kind == AttrKind::kTyped && attr.dataType == MFnData::kMatrix);
        if (!holdsMatrix)
            return fail(record.location, "attribute \"" + attr.name + "\" does not hold a matrix");
        if (record.numbers.size() != 16)
            return fail(record.location, "a matrix takes 16 numbers");
        // The numbers are read row by row: number 4 (the fifth) goes to row 1, column 0.
        double values[4][4];
        for (int i = 0; i < 16; ++i)
            values[i / 4][i % 4] = record.numbers[static_cast<std::size_t>(i)];
        return store(node, plugPath, Value(host_detail::makeMatrixData(MMatrix(values))), record);
    }

    bool setPluginData(Node& node, const PlugPath& plugPath, const AttributeRecord& record) {
        const Attribute& attr = *plugPath.attr;
        if (attr.kind != AttrKind::kTyped || attr.dataType != MFnData::kPlugin)
            return fail(record.location,
                        "attribute \"" + attr.name + "\" does not hold data of a plug-in type");
        std::string problem;
        // A null object means the value could not be read, and problem then says why.
        MObject data = readPluginData(attr, record.plugin, problem);
        if (data.isNull()) {
            // Unreadable plug-in data does not stop the load. It is reported as a warning and kept
            // as it was read, so the next save can write it back unchanged.
            keepUnread(node, record, problem);
            return true;
        }
        return store(node, plugPath, Value(data), record);
    }

    static MObject readPluginData(const Attribute& attr, const PluginDataValue& value,
                                  std::string& problem) {
        host_detail::DataTypeRecord* type =
            host_detail::Registry::instance().findDataType(value.typeName);
        if (type == nullptr) {
            problem = "no data type " + quotedText(value.typeName) + " is registered";
            return MObject();
        }
        // The registered type must be exactly the type the attribute declares, not just any
        // plug-in type.
        if (!(type->id == attr.pluginTypeId)) {
            problem = "the attribute does not hold data of type " + quotedText(value.typeName);
            return MObject();
        }
        MObject data = host_detail::makePluginData(type->id);
        auto* impl = host_detail::ObjectAccess::as<host_detail::PluginDataImpl>(data);
        if (impl == nullptr) {
            problem = "data type " + quotedText(value.typeName) + " made no value";
            return MObject();
        }
        // A value stored as tokens is read through readASCII, and any other value through
        // readBinary on its raw bytes.
        MStatus status = value.hasTokens ? readTokens(*impl->data, value.tokens)
                                         : readBytes(*impl->data, value.bytes);
        if (!status) {
            problem = status.errorString().asChar();
            return MObject();
        }
        return data;
    }

    static MStatus readTokens(MPxData& data, const std::string& tokens) {
        // The tokens read as the arguments of a statement, the way a command gets them.
        const host_script::ParseResult parsed = host_script::parseScript("value " + tokens);
        if (!parsed.ok() || parsed.statements.size() != 1)
            return MStatus(MS::kFailure, "the tokens are not a list of values");
        const MArgList args = host_script::toArgList(parsed.statements[0]);
        unsigned int last = 0;
        return data.readASCII(args, last);
    }

    static MStatus readBytes(MPxData& data, const std::string& bytes) {
        std::istringstream in(bytes);
        // The byte count given to readBinary is the size of the whole stored string.
        return data.readBinary(in, static_cast<unsigned int>(bytes.size()));
    }

    void keepUnread(Node& node, const AttributeRecord& record, const std::string& problem) {
        MGlobal::displayWarning(
            MString((node.name + printableText(record.plug) + ": could not read data of type " +
                     quotedText(record.plugin.typeName) + " (" + problem +
                     "); it is kept as it stands in the file")
                        .c_str()));
        // The value is kept under the plug text as written in the file, which is what a later save
        // compares and writes back.
        KeptPluginValues::instance().keep(node, record.plug, record.plugin);
    }

    bool setSkinWeights(Node& node, const PlugPath& plugPath, const AttributeRecord& record) {
        const Attribute& attr = *plugPath.attr;
        // Skin weights can go only into a top-level attribute backed by SkinWeightStorage; any
        // other attribute is refused.
        auto* storage =
            attr.parent == nullptr
                ? dynamic_cast<host_detail::SkinWeightStorage*>(&node.writableStorage(attr.slot))
                : nullptr;
        if (storage == nullptr)
            return fail(record.location,
                        "attribute \"" + attr.name + "\" does not hold skin weights");
        const SkinWeightsValue& weights = *record.skinWeights;
        // Rows are ascending, so the last is the largest.
        const auto beyond = [](unsigned int index) {
            return index > host_detail::IndexSlots::kMaxIndex;
        };
        // Vertex rows and logical column indices above the nameable maximum are refused before
        // anything is written, so a refused record leaves the storage unchanged.
        if ((!weights.vertices.empty() && beyond(weights.vertices.back())) ||
            std::any_of(weights.logicalIndices.begin(), weights.logicalIndices.end(), beyond))
            return fail(record.location, "skin weight indices reach beyond what the node can hold");
        const unsigned int columns = weights.columns();
        // Each record column is mapped to its storage column once, by logical index, rather than
        // once per row.
        std::vector<unsigned int> storageColumn(columns);
        for (unsigned int c = 0; c < columns; ++c)
            storageColumn[c] = storage->columnFor(weights.logicalIndices[c]);
        // Reserves room for every record row on top of the existing rows, even when some of those
        // rows already exist.
        storage->reserveRows(storage->rowCount() +
                             static_cast<unsigned int>(weights.vertices.size()));
        // When each record column c maps to storage column c (for example 0, 1, 2), rows are
        // copied whole; a mapping such as 0, 2, 1 uses the per-column path instead.
        const bool inOrder = std::all_of(storageColumn.begin(), storageColumn.end(),
                                         [c = 0u](unsigned int s) mutable { return s == c++; });
        for (std::size_t row = 0; row < weights.vertices.size(); ++row)
            writeRow(*storage, weights, row, storageColumn, inOrder);
        // The rows were written straight into storage, so the change is announced here once for
        // all of them.
        host_detail::valueChanged(node, attr);
        return true;
    }

    static void writeRow(host_detail::SkinWeightStorage& storage, const SkinWeightsValue& weights,
                         std::size_t row, const std::vector<unsigned int>& storageColumn,
                         bool inOrder) {
        const unsigned int vertex = weights.vertices[row];
        const unsigned int columns = weights.columns();
        // The row must exist before the value and bit pointers are taken from it.
        storage.setRowExists(vertex);
        double* values = storage.rowValues(vertex);
        std::uint64_t* bits = storage.rowBits(vertex);
        const double* source = &weights.values[row * columns];
        if (inOrder) {
            // In-order rows copy values and presence words wholesale, with no per-column checks.
            std::copy(source, source + columns, values);
            const std::uint64_t* sourceBits = &weights.bits[row * weights.wordsPerRow()];
            std::copy(sourceBits, sourceBits + weights.wordsPerRow(), bits);
            return;
        }
        // Only columns present in the record are written, and each sets its own storage bit; other
        // bits in the row are left as they were, so storage column 70 sets bit 6 of word 1.
        for (unsigned int c = 0; c < columns; ++c) {
            if (!weights.has(row, c))
                continue;
            const unsigned int s = storageColumn[c];
            values[s] = source[c];
            bits[s / 64] |= std::uint64_t(1) << (s % 64);
        }
    }

    bool addConnection(const ConnectionRecord& record) {
        Node* source = nullptr;
        Node* destination = nullptr;
        ResolvedPlug sourcePlug, destinationPlug;
        // Both ends must resolve before connect is tried; findPlug has already set the message
        // when either one fails.
        if (!findPlug(record.source, record.location, source, sourcePlug) ||
            !findPlug(record.destination, record.location, destination, destinationPlug))
            return false;
        const MStatus status =
            host_detail::connect(*source, sourcePlug.path, *destination, destinationPlug.path);
        if (!status)
            return fail(record.location, "cannot connect " + quotedText(record.source) + " to " +
                                             quotedText(record.destination) + ": " +
                                             status.errorString().asChar());
        return true;
    }

    bool findPlug(const std::string& text, std::size_t location, Node*& node, ResolvedPlug& plug) {
        // The node name is everything before the first dot, and the plug text is the rest
        // including that dot: "skin1.wl[0].w[2]" gives node "skin1" and plug ".wl[0].w[2]".
        const std::size_t dot = text.find('.');
        node = dot == std::string::npos ? nullptr
                                        : host_detail::Scene::instance().find(text.substr(0, dot));
        if (node == nullptr)
            return fail(location, "no node for plug " + quotedText(text));
        std::string error;
        if (!resolvePlug(node->type, std::string_view(text).substr(dot), plug, error))
            return fail(location, error);
        // A connection joins single plugs, so a range is refused even when it resolves.
        if (plug.isRange)
            return fail(location, "a connection cannot take a range of elements");
        return true;
    }

    const SceneDocument& document;
    const std::string& path;
    std::string message;
};

} // namespace

// The Apply is a temporary, so its references to document and path are held only for the length of
// this call.
bool applyDocument(const SceneDocument& document, const std::string& path, std::string& error) {
    return Apply(document, path).run(error);
}

} // namespace host_scenefile
