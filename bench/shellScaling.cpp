// How the cost of each user-level command grows with the mesh: the same script runs on a
// skinned cylinder of 100,000 vertices and on one of 1,000,000 (16 joints each), through the
// command engine with the plug-in loaded as the shell loads it. Every step is timed once per
// size; the table at the end gives the ratio of the large time to the small one. Ten times
// the data should cost about ten times the time: a ratio well above that points at a
// superlinear path (the bound printed is 12).

#include "../host/src/commands/CommandEngine.h"
#include "../host/src/plugins/PluginLoader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kJoints = 16;
constexpr double kRatioBound = 12.0;

// A cylinder of sx * (sy + 1) vertices.
struct CylinderSize {
    unsigned int sx;
    unsigned int sy;
};

struct Scale {
    unsigned int vertices;
    CylinderSize source;
    CylinderSize target; // about a third more vertices
};

const Scale kScales[] = {
    {100000, {200, 499}, {231, 576}},
    {1000000, {1000, 999}, {1155, 1154}},
};

// Step name -> seconds per vertex count, in the order the steps first ran.
std::vector<std::string>& stepOrder() {
    static std::vector<std::string> order;
    return order;
}
std::map<std::string, std::map<unsigned int, double>>& stepSeconds() {
    static std::map<std::string, std::map<unsigned int, double>> seconds;
    return seconds;
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("bench_shellScaling_" + name)).string();
}

bool loadPluginOnce() {
    static int loaded = -1;
    if (loaded < 0) {
        std::string name;
        const MStatus status = host_plugins::loadPlugin(VRDL2_PLUGIN_PATH, name);
        if (!status)
            std::fprintf(stderr, "cannot load the plug-in: %s\n", status.errorString().asChar());
        loaded = status ? 1 : 0;
    }
    return loaded == 1;
}

bool run(const std::string& script) {
    host_commands::RunOptions options;
    options.display = false;
    const MStatus status = host_commands::runScript(script, options);
    if (!status)
        std::fprintf(stderr, "failed: %.200s\n  %s\n", script.c_str(),
                     status.errorString().asChar());
    return static_cast<bool>(status);
}

bool timed(const std::string& step, unsigned int vertices, const std::string& script) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run(script);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stepSeconds().count(step) == 0)
        stepOrder().push_back(step);
    stepSeconds()[step][vertices] = seconds;
    std::fprintf(stderr, "  %-22s %9u vertices %8.3f s\n", step.c_str(), vertices, seconds);
    return ok;
}

std::string cylinder(const std::string& name, CylinderSize size) {
    return "polyCylinder -r 1 -h 10 -sx " + std::to_string(size.sx) + " -sy " +
           std::to_string(size.sy) + " -n " + name + ";";
}

std::string jointNames() {
    std::string names;
    for (unsigned int j = 0; j < kJoints; ++j)
        names += " j" + std::to_string(j);
    return names;
}

// A chain along the cylinder's axis.
std::string jointChain() {
    std::string script = "select -cl;";
    for (unsigned int j = 0; j < kJoints; ++j)
        script += " joint -p 0 " + std::to_string(-5.0 + 10.0 * j / (kJoints - 1)) + " 0 -n j" +
                  std::to_string(j) + ";";
    return script;
}

// Every joint lies on the mirror plane, so each mirrors onto itself.
std::string selfMapping(const char* separator) {
    std::string mapping;
    for (unsigned int j = 0; j < kJoints; ++j)
        mapping += (j == 0 ? "" : separator) + std::to_string(j) + separator + std::to_string(j);
    return mapping;
}

