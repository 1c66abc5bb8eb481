// Layer files of a large rig: a 100,000-vertex mesh (a grid of quads) with three layers of 20
// influences each, four of them non-zero per vertex, as skin weights usually are.
//
//   export:  ImportExport::exportToJsonFile of the manager, file closed and renamed.
//   bound:   a plain RapidJSON PrettyWriter writing the same document from flat arrays
//            prepared beforehand into a StringBuffer, then the buffer written to a file.
//   import:  ImportExport::importJsonFileToReferenceMesh of that file: reading, parsing,
//            checking, building the reference mesh and its three layers, mixing them.
//   bound:   rapidjson::Document::Parse of the same text already in memory.
// The exported text is checked to equal the plain writer's before timing. The ratios printed
// are bound time / our time (target >= 0.5 for each).

#include "core/FlushUpdates.h"
#include "core/JsonSerialization.h"
#include "core/SkinLayerManager.h"
#include "core/tools/ImportExport.h"
#include "core/transfer/ReferenceMeshHolder.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 400 x 250 = 100,000 vertices, and 399 x 249 = 99,351 quads.
constexpr int GRID_X = 400;
constexpr int GRID_Y = 250;
constexpr unsigned int VERTEX_COUNT = GRID_X * GRID_Y;
constexpr unsigned int INFLUENCES = 20;
constexpr unsigned int NON_ZERO_PER_VERTEX = 4;
constexpr int LAYERS = 3;

using bench::now;

// The process id is in the name, so two runs of this benchmark at once write separate files in
// /tmp.
std::string scratchPath(const char* name) {
    return "/tmp/vrdl2-bench-" + std::to_string(::getpid()) + "-" + name;
}

// What the file holds, as flat arrays.
struct PlainLayer {
    // The manager's id of the layer; the plain writer writes its "index" as id - 1.
    int id;
    std::string name;
    // Column by column: influence k's weight at every vertex.
    std::vector<std::vector<float>> columns;
};

// Holds the real manager next to plain copies of its mesh and weights, so that the plain writer
// can produce the same document without going through the manager.
struct Rig {
    SkinLayerManager manager;
    std::vector<int> triangles;
    std::vector<double> positions;
    std::vector<PlainLayer> layers;
    // A fixed seed gives the same weights, and so the same file size, on every run.
    std::mt19937 random{7};

    // The thread pool and the reference mesh holder exist before any layer is made. The triangles
    // are read back from the input mesh, so the plain writer writes the same list that the mesh
    // itself reports.
    Rig() {
        MThreadPool::init();
        ReferenceMeshHolder::createInstance();
        manager.setInputMesh(buildGrid());
        MIntArray counts;
        MIntArray vertices;
        MFnMesh(manager.getInputMesh()).getTriangles(counts, vertices);
        triangles.assign(vertices.begin(), vertices.end());
        FlushUpdates scope(manager);
        for (int i = 0; i < LAYERS; ++i)
            addLayer("layer " + std::to_string(i + 1));
    }
    // Released in the reverse order of creation.
    ~Rig() {
        ReferenceMeshHolder::destroyInstance();
        MThreadPool::release();
    }

    MObject buildGrid() {
        MPointArray points;
        for (int y = 0; y < GRID_Y; ++y) {
            for (int x = 0; x < GRID_X; ++x) {
                const double px = 0.01 * x;
                // Vertex v = y * GRID_X + x. For example, x = 3 and y = 2 gives (0.03, 0.043, 0).
                // The positions vector gets the same three values in the same order as the points.
                const double py = 0.02 * y + 0.001 * x;
                points.append(px, py, 0.0);
                positions.insert(positions.end(), {px, py, 0.0});
            }
        }
        MIntArray counts;
        MIntArray connects;
        for (int y = 0; y + 1 < GRID_Y; ++y) {
            for (int x = 0; x + 1 < GRID_X; ++x) {
                counts.append(4);
                const int v = y * GRID_X + x;
                // Each quad is written as v, v+1, v+GRID_X+1, v+GRID_X. The first quad is
                // therefore 0, 1, 401, 400.
                for (const int corner : {v, v + 1, v + GRID_X + 1, v + GRID_X})
                    connects.append(corner);
            }
        }
        // The mesh is created inside a mesh data object rather than under a scene transform.
        const MObject data = MFnMeshData().create();
        return MFnMesh().create(static_cast<int>(VERTEX_COUNT), static_cast<int>(counts.length()),
                                points, counts, connects, data);
    }

