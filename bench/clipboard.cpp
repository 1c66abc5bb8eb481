// Pasting from the weights clipboard: two influence columns, copied from another layer, pasted
// with replace into a 1,000,000-vertex layer of 8 influences (manager not bound, so nothing is
// written to a skin cluster).
//
//   paste:           everything restoreTo does before its update scope closes: the undo
//                    record's before-image of the whole map, the two column writes and the two
//                    row caps of every vertex. The mix is held back by an outer scope and not
//                    timed. Bound: memcpy of the layer's weight bytes (1,000,000 x 8 floats).
//                    bound_ratio = memcpy time / paste time; the paste makes one copy of the
//                    map for undo and two passes over it, so about 1/3 is what linear work
//                    costs.
//   paste and mix:   the same with the mix of the layer into the root when the scope closes,
//                    as a command runs it; same bound.
// A summary of the ratios is printed at the end.

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SkinLayerManager.h"
#include "core/VardelClipboard.h"

#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int VERTICES = 1000000;
constexpr unsigned int INFLUENCES = 8;
// Two of the destination's influences, so the paste measures the writes, not a map widening.
constexpr unsigned int PASTED[2] = {2, 5};

using bench::now;

void fillNormalizedRows(InfluenceWeightsMap& weights, const std::vector<unsigned int>& logical,
                        std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const unsigned int influence : logical)
        weights.addInfluenceMapping(influence);
    const unsigned int stride = weights.getNumInfluences();
    float* row = weights.getVertWeights();
    for (unsigned int v = 0; v < VERTICES; ++v, row += stride) {
        float sum = 0.0f;
        for (unsigned int i = 0; i < logical.size(); ++i)
            sum += row[i] = unit(random);
        for (unsigned int i = 0; i < logical.size(); ++i)
            row[i] /= sum;
    }
}

// A source layer holding the two copied columns and the 8-influence destination.
struct Scene {
    SkinLayerManager manager;
    SkinLayer* source = nullptr;
    SkinLayer* destination = nullptr;

    Scene() {
        MThreadPool::init();
        manager.setMeshVertCount(VERTICES);
        std::mt19937 random(1234);
        FlushUpdates scope(manager);
        source = addLeaf();
        fillNormalizedRows(source->influenceWeightList, {PASTED[0], PASTED[1], 7}, random);
        destination = addLeaf();
        fillNormalizedRows(destination->influenceWeightList, {0, 1, 2, 3, 4, 5, 6, 7}, random);

        VardelClipboard::Clipboard& clipboard = manager.getClipboard();
        for (const unsigned int influence : PASTED)
            clipboard.cutCopyFrom(*source, false, static_cast<std::int32_t>(influence), nullptr);
    }
    ~Scene() { MThreadPool::release(); }

    SkinLayer* addLeaf() {
        SkinLayer* leaf = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        leaf->setParent(manager.getRootLayer(), -1);
        return leaf;
    }

    std::size_t weightBytes() const {
        const InfluenceWeightsMap& weights = destination->influenceWeightList;
        return std::size_t(weights.getNumVerts()) * weights.getNumInfluences() * sizeof(float);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The undo record is freed outside the timing, as the undo queue frees it much later.
double timePaste(Scene& s, bool mix) {
    auto record = std::make_unique<LayerWeightsChange>();
    std::unique_ptr<FlushUpdates> holdMix;
    if (!mix)
        holdMix = std::make_unique<FlushUpdates>(s.manager);
    const double start = now();
    s.manager.getClipboard().restoreTo(*s.destination, VardelClipboard::PASTE_REPLACE, *record);
    const double seconds = now() - start;
    holdMix.reset();
    return seconds;
}

void paste(benchmark::State& state, bool mix, const std::string& name) {
    Scene& s = scene();
    std::vector<char> from(s.weightBytes(), 1);
    std::vector<char> to(from.size());
    double pasteSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        const double seconds = timePaste(s, mix);
        const double start = now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        boundSeconds += now() - start;
        pasteSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double ratio = boundSeconds / pasteSeconds;
    state.counters["bound_ratio"] = ratio;
    state.counters["memcpy_ms"] = boundSeconds / state.iterations() * 1e3;
    bench::record(name, ratio);
}

void BM_PasteReplace(benchmark::State& state) {
    paste(state, false, "paste-replace of 2 columns, memcpy time / paste time (about 1/3)");
}

void BM_PasteReplaceAndMix(benchmark::State& state) {
    paste(state, true, "paste-replace of 2 columns and mix, memcpy time / paste time");
}

BENCHMARK(BM_PasteReplace)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PasteReplaceAndMix)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv,
                                  "weights clipboard, 1,000,000 vertices x 8 influences");
}
