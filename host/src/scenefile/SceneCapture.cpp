/*
 * Turns the live scene into a SceneDocument for saving. Every non-default node is emitted after
 * its non-default ancestors, so parents come before children. Each plug-in that supplies a node or
 * data type is listed as a requirement once. Per node, only storable, writable, non-message,
 * non-computed top-level attributes are written, and plain values equal to their defaults are
 * dropped. Plugs fed by a connection, or holding a plug-in value kept from an earlier load, get no
 * value record. Connections of emitted nodes are gathered after all nodes, then non-finite numbers
 * go to replaceNonFiniteValues together with the warnings list. The fields current and kept are
 * per-node state that addNode sets for the add* helpers.
 */
#include "SceneCapture.h"

#include "FiniteValues.h"
#include "KeptPluginValues.h"
#include "PlugText.h"

#include "../graph/Attribute.h"
#include "../graph/DataImpl.h"
#include "../graph/Graph.h"
#include "../graph/Registry.h"
#include "../graph/Scene.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/DenseDoubleArrayStorage.h"
#include "../nodes/SkinWeightStorage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

namespace host_scenefile {

using host_detail::Attribute;
using host_detail::AttrKind;
using host_detail::Node;
using host_detail::PlugPath;
using host_detail::Value;

namespace {

// Gives the file's tuple type name for a numeric compound; any other type yields an empty name.
const char* tupleTypeOf(MFnNumericData::Type type) {
    switch (type) {
    case MFnNumericData::k2Double:
        return "double2";
    case MFnNumericData::k3Double:
        return "double3";
    case MFnNumericData::k4Double:
        return "double4";
    case MFnNumericData::k2Float:
        return "float2";
    case MFnNumericData::k3Float:
        return "float3";
    case MFnNumericData::k2Int:
        return "long2";
    case MFnNumericData::k3Int:
        return "long3";
    case MFnNumericData::k2Short:
        return "short2";
    case MFnNumericData::k3Short:
        return "short3";
    default:
        return "";
    }
}

class Capture {
public:
    Capture(SceneFormat format, std::vector<std::string>& warnings) : warnings(warnings) {
        document.format = format;
    }

    SceneDocument run() {
        // The default nodes come with every scene; a file does not make them.
        for (const auto& node : host_detail::Scene::instance().nodes()) {
            if (!node->isDefault)
                addWithAncestors(*node);
        }
        // Runs after every node is captured, only for emitted nodes, in emission order.
        for (const Node* node : emitted)
            addConnections(*node);
        replaceNonFiniteValues(document, warnings);
        return std::move(document);
    }

private:
    // done prevents a node from being added twice when several children reach the same ancestor.
    // The climb stops at the world and at default nodes, since neither is emitted.
    void addWithAncestors(Node& node) {
        if (done.count(&node) != 0)
            return;
        if (node.parent != nullptr && node.parent != &host_detail::Scene::instance().world() &&
            !node.parent->isDefault)
            addWithAncestors(*node.parent);
        done.insert(&node);
        emitted.push_back(&node);
        addNode(node);
    }

    void require(const host_detail::PluginImpl* plugin) {
        // A null plugin means a type that needs no plug-in. The insert on the name keeps one
        // requirement per plug-in.
        if (plugin == nullptr || !requiredPlugins.insert(plugin->name).second)
            return;
        document.requirements.push_back({plugin->name, plugin->version, 0});
    }

    void addNode(Node& node) {
        require(node.type.plugin);
        NodeRecord record;
        record.type = node.type.name;
        record.name = node.name;
        // Nodes directly under the world keep an empty parent.
        if (node.parent != nullptr && node.parent != &host_detail::Scene::instance().world())
            record.parent = node.parent->name;
        // current points at this local record, so the helpers may use it only until addNode
        // returns.
        current = &record;
        kept = KeptPluginValues::instance().valuesOf(node);
        for (const Attribute* attr : node.type.topLevel) {
            if (isSaved(node, *attr))
                addAttribute(node, *attr);
        }
        // Kept plug-in values are appended after the node's ordinary attributes.
        for (const KeptPluginValue* value : kept)
            addKept(node, *value);
        document.nodes.push_back(std::move(record));
    }

    static bool isSaved(const Node& node, const Attribute& attr) {
        return attr.storable && attr.writable && attr.kind != AttrKind::kMessage &&
               !node.type.isComputed(attr.id);
    }

