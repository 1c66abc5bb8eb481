// The layer list the script side asks for after every edit (-listLayers), on a stack of 1,000
// layers: top-level layers, groups and groups inside groups, with all kinds of paint targets,
// opacities, disabled layers and mirror flags.
//
//   listLayers:  JsonSerialization::listLayers of the manager, result string included.
//   bound:       a RapidJSON Writer<StringBuffer> writing the same document from plain
//                structs prepared beforehand (no tree walk, no lookups), result copied into a
//                string the same way.
// The two texts are checked to be equal before timing. ratio = listLayers time / bound time
// (target <= 1.5) is printed as a counter and in a summary line.

#include "core/FlushUpdates.h"
#include "core/JsonSerialization.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Each call to addSubtree returns once created reaches this count, so the stack ends with exactly
// this many layers however the groups happen to fall.
constexpr int LAYER_COUNT = 1000;
// None of the fields collected or written here depend on vertices, so a tiny mesh is enough.
constexpr unsigned int VERTEX_COUNT = 16;

using bench::now;

// What a layer object holds, flattened in listing order. -1 stands for null where the
// document has one.
struct PlainLayer {
    // These are the layer ids as getId reports them; children holds the ids of direct children
    // only, in getChildren order.
    int id;
    std::string name;
    bool enabled;
    double opacity;
    int index;
    // This may hold the negative PAINT_TARGET constants; writePlainLayer turns them into "mask",
    // "dq" or null.
    int paintTarget;
    int parentId;
    std::vector<int> children;
    bool mirrorMask;
    bool mirrorWeights;
    bool mirrorDq;
};

// One static instance holds both the manager and the expected flattened view, so the thread pool
// is initialised once and released at exit.
struct Stack {
    SkinLayerManager manager;
    std::vector<PlainLayer> plain;
    // A fixed seed gives the same tree, names and flags on every run.
    std::mt19937 random{2024};

    Stack() {
        MThreadPool::init();
        manager.setMeshVertCount(VERTEX_COUNT);
        FlushUpdates scope(manager);
        int created = 0;
        // Each pass adds one top-level layer under the root, plus any subtree it grows, until the
        // count is reached.
        while (created < LAYER_COUNT)
            addSubtree(manager.getRootLayer(), 0, created);
        collect(*manager.getRootLayer());
    }
    ~Stack() { MThreadPool::release(); }

    // This returns a uniform value in [0, n-1], so pick(3) == 0 holds about one time in three.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // About a third of the top-level layers are groups, a few of their children groups again.
    void addSubtree(SkinLayer* parent, int depth, int& created) {
        // This check also cuts a group short, so a group can end with fewer children than were
        // drawn for it.
        if (created == LAYER_COUNT)
            return;
        SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        ++created;
        layer->setName((depth == 0 ? "Arm layer " : "detail ") + std::to_string(created));
        layer->setParent(parent, -1);
        // About a third of the layers get exactly 1.0, and the rest get a uniform value in [0, 1).
        layer->setOpacity(pick(3) == 0 ? 1.0f
                                       : std::uniform_real_distribution<float>(0, 1)(random));
        layer->setEnabled(pick(6) != 0);
        static const int targets[] = {
            PAINT_TARGET_UNDEFINED, PAINT_TARGET_MASK, PAINT_TARGET_DQ, 0, 3, 17};
        // The draw mixes the three negative special targets with the influence indices 0, 3 and
        // 17.
        layer->setCurrPaintTarget(targets[pick(6)]);
        // One layer in eight turns on mirrorWeights, with mirrorMask on half of those; mirrorDq
        // keeps whatever value was fetched.
        if (pick(8) == 0) {
            Transfer::MirrorOptions options = layer->getEffects().getMirrorOptions();
            options.mirrorWeights = true;
            options.mirrorMask = pick(2) == 0;
            layer->getEffects().setMirrorOptions(options);
        }
        // Requiring depth < 2 allows at most three levels: top-level layers, their children and
        // grandchildren. A group gets 2 to 7 children.
        if (depth < 2 && pick(3) == 0) {
            const int children = 2 + pick(6);
            for (int i = 0; i < children; ++i)
                addSubtree(layer, depth + 1, created);
        }
    }