    // Four random influences per vertex with weights summing to 1; the layer's map holds all
    // 20 columns.
    void addLayer(const std::string& name) {
        SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layer->setName(name);
        layer->setParent(manager.getRootLayer(), -1);
        InfluenceWeightsMap& map = layer->influenceWeightList;
        for (unsigned int k = 0; k < INFLUENCES; ++k)
            map.addInfluenceMapping(k);
        PlainLayer plain{layer->getId(), name, {}};
        plain.columns.assign(INFLUENCES, std::vector<float>(VERTEX_COUNT, 0.0f));
        std::uniform_int_distribution<unsigned int> pick(0, INFLUENCES - 1);
        std::uniform_real_distribution<float> share(0.05f, 1.0f);
        for (unsigned int v = 0; v < VERTEX_COUNT; ++v) {
            float* row = map.getVertWeights(v);
            float left = 1.0f;
            // The first three draws each take share x 0.5 of what is left, and the last draw takes
            // the rest, so the row sums to 1. For example, a share of 0.5 takes 0.25 and leaves
            // 0.75. A repeated pick adds onto the same column with +=, which can leave fewer than
            // four non-zero weights.
            for (unsigned int n = 0; n < NON_ZERO_PER_VERTEX; ++n) {
                const unsigned int k = pick(random);
                const float w = n + 1 == NON_ZERO_PER_VERTEX ? left : left * share(random) * 0.5f;
                row[k] += w;
                left -= w;
            }
            // The copy is taken from the finished row, so the plain columns match the layer
            // exactly, repeated picks included.
            for (unsigned int k = 0; k < INFLUENCES; ++k)
                plain.columns[k][v] = row[k];
        }
        // This runs inside the constructor's FlushUpdates scope.
        layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
        layers.push_back(std::move(plain));
    }
};

// Built once, on the first call, and shared by both benchmarks. Building the rig is never timed.
Rig& rig() {
    static Rig instance;
    return instance;
}

// Writes the keys in a fixed order. The export is compared byte for byte with this output, so the
// order and the values must match what the manager writes.
template <typename Writer>
void writePlainLayer(Writer& writer, const PlainLayer& layer) {
    writer.StartObject();
    writer.Key("id");
    writer.Int(layer.id);
    writer.Key("name");
    writer.String(layer.name.c_str(), static_cast<rapidjson::SizeType>(layer.name.size()));
    writer.Key("enabled");
    writer.Bool(true);
    writer.Key("opacity");
    writer.Double(1.0);
    writer.Key("index");
    writer.Int(layer.id - 1);
    writer.Key("paintTarget");
    writer.Null();
    writer.Key("parentId");
    writer.Null();
    writer.Key("children");
    writer.StartArray();
    writer.EndArray();
    writer.Key("effects");
    writer.StartObject();
    writer.Key("mirrorMask");
    writer.Bool(false);
    writer.Key("mirrorWeights");
    writer.Bool(false);
    writer.Key("mirrorDq");
    writer.Bool(false);
    writer.EndObject();
    writer.Key("influences");
    writer.StartObject();
    // Keys are the column numbers as strings, "0" to "19". Each key holds VERTEX_COUNT doubles.
    for (unsigned int k = 0; k < layer.columns.size(); ++k) {
        writer.Key(std::to_string(k).c_str());
        writer.StartArray();
        for (const float w : layer.columns[k])
            writer.Double(static_cast<double>(w));
        writer.EndArray();
    }
    writer.EndObject();
    writer.EndObject();
}

// The whole document with the plain writer, the mesh through the compact base, as the file.
void writePlain(const Rig& data, rapidjson::StringBuffer& buffer) {
    using Pretty = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    Pretty writer(buffer);
    // Arrays are kept on a single line instead of one element per line.
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    writer.StartObject();
    writer.Key("mesh");
    // PrettyWriter's methods hide Writer's rather than override them, so calls made through Base
    // write the mesh object without PrettyWriter's newlines and indents.
    Pretty::Base& compact = writer;
    compact.StartObject();
    compact.Key("triangles");
    compact.StartArray();
    for (const int v : data.triangles)
        compact.Uint(static_cast<unsigned int>(v));
    compact.EndArray();
    compact.Key("vertPositions");
    compact.StartArray();
    for (const double c : data.positions)
        compact.Double(c);
    compact.EndArray();
    compact.EndObject();
    writer.Key("influences");
    writer.StartArray();
    writer.EndArray();
    writer.Key("layers");
    writer.StartArray();
    for (const PlainLayer& layer : data.layers)
        writePlainLayer(writer, layer);
    writer.EndArray();
    writer.EndObject();
}

