// Saving and opening a scene in both file forms: a 1000 x 1000 vertex plane (1,000,000
// vertices) bound to 16 joints with 16 influences per vertex, so that the skin weights
// (128 MB of doubles) and the mesh dominate. Counters: MB_per_s of file written or read, and
// memcpy_ratio = time of one memcpy of the weights' bytes / time of the operation (1 would be
// as fast as copying the weights once; higher is better). A summary line per case is printed
// at the end.

#include "../host/src/geometry/polyPlane.h"
#include "../host/src/scenefile/SceneFile.h"
#include "../host/src/skinning/bindSkin.h"
#include "../host/src/skinning/createJoint.h"

#include <maya/MDagModifier.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds one skinned plane scene, shared by all four cases, then times saving and opening it in
// the text and binary forms against one memcpy of the skin weights' bytes. Each case stores its
// ratio in a map keyed by case name, and main prints that map after all benchmarks. The open cases
// write their file first when it is missing, so they do not depend on the save cases having run.
// main deletes both files at the end.
constexpr int kSubdivisions = 999; // 1000 x 1000 vertices
constexpr unsigned int kInfluences = 16;
// 1000 * 1000 vertices * 16 influences * 8 bytes = 128,000,000 bytes, reported as 128 MB.
constexpr std::size_t kWeightBytes = std::size_t(1000) * 1000 * kInfluences * sizeof(double);

// A std::map, so the summary lists cases in name order: open binary, open text, save binary, save
// text.
std::map<std::string, double>& ratios() {
    static std::map<std::string, double> instance;
    return instance;
}

std::string filePath(host_scenefile::SceneFormat format) {
    return (std::filesystem::temp_directory_path() /
            (format == host_scenefile::SceneFormat::kText ? "bench_scene.ma" : "bench_scene.mb"))
        .string();
}

// The flag is set before the work, so a failed bind is not retried and later cases use the scene
// as it stands.
void buildScene() {
    static bool built = false;
    if (built)
        return;
    built = true;
    host_detail::PolyPlaneOptions plane;
    plane.width = 10;
    plane.height = 10;
    plane.subdivisionsX = kSubdivisions;
    plane.subdivisionsY = kSubdivisions;
    MDagModifier modifier;
    MObject transform;
    host_detail::createPolyPlane(modifier, plane, transform);
    host_detail::BindSkinOptions bind;
    for (unsigned int j = 0; j < kInfluences; ++j) {
        MDagModifier jointModifier;
        host_detail::CreateJointOptions options;
        // Spreads the joints evenly along x and over four z rows; for example, j = 0 gives (-5, 0,
        // -1.5) and j = 15 gives (5, 0, 1.5), since 15 % 4 = 3.
        options.position = MPoint(-5.0 + 10.0 * j / (kInfluences - 1), 0, (j % 4) - 1.5);
        MObject joint;
        host_detail::createJoint(jointModifier, options, joint);
        bind.joints.push_back(joint);
    }
    bind.mesh = transform;
    bind.maxInfluences = kInfluences;
    MDagModifier bindModifier;
    MObject skin;
    // A failed bind is only reported, so the cases then time a scene without the skin weights.
    if (!host_detail::bindSkin(bindModifier, bind, skin))
        std::fprintf(stderr, "bind failed\n");
}

// Takes the best of five copies and caches it; zero means not yet measured.
double memcpySeconds() {
    static double best = 0;
    if (best > 0)
        return best;
    std::vector<char> from(kWeightBytes, 1), to(kWeightBytes, 0);
    best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kWeightBytes);
        // Without these two calls the compiler could drop a copy whose result is never read.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

template <typename Operation>
void measure(benchmark::State& state, const std::string& name, host_scenefile::SceneFormat format,
             Operation operation) {
    buildScene();
    // The bound is taken before the timed loop, so its 256 MB of buffers and its five copies stay
    // out of the operation's time.
    const double bound = memcpySeconds();
    double seconds = 0;
    std::size_t iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!operation()) {
            // Returning here leaves no counters and no entry in the summary for this case.
            state.SkipWithError("scene file operation failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++iterations;
    }
    // Read after the loop: for saves this is the file just written, and for opens it is the file
    // being read.
    const double bytes = static_cast<double>(std::filesystem::file_size(filePath(format)));
    const double perIteration = seconds / static_cast<double>(iterations);
    state.counters["MB_per_s"] = bytes / perIteration / 1e6;
    state.counters["file_MB"] = bytes / 1e6;
    // Example: a bound of 0.02 s and 0.5 s per operation give 0.04.
    state.counters["memcpy_ratio"] = bound / perIteration;
    ratios()[name] = bound / perIteration;
}

void saveScene(benchmark::State& state, host_scenefile::SceneFormat format, const char* name) {
    measure(state, name, format, [format] {
        MString error;
        return static_cast<bool>(host_scenefile::saveScene(filePath(format), format, error));
    });
}

void openScene(benchmark::State& state, host_scenefile::SceneFormat format, const char* name) {
    MString error;
    buildScene();
    // The result of this save is not checked; if the file is still missing, the timed open fails
    // and the case is skipped.
    if (!std::filesystem::exists(filePath(format)))
        host_scenefile::saveScene(filePath(format), format, error);
    measure(state, name, format, [format] {
        MString error;
        return static_cast<bool>(host_scenefile::openScene(filePath(format), error));
    });
}

void BM_SaveText(benchmark::State& state) {
    saveScene(state, host_scenefile::SceneFormat::kText, "save text");
}
void BM_SaveBinary(benchmark::State& state) {
    saveScene(state, host_scenefile::SceneFormat::kBinary, "save binary");
}
void BM_OpenText(benchmark::State& state) {
    openScene(state, host_scenefile::SceneFormat::kText, "open text");
}
void BM_OpenBinary(benchmark::State& state) {
    openScene(state, host_scenefile::SceneFormat::kBinary, "open binary");
}

// Fixed, small iteration counts, since each iteration moves a file of hundreds of megabytes.
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveBinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Prints the cached bound; if no case ran, this call measures it now.
    std::printf("memcpy of the weights (%.0f MB): %.1f ms\n", kWeightBytes / 1e6,
                memcpySeconds() * 1e3);
    for (const auto& [name, ratio] : ratios())
        std::printf("%-12s memcpy_ratio %.3f (memcpy time / operation time)\n", name.c_str(),
                    ratio);
    // Deletes the files only after all cases have run, since the open cases reuse whatever file is
    // already there.
    for (auto format : {host_scenefile::SceneFormat::kText, host_scenefile::SceneFormat::kBinary})
        std::filesystem::remove(filePath(format));
    benchmark::Shutdown();
    return 0;
}
