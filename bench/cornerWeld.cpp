// The corner weld of an imported mesh: a 700 x 700 grid of quads in two triangles each, given
// as a corner reader gives it (one vertex per triangle corner: 2,940,000 corners for 491,401
// vertices), each corner with four weights. The weld reads every corner's position and weights
// once, so its bound is memcpy of that corner data (positions, weight offsets, influences and
// weights: about 140 MB); the figure is memcpy time / weld time (higher is better; at least
// 0.25 is the aim). Both sides take their fastest run, on the thread's CPU time.

#include "interchange/weldCorners.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace host_interchange;

namespace {

constexpr int kCells = 700;
constexpr int kInfluences = 4;

struct CornerData {
    std::vector<float> positions;
    CornerWeights weights{{0}, {}, {}};

    CornerSet set() const { return cornerSetOf(positions, &weights); }

    std::size_t bytes() const {
        return positions.size() * sizeof(float) + weights.offsets.size() * sizeof(std::uint32_t) +
               weights.influences.size() * sizeof(std::uint32_t) +
               weights.weights.size() * sizeof(float);
    }
};

// Weights that vary smoothly over the grid, four joints per vertex out of a row of 16.
void addCorner(CornerData& data, int i, int j) {
    data.positions.insert(data.positions.end(),
                          {static_cast<float>(i), static_cast<float>(j), 0.0f});
    const int first = (i * 12) / (kCells + 1);
    const float t = static_cast<float>(i % 59) / 59.0f;
    const float weights[kInfluences] = {0.4f * (1 - t), 0.4f * t, 0.1f + 0.1f * t,
                                        static_cast<float>(j % 7) / 70.0f};
    for (int k = 0; k < kInfluences; ++k) {
        data.weights.influences.push_back(static_cast<std::uint32_t>(first + k));
        data.weights.weights.push_back(weights[k] + 1e-3f);
    }
    data.weights.offsets.push_back(static_cast<std::uint32_t>(data.weights.influences.size()));
}

const CornerData& grid() {
    static const CornerData data = [] {
        CornerData out;
        for (int j = 0; j < kCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                const int quad[6][2] = {{i, j}, {i + 1, j},     {i + 1, j + 1},
                                        {i, j}, {i + 1, j + 1}, {i, j + 1}};
                for (const auto& corner : quad)
                    addCorner(out, corner[0], corner[1]);
            }
        }
        return out;
    }();
    return data;
}

struct Best {
    double seconds = std::numeric_limits<double>::max();
    void add(double s) { seconds = std::min(seconds, s); }
};

double memcpySeconds(const CornerData& data) {
    std::vector<unsigned char> copy(data.bytes());
    Best best;
    for (int run = 0; run < 10; ++run) {
        const double start = bench::threadSeconds();
        unsigned char* to = copy.data();
        auto put = [&](const auto& source) {
            const std::size_t size = source.size() * sizeof(source[0]);
            std::memcpy(to, source.data(), size);
            to += size;
        };
        put(data.positions);
        put(data.weights.offsets);
        put(data.weights.influences);
        put(data.weights.weights);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        best.add(bench::threadSeconds() - start);
    }
    return best.seconds;
}

void BM_CornerWeld(benchmark::State& state) {
    const CornerData& data = grid();
    const CornerSet set = data.set();
    Best weld;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const double start = bench::threadSeconds();
        const CornerWeld result = weldCorners(set);
        const double seconds = bench::threadSeconds() - start;
        vertices = result.vertexCount();
        benchmark::DoNotOptimize(result.vertexOfCorner.data());
        weld.add(seconds);
        state.SetIterationTime(seconds);
    }
    const double bound = memcpySeconds(data);
    const double ratio = bound / weld.seconds;
    state.counters["corners"] = static_cast<double>(set.count);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["weld_ms"] = weld.seconds * 1e3;
    state.counters["memcpy_ms"] = bound * 1e3;
    state.counters["bound_ratio"] = ratio;
    bench::record("corner weld, 2.9M corners: memcpy / weld", ratio);
}
BENCHMARK(BM_CornerWeld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "Corner weld");
}