void writePlainFile(const Rig& data, const std::string& path) {
    rapidjson::StringBuffer buffer;
    writePlain(data, buffer);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(buffer.GetString(), 1, buffer.GetSize(), file);
    std::fclose(file);
}

// Reads the whole file as bytes into one string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_ExportJsonFile(benchmark::State& state) {
    Rig& data = rig();
    const std::string ours = scratchPath("export.json");
    const std::string plain = scratchPath("plain.json");
    // The first export runs outside the timing. It also makes the file that is compared with the
    // plain writer's. On a mismatch the benchmark is skipped, because the bound would then measure
    // a different document.
    if (!ImportExport::exportToJsonFile(data.manager, ours)) {
        state.SkipWithError("export failed");
        return;
    }
    writePlainFile(data, plain);
    const std::string text = readFile(ours);
    if (text != readFile(plain)) {
        state.SkipWithError("the export and the plain writer disagree on the document");
        return;
    }
    double ourSeconds = 0.0;
    double boundSeconds = 0.0;
    // Each iteration times our export, then the bound, one after the other. Only our time becomes
    // the iteration time. The ratio divides the bound total by our total over all iterations.
    for (auto _ : state) {
        double start = now();
        ImportExport::exportToJsonFile(data.manager, ours);
        const double ourTime = now() - start;
        start = now();
        writePlainFile(data, plain);
        boundSeconds += now() - start;
        ourSeconds += ourTime;
        state.SetIterationTime(ourTime);
    }
    std::remove(ours.c_str());
    std::remove(plain.c_str());
    const double exportRatio = boundSeconds / ourSeconds;
    bench::record("export: plain RapidJSON writer time / our time (target >= 0.5)", exportRatio);
    // Size of the exported text in millions of bytes.
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["bound_ms"] = boundSeconds / state.iterations() * 1e3;
    state.counters["ratio"] = exportRatio;
}

void BM_ImportJsonFile(benchmark::State& state) {
    // rig() must run first, because the Rig constructor creates the reference mesh holder instance
    // dereferenced below.
    Rig& data = rig();
    const std::string path = scratchPath("import.json");
    writePlainFile(data, path);
    const std::string text = readFile(path);
    ReferenceMeshHolder& holder = *ReferenceMeshHolder::instance;
    // The plain document has an empty influences array, so a good import returns exactly this
    // string. The manager must then hold LAYERS + 1 = 4 layers.
    if (ImportExport::importJsonFileToReferenceMesh(holder, path) != "{\"influences\":[]}" ||
        holder.getManager() == nullptr || holder.getManager()->getLayers().size() != LAYERS + 1) {
        state.SkipWithError("the import failed");
        return;
    }
    double ourSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = now();
        const MString result = ImportExport::importJsonFileToReferenceMesh(holder, path);
        // Keeps the result alive before the clock stops.
        benchmark::DoNotOptimize(result.asChar());
        const double ourTime = now() - start;
        start = now();
        {
            rapidjson::Document document;
            // Parses text already in memory, so the bound includes no file reading. The braces put
            // the document's destruction inside the bound time.
            document.Parse(text.c_str());
            benchmark::DoNotOptimize(document.IsObject());
        }
        boundSeconds += now() - start;
        ourSeconds += ourTime;
        state.SetIterationTime(ourTime);
    }
    std::remove(path.c_str());
    const double importRatio = boundSeconds / ourSeconds;
    bench::record("import: RapidJSON Document::Parse time / our time (target >= 0.5)", importRatio);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["bound_ms"] = boundSeconds / state.iterations() * 1e3;
    state.counters["ratio"] = importRatio;
}

// Fixed at five iterations. Each iteration writes or parses the full document.
BENCHMARK(BM_ExportJsonFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportJsonFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv,
                                  "JSON layer files (100,000 vertices x 20 influences x 3 layers)");
}