    void addAttribute(Node& node, const Attribute& attr) {
        const PlugPath path(&attr);
        host_detail::AttributeStorage* storage = node.storage(attr.slot);
        // Skin-weight and dense double-array storage are written straight from storage instead of
        // through a Value.
        if (auto* weights = dynamic_cast<host_detail::SkinWeightStorage*>(storage)) {
            addSkinWeights(*weights, path);
            return;
        }
        if (auto* dense = dynamic_cast<host_detail::DenseDoubleArrayStorage*>(storage)) {
            addDenseArray(node, *dense, path);
            return;
        }
        Value value;
        // Internal non-array attributes get their value by evaluation; all others are read from
        // storage. A failed read drops the attribute.
        if (attr.internal && !attr.array) {
            if (!host_detail::evaluate(node, path, value))
                return;
        } else if (storage == nullptr || !storage->read(path, value)) {
            return;
        }
        addValue(node, path, value, false);
    }

    bool isKept(const PlugPath& path) const {
        if (kept.empty())
            return false;
        // An empty kept list returns early, so plug text is built only when a match is possible.
        const std::string text = plugText(path);
        return std::any_of(kept.begin(), kept.end(),
                           [&text](const KeptPluginValue* value) { return value->plug == text; });
    }

    static bool isFed(const Node& node, const PlugPath& path) {
        // The per-attribute incoming count is a quick filter before the costlier incomingCovering
        // lookup.
        return node.incomingWithin[path.attr->id] != 0 &&
               host_detail::incomingCovering(node, path) != nullptr;
    }

    // Elements of arrays are written even when they hold the default: that they exist is
    // part of the scene.
    void addValue(Node& node, const PlugPath& path, const Value& value, bool inArray) {
        const Attribute& attr = *path.attr;
        // A whole array plug, with no index at its own depth, is expanded into its elements.
        if (attr.array && path.index[attr.depth] == PlugPath::kNoIndex) {
            if (const host_detail::ArrayValue* array = value.array())
                addArray(node, path, *array);
            return;
        }
        // A fed plug gets its value from the connection, and a kept plug is written by addKept, so
        // neither gets a value record here.
        if (isFed(node, path) || isKept(path))
            return;
        if (attr.kind == AttrKind::kNumeric) {
            addNumbers(path, value, inArray);
        } else if (attr.kind == AttrKind::kNumericCompound) {
            addTuple(path, value, inArray);
        } else if (attr.kind == AttrKind::kCompound) {
            const host_detail::CompoundValue* compound = value.compound();
            // Children with no stored value in the compound are skipped rather than written as
            // defaults.
            for (unsigned int i = 0; compound != nullptr && i < attr.childCount(); ++i) {
                PlugPath child = path;
                child.attr = attr.child(i);
                if (i < compound->children.size())
                    addValue(node, child, compound->children[i], inArray);
            }
        } else if (const MObject* data = value.data()) {
            addData(path, *data, inArray);
        }
    }

    void addArray(Node& node, const PlugPath& arrayPath, const host_detail::ArrayValue& array) {
        const Attribute& attr = *arrayPath.attr;
        // Numeric elements are packed into ranges only when nothing under the array is fed,
        // because a range cannot leave out a fed element. For example, indices 0, 1, 2 and 5 give
        // a range of 3 at 0 and a range of 1 at 5.
        const bool runs = attr.kind == AttrKind::kNumeric && node.incomingWithin[attr.id] == 0;
        std::size_t i = 0;
        while (i < array.indices.size()) {
            PlugPath element = arrayPath;
            element.index[attr.depth] = array.indices[i];
            if (!runs) {
                addValue(node, element, array.values[i], true);
                ++i;
                continue;
            }
            // Numbers of consecutive elements go as one range.
            AttributeRecord record;
            std::size_t end = i;
            while (end < array.indices.size() &&
                   array.indices[end] == array.indices[i] + (end - i)) {
                const host_detail::Numeric* n = array.values[end].numeric();
                // An element with no numeric value is written as the attribute's default.
                record.numbers.push_back(n != nullptr ? n->v[0] : attr.defaultNumeric[0]);
                ++end;
            }
            record.plug = rangeText(element, static_cast<unsigned int>(end - i));
            current->attributes.push_back(std::move(record));
            i = end;
        }
    }

    void addNumbers(const PlugPath& path, const Value& value, bool inArray) {
        const host_detail::Numeric* n = value.numeric();
        const double number = n != nullptr ? n->v[0] : path.attr->defaultNumeric[0];
        // A single number equal to its default is not written, unless it is an array element.
        if (!inArray && number == path.attr->defaultNumeric[0])
            return;
        AttributeRecord record;
        record.plug = plugText(path);
        record.numbers.push_back(number);
        current->attributes.push_back(std::move(record));
    }

