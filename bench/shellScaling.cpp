// How the cost of each user-level command grows with the mesh: the same script runs on a
// skinned cylinder of 100,000 vertices and on one of 1,000,000 (16 joints each), through the
// command engine with the plug-in loaded as the shell loads it. Every step is timed twice per
// size and the better time kept; the table at the end gives the ratio of the large time to the
// small one, in wall time and in CPU time summed over the process's threads (steadier on a busy
// machine). Ten times the data should cost about ten times the time: a ratio well above that points
// at a superlinear path (the bound is 12; a step is marked when both ratios pass it).

#include "../host/src/commands/CommandEngine.h"
#include "../host/src/plugins/PluginLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <malloc.h>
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

// Wall time and CPU time of the process (all threads): on a busy machine the CPU time keeps the
// ratios steady when other programs take turns on the cores.
struct Seconds {
    double wall = 0;
    double cpu = 0;
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Step name -> seconds per vertex count, in the order the steps first ran.
std::vector<std::string>& stepOrder() {
    static std::vector<std::string> order;
    return order;
}
std::map<std::string, std::map<unsigned int, Seconds>>& stepSeconds() {
    static std::map<std::string, std::map<unsigned int, Seconds>> seconds;
    return seconds;
}

// Files go to memory when the system has a memory file system: writing hundreds of megabytes
// to a disk lets the kernel's write-back throttling into the large run's time.
std::string tempPath(const std::string& name) {
    std::error_code ignored;
    const std::filesystem::path memory("/dev/shm");
    const std::filesystem::path directory = std::filesystem::is_directory(memory, ignored)
                                                ? memory
                                                : std::filesystem::temp_directory_path();
    return (directory / ("bench_shellScaling_" + name)).string();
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
    const double cpuStart = cpuSeconds();
    const bool ok = run(script);
    Seconds seconds;
    seconds.cpu = cpuSeconds() - cpuStart;
    seconds.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stepSeconds().count(step) == 0)
        stepOrder().push_back(step);
    // The best of the runs: what the step costs when nothing else gets in its way.
    auto& times = stepSeconds()[step];
    const auto known = times.find(vertices);
    if (known == times.end()) {
        times[vertices] = seconds;
    } else {
        known->second.wall = std::min(known->second.wall, seconds.wall);
        known->second.cpu = std::min(known->second.cpu, seconds.cpu);
    }
    std::fprintf(stderr, "  %-22s %9u vertices %8.3f s wall %8.3f s cpu\n", step.c_str(), vertices,
                 seconds.wall, seconds.cpu);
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
         run("skinCluster -tsb -n arm2Skin" + jointNames() + " arm2;") &&
         run("vrdl2Layers -layerDataAttach arm2Skin;");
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

// Each size runs twice; the table takes the better time of each step.
BENCHMARK(BM_ShellScaling)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kSecond);

double ratio(double large, double small) {
    return large / std::max(small, 1e-6);
}

void printRatios() {
    const unsigned int small = kScales[0].vertices, large = kScales[1].vertices;
    std::printf("\n%-18s %9s %9s %9s %9s %9s %9s  (bound %.0f on either ratio)\n", "step",
                "100k wall", "1M wall", "ratio", "100k cpu", "1M cpu", "ratio", kRatioBound);
    for (const std::string& step : stepOrder()) {
        auto& times = stepSeconds()[step];
        if (times.count(small) == 0 || times.count(large) == 0)
            continue;
        const Seconds& a = times[small];
        const Seconds& b = times[large];
        const double wallRatio = ratio(b.wall, a.wall), cpuRatio = ratio(b.cpu, a.cpu);
        std::printf("%-18s %9.3f %9.3f %9.2f %9.3f %9.3f %9.2f%s\n", step.c_str(), a.wall, b.wall,
                    wallRatio, a.cpu, b.cpu, cpuRatio,
                    std::min(wallRatio, cpuRatio) > kRatioBound ? "  ABOVE BOUND" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The allocator hands blocks above its mmap threshold fresh from the system (page faults
    // on first touch) and recycles smaller ones; left alone it raises the threshold to 32 MB,
    // so the small run's buffers are recycled while the large run's are not, which skews the
    // ratio with a cost that is not in the code. A fixed threshold treats both sizes alike.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    host_plugins::unloadAll();
    benchmark::Shutdown();
    return 0;
}
