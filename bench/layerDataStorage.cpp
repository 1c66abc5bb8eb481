// Saving and loading a manager's layer data on a million-vertex mesh: four leaf layers of 16
// influences each (32 distinct), opacity 0.7, a mask on two. Save is serialize + compress into
// the host's stream (writeBinary). Load is read from the host's stream + uncompress + decode +
// apply to a manager (readBinary, setValue); the mix that applying triggers is held back by an
// update scope around the load and timed apart (mix_ms, not part of the ratio: bench/flattener
// measures mixing). Building the stream's copy of the bytes and destroying the loaded manager
// are outside the timings. The bound is Snappy compressing and uncompressing the same payload
// in the same run; the ratio is Snappy's time over ours (target >= 0.5, i.e. save + load at most
// twice what Snappy alone costs). Two bounds are printed: Snappy into buffers allocated once and
// reused (their pages are already mapped), and Snappy's string interface, which like a real
// save and load puts each result into new memory; most of the gap between the two is the
// kernel mapping fresh pages.

#include "core/BinaryStreamWriter.h"
#include "core/FlushUpdates.h"
#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include <benchmark/benchmark.h>
#include <snappy.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr unsigned int VERTICES = 1000000;
constexpr unsigned int LAYERS = 4;
constexpr unsigned int INFLUENCES_PER_LAYER = 16;

void fillLayer(SkinLayer& layer, unsigned int firstInfluence, unsigned int seed) {
    InfluenceWeightsMap& map = layer.influenceWeightList;
    map.reserveInfluenceMappingMemory(INFLUENCES_PER_LAYER, false);
    for (unsigned int i = 0; i < INFLUENCES_PER_LAYER; ++i)
        map.addInfluenceMapping(firstInfluence + i);
    for (unsigned int v = 0; v < VERTICES; ++v) {
        float* row = map.getVertWeights(v);
        // Four influences per vertex, varying along the mesh, rows summing to 1.
        const unsigned int first = (v / 64 + seed) % (INFLUENCES_PER_LAYER - 3);
        const float t = static_cast<float>(v % 1000) / 1000.0f;
        row[first] = 0.4f * t;
        row[first + 1] = 0.4f * (1.0f - t);
        row[first + 2] = 0.1f;
        row[first + 3] = 0.1f;
    }
}

std::unique_ptr<SkinLayerManager> buildManager() {
    auto manager = std::make_unique<SkinLayerManager>();
    manager->setMeshVertCount(VERTICES);
    FlushUpdates scope(*manager);
    for (unsigned int k = 0; k < LAYERS; ++k) {
        SkinLayer* layer = manager->createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layer->setName("layer" + std::to_string(k));
        layer->setParent(manager->getRootLayer(), -1);
        fillLayer(*layer, (k % 2) * INFLUENCES_PER_LAYER, k);
        layer->setOpacity(0.7f);
        if (k % 2 == 1) {
            layer->mask.resize(VERTICES, 0.0f);
            for (unsigned int v = 0; v < VERTICES; ++v)
                *layer->mask.getWeightPtr(v) = static_cast<float>(v % 100) / 100.0f;
        }
        layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }
    return manager;
}

using Clock = std::chrono::steady_clock;

template <typename F>
double bestSeconds(int repeats, F&& f) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

struct Figures {
    double save = 0;
    double load = 0;
    double mix = 0;
    double snappy = 0;
    double snappyFresh = 0;
    std::size_t payloadBytes = 0;
    std::size_t storedBytes = 0;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of three for save, for load and for the mix the load held back.
void measureSaveLoad(SkinLayerManager& manager, Figures& figures) {
    figures.save = figures.load = figures.mix = 1e30;
    std::string stored;
    for (int i = 0; i < 3; ++i) {
        SkinLayerData data;
        data.setValue(&manager);
        std::ostringstream out;
        const auto start = Clock::now();
        data.writeBinary(out);
        figures.save = std::min(figures.save, secondsSince(start));
        stored = out.str();
    }
    figures.storedBytes = stored.size();
    for (int i = 0; i < 3; ++i) {
        std::istringstream in(stored);
        auto loaded = std::make_unique<SkinLayerManager>();
        auto holdMix = std::make_unique<FlushUpdates>(*loaded);
        {
            SkinLayerData data;
            const auto start = Clock::now();
            data.readBinary(in, static_cast<unsigned int>(stored.size()));
            data.setValue(loaded.get());
            figures.load = std::min(figures.load, secondsSince(start));
        }
        const auto mixStart = Clock::now();
        holdMix.reset();
        figures.mix = std::min(figures.mix, secondsSince(mixStart));
        benchmark::DoNotOptimize(loaded->getLayers().size());
    }
}

Figures measure(SkinLayerManager& manager) {
    Figures figures;
    measureSaveLoad(manager, figures);

    BinaryStreamWriter writer;
    SkinLayerData::saveManager(manager, writer);
    figures.payloadBytes = writer.size();
    std::unique_ptr<char[]> compressed(new char[snappy::MaxCompressedLength(writer.size())]);
    std::unique_ptr<char[]> uncompressed(new char[writer.size()]);
    figures.snappy = bestSeconds(3, [&] {
        std::size_t length = 0;
        snappy::RawCompress(writer.data(), writer.size(), compressed.get(), &length);
        snappy::RawUncompress(compressed.get(), length, uncompressed.get());
        benchmark::DoNotOptimize(uncompressed.get());
    });
    // Snappy's own string interface, which gives each result new memory, as a save (the
    // compressed bytes) and a load (the payload) must have.
    figures.snappyFresh = bestSeconds(3, [&] {
        std::string packed;
        snappy::Compress(writer.data(), writer.size(), &packed);
        std::string unpacked;
        snappy::Uncompress(packed.data(), packed.size(), &unpacked);
        benchmark::DoNotOptimize(unpacked.data());
    });
    return figures;
}

void BM_LayerDataSaveLoad(benchmark::State& state) {
    static std::unique_ptr<SkinLayerManager> manager = buildManager();
    Figures figures;
    for (auto _ : state)
        figures = measure(*manager);
    const double ours = figures.save + figures.load;
    state.counters["save_ms"] = figures.save * 1e3;
    state.counters["load_ms"] = figures.load * 1e3;
    state.counters["mix_ms"] = figures.mix * 1e3;
    state.counters["snappy_ms"] = figures.snappy * 1e3;
    state.counters["payload_MB"] = static_cast<double>(figures.payloadBytes) / 1e6;
    state.counters["stored_MB"] = static_cast<double>(figures.storedBytes) / 1e6;
    state.counters["snappy_fresh_ms"] = figures.snappyFresh * 1e3;
    state.counters["ratio_vs_snappy_warm"] = figures.snappy / ours;
    state.counters["ratio_vs_snappy_fresh"] = figures.snappyFresh / ours;
    std::printf("layerDataStorage: save %.1f ms, load %.1f ms (then mix %.1f ms) of the %.1f MB "
                "payload\n  Snappy compress+uncompress into reused buffers %.1f ms: ratio %.2f\n"
                "  Snappy compress+uncompress into new strings %.1f ms: ratio %.2f "
                "(target >= 0.5)\n",
                figures.save * 1e3, figures.load * 1e3, figures.mix * 1e3,
                static_cast<double>(figures.payloadBytes) / 1e6, figures.snappy * 1e3,
                figures.snappy / ours, figures.snappyFresh * 1e3, figures.snappyFresh / ours);
}
BENCHMARK(BM_LayerDataSaveLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    MThreadPool::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MThreadPool::release();
    return 0;
}