    void addTuple(const PlugPath& path, const Value& value, bool inArray) {
        const Attribute& attr = *path.attr;
        const host_detail::CompoundValue* compound = value.compound();
        AttributeRecord record;
        // Array elements start as differing, so they are always written.
        bool differs = inArray;
        for (unsigned int i = 0; i < attr.childCount(); ++i) {
            const host_detail::Numeric* n = compound != nullptr && i < compound->children.size()
                                                ? compound->children[i].numeric()
                                                : nullptr;
            const double fallback = attr.child(i)->defaultNumeric[0];
            const double number = n != nullptr ? n->v[0] : fallback;
            differs = differs || number != fallback;
            record.numbers.push_back(number);
        }
        if (!differs)
            return;
        record.plug = plugText(path);
        record.tupleType = tupleTypeOf(attr.numericType);
        current->attributes.push_back(std::move(record));
    }

    void addData(const PlugPath& path, const MObject& data, bool inArray) {
        const host_detail::DataImpl* impl = host_detail::dataOf(data);
        if (impl == nullptr)
            return;
        AttributeRecord record;
        record.plug = plugText(path);
        const Attribute& attr = *path.attr;
        if (const auto* string = dynamic_cast<const host_detail::StringDataImpl*>(impl)) {
            const auto* fallback = dynamic_cast<const host_detail::StringDataImpl*>(
                host_detail::dataOf(attr.defaultData));
            const MString empty;
            // Compared with the attribute's default string, or with an empty string when it has
            // none.
            if (!inArray && string->value == (fallback != nullptr ? fallback->value : empty))
                return;
            record.kind = AttributeRecord::Kind::kString;
            record.text = string->value.str();
        } else if (const auto* matrix = dynamic_cast<const host_detail::MatrixDataImpl*>(impl)) {
            const auto* fallback = dynamic_cast<const host_detail::MatrixDataImpl*>(
                host_detail::dataOf(attr.defaultData));
            const MMatrix identity;
            // Compared with the default matrix, or with a default-constructed one when none
            // exists. The 16 numbers are then stored row by row.
            if (!inArray && matrix->value == (fallback != nullptr ? fallback->value : identity))
                return;
            record.kind = AttributeRecord::Kind::kMatrix;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    record.numbers.push_back(matrix->value(r, c));
        } else if (const auto* mesh = dynamic_cast<const host_detail::MeshDataImpl*>(impl)) {
            // Meshes are always written, with no comparison against a default.
            record.kind = AttributeRecord::Kind::kMesh;
            record.mesh = mesh->shared();
        } else if (const auto* plugin = dynamic_cast<const host_detail::PluginDataImpl*>(impl)) {
            if (!addPluginData(*plugin, record))
                return;
        } else {
            // Any other data type is left out without a warning.
            return;
        }
        current->attributes.push_back(std::move(record));
    }

    bool addPluginData(const host_detail::PluginDataImpl& data, AttributeRecord& record) {
        require(data.record.plugin);
        record.kind = AttributeRecord::Kind::kPluginData;
        record.plugin.typeName = data.record.name;
        std::ostringstream out;
        MStatus status;
        // The text form stores the type's ASCII tokens and the binary form its bytes. A write
        // failure gives a warning and drops the value.
        if (document.format == SceneFormat::kText) {
            status = data.data->writeASCII(out);
            record.plugin.hasTokens = true;
            record.plugin.tokens = out.str();
        } else {
            status = data.data->writeBinary(out);
            record.plugin.hasBytes = true;
            record.plugin.bytes = out.str();
        }
        if (!status) {
            warnings.push_back(current->name + record.plug + ": data of type \"" +
                               data.record.name +
                               "\" could not be written: " + status.errorString().asChar());
            return false;
        }
        return true;
    }

