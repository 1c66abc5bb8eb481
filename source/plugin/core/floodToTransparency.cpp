#include "core/InfluenceWeightsMap.h"

#include "core/normalization.h"
#include "core/vertexNeighbours.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An ordered set of vertices sized for the whole mesh: a membership flag per vertex gives
// constant-time insert and erase, and the insertion list is sorted once before each walk.
// Large meshes flood in many waves, so a tree-based set would dominate the run time.
class FloodVertexSet {
public:
    explicit FloodVertexSet(unsigned int numVerts) : member(numVerts, 0) {}

    void insert(unsigned int vertex) {
        if (member[vertex] == 0) {
            member[vertex] = 1;
            members.push_back(vertex);
        }
    }

    // The stale list entry is dropped by the next sorted().
    void erase(unsigned int vertex) { member[vertex] = 0; }

    const std::vector<unsigned int>& sorted() {
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [this](unsigned int v) { return member[v] == 0; }),
                      members.end());
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        return members;
    }

    void clear() {
        for (unsigned int v : members)
            member[v] = 0;
        members.clear();
    }

    void swap(FloodVertexSet& other) {
        member.swap(other.member);
        members.swap(other.members);
    }

private:
    std::vector<std::uint8_t> member;
    std::vector<unsigned int> members;
};

} // namespace

void InfluenceWeightsMap::floodToTransparency(VertexNeighbours& neighbourTable) {
    if (vertWeights == nullptr)
        return;

    std::vector<std::uint8_t> done(numVerts, 0);
    FloodVertexSet frontier(numVerts);
    FloodVertexSet next(numVerts);

    // Weighted vertices are the seeds.
    for (unsigned int v = 0; v < numVerts; ++v) {
        if (Normalization::isCloseToZero(vertexWeightSum(v)))
            continue;
        Normalization::normalizeToExactSum(getVertWeights(v), numInfluences, 1.0f);
        done[v] = 1;
        frontier.erase(v);
        for (const auto& neighbour : neighbourTable.getVertexNeighbours(v)) {
            VRDL2_ASSERT(neighbour.first < numVerts);
            if (done[neighbour.first] == 0)
                frontier.insert(neighbour.first);
        }
    }

    // Each wave copies into every frontier vertex the row of its done neighbour with the
    // smallest neighbour weight. A wave's vertices join `done` only after the wave, so within
    // a wave every vertex copies from earlier waves, whatever the visiting order.
    const std::size_t rowBytes = sizeof(float) * numInfluences;
    for (;;) {
        const std::vector<unsigned int>& wave = frontier.sorted();
        if (wave.empty())
            break;
        next.clear();
        for (unsigned int v : wave) {
            const VertexNeighbourWeights& neighbours = neighbourTable.getVertexNeighbours(v);
            auto bestNeighbour = neighbours.end();
            // One pass serves both: done neighbours are candidates, the others join the next
            // wave (done does not change during a wave).
            for (auto it = neighbours.begin(); it != neighbours.end(); ++it) {
                VRDL2_ASSERT(it->first < numVerts);
                if (done[it->first] == 0)
                    next.insert(it->first);
                else if (bestNeighbour == neighbours.end() || it->second < bestNeighbour->second)
                    bestNeighbour = it;
            }
            VRDL2_ASSERT(bestNeighbour != neighbours.end());
            std::memcpy(getVertWeights(v), getVertWeights(bestNeighbour->first), rowBytes);
        }
        for (unsigned int v : wave)
            done[v] = 1;
        frontier.clear();
        frontier.swap(next);
    }
}
