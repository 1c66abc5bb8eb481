// Element by element access to a node's array values through plugs, as scripts, scene files
// and the plug write path of a skin cluster do it: 1,000,000 float elements of a sparse array
// attribute written in ascending logical order, then read back.
//
// The bound is the least work a sparse array needs: appending (index, value) pairs to two
// flat vectors, and reading them back. The counter bound_ratio is bound time / plug time
// (1 means as fast as the bound, higher is better); a summary is printed at the end. Times
// are the thread's CPU time.

#include <maya/MDGModifier.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr unsigned int ELEMENTS = 1000000;

using bench::threadSeconds;

struct ArrayNode : public MPxNode {
    static MObject values;
    static void* creator() { return new ArrayNode(); }
    static MStatus initialize() {
        MFnNumericAttribute fn;
        values = fn.create("values", "v", MFnNumericData::kFloat, 0.0);
        fn.setArray(true);
        return addAttribute(values);
    }
};
MObject ArrayNode::values;

MObject makeNode() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        MFnPlugin().registerNode("benchArrayNode", MTypeId(0x7e57b001), ArrayNode::creator,
                                 ArrayNode::initialize);
    }
    MDGModifier modifier;
    MObject node = modifier.createNode(MTypeId(0x7e57b001));
    modifier.doIt();
    return node;
}

template <typename Operation, typename Bound>
void measure(benchmark::State& state, const std::string& name, Operation operation, Bound bound) {
    double operationSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = threadSeconds();
        operation();
        const double operationTime = threadSeconds() - start;
        start = threadSeconds();
        bound();
        const double boundTime = threadSeconds() - start;
        state.SetIterationTime(operationTime);
        operationSeconds += operationTime;
        boundSeconds += boundTime;
    }
    const double ratio = operationSeconds > 0.0 ? boundSeconds / operationSeconds : 0.0;
    state.counters["bound_ratio"] = ratio;
    state.counters["ns_per_element"] =
        operationSeconds * 1e9 / (static_cast<double>(state.iterations()) * ELEMENTS);
    bench::record(name, ratio);
}

void BM_PlugWriteElements(benchmark::State& state) {
    std::vector<unsigned int> indices;
    std::vector<float> values;
    measure(
        state, "plug write elements",
        [&] {
            MPlug array(makeNode(), ArrayNode::values);
            for (unsigned int i = 0; i < ELEMENTS; ++i)
                array.elementByLogicalIndex(i).setFloat(static_cast<float>(i));
            benchmark::DoNotOptimize(array);
        },
        [&] {
            indices.clear();
            values.clear();
            indices.shrink_to_fit();
            values.shrink_to_fit();
            for (unsigned int i = 0; i < ELEMENTS; ++i) {
                indices.push_back(i);
                values.push_back(static_cast<float>(i));
            }
            benchmark::DoNotOptimize(values.data());
        });
}

void BM_PlugReadElements(benchmark::State& state) {
    MPlug array(makeNode(), ArrayNode::values);
    std::vector<float> values(ELEMENTS);
    for (unsigned int i = 0; i < ELEMENTS; ++i)
        array.elementByLogicalIndex(i).setFloat(static_cast<float>(i));
    measure(
        state, "plug read elements",
        [&] {
            float sum = 0;
            for (unsigned int i = 0; i < ELEMENTS; ++i)
                sum += array.elementByLogicalIndex(i).asFloat();
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            float sum = 0;
            for (unsigned int i = 0; i < ELEMENTS; ++i)
                sum += values[i];
            benchmark::DoNotOptimize(sum);
        });
}

BENCHMARK(BM_PlugWriteElements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlugReadElements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "summary (bound time / plug time, higher is better)");
}