    // Depth-first preorder records each child before its own children; BM_ListLayers requires this
    // order to produce the same text as listLayers.
    void collect(const SkinLayer& parent) {
        for (const SkinLayer* child : parent.getChildren()) {
            PlainLayer entry;
            entry.id = child->getId();
            entry.name = child->getName();
            entry.enabled = child->isEnabled();
            entry.opacity = child->getOpacity();
            entry.index = child->getIndex();
            entry.paintTarget = child->getCurrPaintTarget();
            // A parent id of 0 is treated as the root and stored as -1, so the writer emits null.
            entry.parentId = parent.getId() == 0 ? -1 : parent.getId();
            for (const SkinLayer* grandChild : child->getChildren())
                entry.children.push_back(grandChild->getId());
            const Transfer::MirrorOptions& options = child->getEffects().getMirrorOptions();
            entry.mirrorMask = options.mirrorMask;
            entry.mirrorWeights = options.mirrorWeights;
            entry.mirrorDq = options.mirrorDq;
            plain.push_back(std::move(entry));
            collect(*child);
        }
    }
};

Stack& stack() {
    static Stack instance;
    return instance;
}

// Keys are written in a fixed order because the check against listLayers is exact string equality.
template <typename Writer>
void writePlainLayer(Writer& writer, const PlainLayer& layer) {
    writer.StartObject();
    writer.Key("id");
    writer.Int(layer.id);
    writer.Key("name");
    writer.String(layer.name.c_str(), static_cast<rapidjson::SizeType>(layer.name.size()));
    writer.Key("enabled");
    writer.Bool(layer.enabled);
    writer.Key("opacity");
    writer.Double(layer.opacity);
    writer.Key("index");
    writer.Int(layer.index);
    writer.Key("paintTarget");
    // Of the negative targets, PAINT_TARGET_MASK becomes "mask" and PAINT_TARGET_DQ becomes "dq";
    // any other negative value is written as null.
    if (layer.paintTarget >= 0)
        writer.Int(layer.paintTarget);
    else if (layer.paintTarget == PAINT_TARGET_MASK)
        writer.String("mask");
    else if (layer.paintTarget == PAINT_TARGET_DQ)
        writer.String("dq");
    else
        writer.Null();
    writer.Key("parentId");
    if (layer.parentId < 0)
        writer.Null();
    else
        writer.Int(layer.parentId);
    writer.Key("children");
    writer.StartArray();
    for (const int child : layer.children)
        writer.Int(child);
    writer.EndArray();
    writer.Key("effects");
    writer.StartObject();
    writer.Key("mirrorMask");
    writer.Bool(layer.mirrorMask);
    writer.Key("mirrorWeights");
    writer.Bool(layer.mirrorWeights);
    writer.Key("mirrorDq");
    writer.Bool(layer.mirrorDq);
    writer.EndObject();
    writer.EndObject();
}

std::string writePlain(const std::vector<PlainLayer>& layers) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const PlainLayer& layer : layers)
        writePlainLayer(writer, layer);
    writer.EndArray();
    // Copying into a std::string makes the bound pay for a result string, as listLayers does.
    return std::string(buffer.GetString(), buffer.GetSize());
}

void BM_ListLayers(benchmark::State& state) {
    Stack& layers = stack();
    const MString listed = JsonSerialization::listLayers(layers.manager, 0);
    const std::string expected = writePlain(layers.plain);
    // Timing only starts once both texts agree; if they differ, the benchmark is skipped with an
    // error.
    if (expected != listed.asChar()) {
        state.SkipWithError("listLayers and the plain writer disagree on the document");
        return;
    }
    double listSeconds = 0.0;
    double boundSeconds = 0.0;
    // Both writers run in every iteration, but only the listLayers time is reported as the
    // iteration time; the bound time is summed separately.
    for (auto _ : state) {
        double start = now();
        const MString text = JsonSerialization::listLayers(layers.manager, 0);
        benchmark::DoNotOptimize(text.asChar());
        const double list = now() - start;
        start = now();
        const std::string bound = writePlain(layers.plain);
        benchmark::DoNotOptimize(bound.data());
        boundSeconds += now() - start;
        listSeconds += list;
        state.SetIterationTime(list);
    }
    // This is a ratio of summed times. For example, 300 us listed against 200 us bound gives 1.5,
    // exactly the target.
    const double ratio = listSeconds / boundSeconds;
    bench::record("listLayers time / plain RapidJSON writer time (target <= 1.5)", ratio);
    state.counters["layers"] = static_cast<double>(layers.plain.size());
    state.counters["bytes"] = static_cast<double>(expected.size());
    // The average bound time per iteration, in microseconds.
    state.counters["bound_us"] = boundSeconds / state.iterations() * 1e6;
    state.counters["ratio"] = ratio;
}

BENCHMARK(BM_ListLayers)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "layer list JSON");
}
