/*
 * Gathers an assimp mesh's per-bone vertex weights into per-vertex lists. influences and weights
 * are flat arrays, and the entries of vertex v lie between offsets[v] and offsets[v+1]. One pass
 * counts the nonzero weights per vertex, and a prefix sum turns the counts into start positions. A
 * second pass scatters each weight tagged with influenceOfBone[b]. A last pass sorts each vertex's
 * entries, merges repeated influences and drops entries that sum to zero; influenceOfBone needs an
 * entry for each bone.
 */
#include "CornerWeights.h"

#include <assimp/mesh.h>

#include <algorithm>
#include <utility>

namespace host_interchange {

namespace {

// Sorts one vertex's entries by influence (a handful, so by insertion unless there are many).
void sortEntries(std::uint32_t* influences, float* weights, std::uint32_t count) {
    // Both branches are stable, so equal influences keep bone order and are later summed in that
    // order.
    if (count > 16) {
        std::vector<std::pair<std::uint32_t, float>> entries(count);
        for (std::uint32_t i = 0; i < count; ++i)
            entries[i] = {influences[i], weights[i]};
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::uint32_t i = 0; i < count; ++i) {
            influences[i] = entries[i].first;
            weights[i] = entries[i].second;
        }
        return;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint32_t influence = influences[i];
        const float weight = weights[i];
        std::uint32_t j = i;
        for (; j > 0 && influences[j - 1] > influence; --j) {
            influences[j] = influences[j - 1];
            weights[j] = weights[j - 1];
        }
        influences[j] = influence;
        weights[j] = weight;
    }
}

} // namespace

CornerWeights gatherCornerWeights(const aiMesh& mesh,
                                  const std::vector<std::uint32_t>& influenceOfBone) {
    CornerWeights out;
    const unsigned int vertexCount = mesh.mNumVertices;
    out.offsets.assign(vertexCount + 1, 0);
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
            if (bone.mWeights[w].mWeight != 0)
                ++out.offsets[bone.mWeights[w].mVertexId + 1];
        }
    }
    // For example, counts 2, 0 and 1 for three vertices give offsets [0,2,0,1], which become
    // [0,2,2,3].
    for (unsigned int v = 0; v < vertexCount; ++v)
        out.offsets[v + 1] += out.offsets[v];
    out.influences.resize(out.offsets[vertexCount]);
    out.weights.resize(out.offsets[vertexCount]);
    // The next free slot of each vertex, starting at that vertex's start position.
    std::vector<std::uint32_t> fill(out.offsets.begin(), out.offsets.end() - 1);
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& weight = bone.mWeights[w];
            if (weight.mWeight == 0)
                continue;
            const std::uint32_t at = fill[weight.mVertexId]++;
            out.influences[at] = influenceOfBone[b];
            out.weights[at] = weight.mWeight;
        }
    }
    // Sort, add up repeated influences and drop what sums to zero, compacting in place: the
    // write position never passes the read position.
    std::uint32_t write = 0, begin = 0;
    for (unsigned int v = 0; v < vertexCount; ++v) {
        // end is read before offsets[v+1] is overwritten below, and begin carries the old boundary
        // to the next vertex.
        const std::uint32_t end = out.offsets[v + 1];
        sortEntries(out.influences.data() + begin, out.weights.data() + begin, end - begin);
        const std::uint32_t vertexStart = write;
        for (std::uint32_t e = begin; e < end; ++e) {
            // For example, sorted entries (1,0.5), (4,0.3), (4,0.2) merge to (1,0.5), (4,0.5).
            if (write > vertexStart && out.influences[write - 1] == out.influences[e]) {
                out.weights[write - 1] += out.weights[e];
                continue;
            }
            out.influences[write] = out.influences[e];
            out.weights[write] = out.weights[e];
            ++write;
        }
        std::uint32_t kept = vertexStart;
        // Zeros are checked only after merging, so (2,0.4) and (2,-0.4) sum to 0 and are dropped.
        for (std::uint32_t e = vertexStart; e < write; ++e) {
            if (out.weights[e] == 0)
                continue;
            out.influences[kept] = out.influences[e];
            out.weights[kept] = out.weights[e];
            ++kept;
        }
        write = kept;
        begin = end;
        // offsets[v] was rewritten in the previous iteration (offsets[0] stays 0), so the offsets
        // now describe the compacted arrays.
        out.offsets[v + 1] = write;
    }
    out.influences.resize(write);
    out.weights.resize(write);
    return out;
}

} // namespace host_interchange