std::string ramp(unsigned int count) {
    std::string values;
    values.reserve(std::size_t(count) * 6);
    for (unsigned int v = 0; v < count; ++v) {
        values += std::to_string((v % 100) / 100.0).substr(0, 4);
        values += ',';
    }
    if (!values.empty())
        values.pop_back();
    return values;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool runScale(const Scale& scale) {
    const unsigned int n = scale.vertices;
    const std::string ma = tempPath("scene.ma"), mb = tempPath("scene.mb");
    const std::string json = tempPath("layers.json");
    const std::string mapping = "[" + selfMapping(",") + "]";
    bool ok = run("file -new -force;") && run(cylinder("arm", scale.source)) && run(jointChain());
    ok = ok && timed("bind", n, "skinCluster -tsb -n armSkin" + jointNames() + " arm;");
    ok = ok && timed("layerDataAttach", n, "vrdl2Layers -layerDataAttach armSkin;");
    ok = ok && timed("first layer", n, "vrdl2Layers -add -n base armSkin;");
    const std::string weights = ramp(n);
    ok = ok &&
         timed("vertexWeights", n, "vrdl2Layers -e -id 1 -pt 3 -w \"" + weights + "\" armSkin;");
    ok = ok && timed("opacity", n, "vrdl2Layers -e -id 1 -o 0.5 armSkin;");
    ok = ok && timed("mirror", n,
                     "vrdl2Layers -configureMirrorMapping -mirrorAxis \"x\" -mirrorWidth 0.2 "
                     "-influencesMapping \"" +
                         selfMapping(",") +
                         "\" armSkin; vrdl2Layers -id 1 -mirrorLayerWeights true "
                         "-mirrorDirection 1 armSkin;");
    ok = ok && run(cylinder("arm2", scale.target)) &&
         run("skinCluster -tsb -n arm2Skin" + jointNames() + " arm2;");
    ok = ok && timed("transfer", n,
                     "vrdl2Tools " +
                         quoted("{\"tool\":\"transfer\",\"source\":\"arm\",\"target\":\"arm2\","
                                "\"influencesMapping\":" +
                                mapping + "}") +
                         ";");
    ok = ok && timed("prune", n, "vrdl2Layers -e -id 1 -pw -pwt 0.05 armSkin;");
    ok = ok && timed("influence limit", n, "vrdl2Layers -il 3 armSkin;");
    ok = ok && timed("export json", n,
                     "vrdl2Tools " +
                         quoted("{\"tool\":\"exportJsonFile\",\"target\":\"arm\",\"file\":\"" +
                                json + "\"}") +
                         ";");
    ok = ok && timed("import json", n,
                     "vrdl2Tools " +
                         quoted("{\"tool\":\"importJsonFile\",\"file\":\"" + json + "\"}") + ";");
    ok = ok && timed("save .ma", n, "file -rename " + quoted(ma) + "; file -save;");
    ok = ok && timed("save .mb", n, "file -rename " + quoted(mb) + "; file -save;");
    ok = ok && timed("open .ma", n, "file -open -force " + quoted(ma) + ";");
    ok = ok && timed("open .mb", n, "file -open -force " + quoted(mb) + ";");
    run("file -new -force; flushUndo;");
    for (const std::string& path : {ma, mb, json})
        std::filesystem::remove(path);
    return ok;
}

void BM_ShellScaling(benchmark::State& state) {
    const Scale& scale = kScales[state.range(0)];
    for (auto _ : state) {
        if (!loadPluginOnce() || !runScale(scale)) {
            state.SkipWithError("a command failed");
            return;
        }
    }
    state.counters["vertices"] = scale.vertices;
}

BENCHMARK(BM_ShellScaling)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void printRatios() {
    const unsigned int small = kScales[0].vertices, large = kScales[1].vertices;
    std::printf("\n%-22s %10s %10s %8s  (bound %.0f)\n", "step", "100k s", "1M s", "ratio",
                kRatioBound);
    for (const std::string& step : stepOrder()) {
        auto& times = stepSeconds()[step];
        if (times.count(small) == 0 || times.count(large) == 0)
            continue;
        const double ratio = times[large] / std::max(times[small], 1e-6);
        std::printf("%-22s %10.3f %10.3f %8.2f%s\n", step.c_str(), times[small], times[large],
                    ratio, ratio > kRatioBound ? "  ABOVE BOUND" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    host_plugins::unloadAll();
    benchmark::Shutdown();
    return 0;
}
