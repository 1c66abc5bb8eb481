// glTF import and export of a 1000 x 1000 vertex grid (1,000,000 vertices, about 2,000,000
// triangles) skinned to 16 joints with 4 influences per vertex, in a .glb. Import is the whole
// `file -import` (reading with tinygltf, checking, converting and building the scene as one
// undoable step) against tinygltf's own load of the same file; export is the whole
// `file -export` (collecting the skin from the scene, the model, the file written whole)
// against tinygltf's own write of the model it loaded. Ratios: tinygltf's time / ours (1 would
// be as fast as tinygltf alone; higher is better).

#include "../host/src/commands/CommandEngine.h"
#include "../host/src/commands/UndoQueue.h"
#include "../host/src/scenefile/SceneFile.h"
#include "../tests/host/gltfTestFiles.h"
#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

std::string path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

const std::string& gridFile() {
    static const std::string file = [] {
        const std::string name = path("bench_grid.glb");
        gltf_test::GridLayout layout;
        layout.columns = 1000;
        layout.rows = 1000;
        layout.joints = 16;
        layout.influences = 4;
        gltf_test::saveModel(gltf_test::gridModel(layout), name, true);
        return name;
    }();
    return file;
}

host_commands::RunOptions quiet() {
    host_commands::RunOptions options;
    options.display = false;
    return options;
}

void emptyScene() {
    host_commands::UndoQueue::instance().flush();
    host_scenefile::newScene();
}

double timeOurImport() {
    emptyScene();
    const double start = bench::now();
    const MStatus status = host_commands::runScript("file -import \"" + gridFile() + "\"", quiet());
    const double seconds = bench::now() - start;
    if (!status)
        std::abort();
    return seconds;
}

double timeTinygltfLoad(tinygltf::Model& model) {
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    const double start = bench::now();
    const bool loaded = loader.LoadBinaryFromFile(&model, &error, &warning, gridFile());
    const double seconds = bench::now() - start;
    if (!loaded)
        std::abort();
    return seconds;
}

void BM_ImportGltf(benchmark::State& state) {
    gridFile();
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        tinygltf::Model model;
        theirs += timeTinygltfLoad(model);
        const double seconds = timeOurImport();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["tinygltf_ms"] = theirs / double(state.iterations()) * 1e3;
    state.counters["ours_ms"] = ours / double(state.iterations()) * 1e3;
    bench::record("import: tinygltf load / file -import", theirs / ours);
    emptyScene();
}
BENCHMARK(BM_ImportGltf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportGltf(benchmark::State& state) {
    tinygltf::Model model;
    timeTinygltfLoad(model);
    timeOurImport();
    const std::string ours = path("bench_export.glb");
    const std::string theirs = path("bench_tinygltf.glb");
    double ourSeconds = 0.0, theirSeconds = 0.0;
    for (auto _ : state) {
        tinygltf::TinyGLTF writer;
        double start = bench::now();
        if (!writer.WriteGltfSceneToFile(&model, theirs, false, true, false, true))
            std::abort();
        theirSeconds += bench::now() - start;
        start = bench::now();
        if (!host_commands::runScript("file -export \"" + ours + "\"", quiet()))
            std::abort();
        const double seconds = bench::now() - start;
        ourSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["tinygltf_ms"] = theirSeconds / double(state.iterations()) * 1e3;
    state.counters["ours_ms"] = ourSeconds / double(state.iterations()) * 1e3;
    bench::record("export: tinygltf write / file -export", theirSeconds / ourSeconds);
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
    emptyScene();
}
BENCHMARK(BM_ExportGltf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    const int result = bench::runAndSummarize(argc, argv, "glTF files");
    std::filesystem::remove(gridFile());
    return result;
}