    // A value a load could not apply goes back as it came; the other form gets what the
    // plug holds now, as the data type cannot convert tokens into bytes or back.
    void addKept(Node& node, const KeptPluginValue& value) {
        AttributeRecord record;
        record.kind = AttributeRecord::Kind::kPluginData;
        record.plug = value.plug;
        const bool sameForm =
            document.format == SceneFormat::kText ? value.value.hasTokens : value.value.hasBytes;
        // The kept value is written only in the form this file uses, with the other form cleared
        // so it is not carried along.
        if (sameForm) {
            record.plugin = value.value;
            if (document.format == SceneFormat::kText)
                record.plugin.bytes.clear(), record.plugin.hasBytes = false;
            else
                record.plugin.tokens.clear(), record.plugin.hasTokens = false;
            current->attributes.push_back(std::move(record));
            return;
        }
        warnings.push_back(node.name + value.plug + ": the value of type \"" +
                           value.value.typeName +
                           "\" that could not be read when the scene was opened cannot be "
                           "converted to this file form; the current value is written instead");
        ResolvedPlug resolved;
        std::string ignored;
        Value now;
        // Falls back to evaluating the plug now and writing whatever plug-in data it holds. Any
        // failure on this path drops the value after the warning above.
        if (!resolvePlug(node.type, value.plug, resolved, ignored) ||
            !host_detail::evaluate(node, resolved.path, now) || now.data() == nullptr)
            return;
        const auto* plugin =
            dynamic_cast<const host_detail::PluginDataImpl*>(host_detail::dataOf(*now.data()));
        if (plugin != nullptr && addPluginData(*plugin, record))
            current->attributes.push_back(std::move(record));
    }

    void addSkinWeights(const host_detail::SkinWeightStorage& storage, const PlugPath& path) {
        auto weights = std::make_shared<SkinWeightsValue>();
        const unsigned int columns = storage.columnCount();
        for (unsigned int c = 0; c < columns; ++c)
            weights->logicalIndices.push_back(storage.logicalIndexOfColumn(c));
        const unsigned int words = weights->wordsPerRow();
        const std::vector<unsigned int>& existing = storage.existingRows();
        const std::size_t rows = existing.size();
        // With no existing rows nothing is written, even though the column indices were already
        // gathered.
        if (rows == 0)
            return;
        weights->vertices.reserve(rows);
        weights->bits.resize(rows * words);
        weights->values.resize(rows * columns);
        std::size_t row = 0;
        for (const unsigned int v : existing) {
            weights->vertices.push_back(v);
            // With no columns, each row stores only its vertex number.
            if (columns != 0) {
                std::memcpy(&weights->bits[row * words], storage.rowBits(v),
                            words * sizeof(std::uint64_t));
                std::memcpy(&weights->values[row * columns], storage.rowValues(v),
                            columns * sizeof(double));
            }
            ++row;
        }
        AttributeRecord record;
        record.kind = AttributeRecord::Kind::kSkinWeights;
        record.plug = plugText(path);
        record.skinWeights = std::move(weights);
        current->attributes.push_back(std::move(record));
    }

    void addDenseArray(const Node& node, const host_detail::DenseDoubleArrayStorage& storage,
                       const PlugPath& path) {
        const unsigned int depth = path.attr->depth;
        // Runs of consecutive indices that no connection feeds, one record each.
        const std::vector<unsigned int>& existing = storage.existing();
        std::size_t k = 0;
        while (k < existing.size()) {
            const unsigned int first = existing[k];
            AttributeRecord record;
            std::size_t end = k;
            while (end < existing.size() && existing[end] == first + (end - k) &&
                   !isFedElement(node, path, existing[end]))
                record.numbers.push_back(storage.value(existing[end++]));
            // The first element is fed, so no record is made and the scan moves on.
            if (end == k) {
                ++k;
                continue;
            }
            PlugPath element = path;
            element.index[depth] = first;
            record.plug = rangeText(element, static_cast<unsigned int>(end - k));
            current->attributes.push_back(std::move(record));
            k = end;
        }
    }

    static bool isFedElement(const Node& node, const PlugPath& arrayPath, unsigned int index) {
        // With no incoming connection anywhere under the array, the lookup is skipped.
        if (node.incomingWithin[arrayPath.attr->id] == 0)
            return false;
        PlugPath element = arrayPath;
        element.index[arrayPath.attr->depth] = index;
        return host_detail::incomingCovering(node, element) != nullptr;
    }

    void addConnections(const Node& node) {
        for (const host_detail::Connection& connection : node.incoming) {
            // Only connections into emitted nodes are seen, and those whose source is not in the
            // scene are dropped.
            if (!connection.src->inScene)
                continue;
            document.connections.push_back({connection.src->name + plugText(connection.srcPath),
                                            node.name + plugText(connection.dstPath), 0});
        }
    }

    SceneDocument document;
    std::vector<std::string>& warnings;
    std::set<const Node*> done;
    std::vector<Node*> emitted;
    std::set<std::string> requiredPlugins;
    NodeRecord* current = nullptr;
    std::vector<const KeptPluginValue*> kept;
};

} // namespace

SceneDocument captureScene(SceneFormat format, std::vector<std::string>& warnings) {
    return Capture(format, warnings).run();
}

} // namespace host_scenefile
