#pragma once

// Which influence's weights land on which influence when weights move between skin clusters or
// between the halves of one: an ordered list of (source, destination) logical influence pairs.
// Duplicates and many-to-one pairs are allowed (contributions add up); an influence absent from
// the list contributes nothing, so a centre influence maps to itself.

#include <cstddef>
#include <vector>

namespace Transfer {

class InfluencesMapping {
public:
    struct Pair {
        unsigned int source;
        unsigned int destination;

        bool operator==(const Pair& other) const {
            return source == other.source && destination == other.destination;
        }
    };

    void add(unsigned int source, unsigned int destination) {
        pairs.push_back(Pair{source, destination});
    }
    void clear() { pairs.clear(); }
    std::size_t size() const { return pairs.size(); }
    // An empty mapping means that none is configured.
    bool isInitialized() const { return !pairs.empty(); }
    void copyFrom(const InfluencesMapping& other) { pairs = other.pairs; }

    template <typename F>
    void forEach(F&& f) const {
        for (const Pair& pair : pairs)
            f(pair.source, pair.destination);
    }

    const std::vector<Pair>& getPairs() const { return pairs; }

private:
    std::vector<Pair> pairs;
};

} // namespace Transfer
