#pragma once

// The geometries a skin cluster has handed out as its output, kept so that the next output
// can be the previous one with only the vertices whose weight rows changed deformed again.
//
// A buffer is changed in place only while nothing but this keeper holds it: whoever took an
// output (a downstream node's stored input, a value set aside by a disconnection, a script's
// copy) keeps seeing exactly what it took. While the output a downstream node still holds is
// the newest, the one before it is usually free again, so outputs alternate between two
// buffers and each evaluation costs the rows changed since that buffer's time (the changes of
// the last two evaluations). When no free buffer of the current inputs is at hand, the newest
// one is copied and patched; when the inputs other than the weights changed, or more than a
// quarter of the vertices did, the whole mesh is deformed.

#include "SkinDeformation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host_detail {

class MeshGeometry;
class SkinWeightStorage;

enum class SkinEvaluation {
    kNone,
    kFull,      // every vertex deformed
    kRows,      // a kept buffer brought up to date row by row
    kCopy,      // the newest buffer copied, then brought up to date row by row
    kUnchanged, // the newest buffer handed out again
};

class SkinOutputBuffers {
public:
    // The deformation of inputs.geometry by the weights as they are now.
    std::shared_ptr<MeshGeometry> deform(SkinDeformInputs inputs, SkinWeightStorage& weights);

    SkinEvaluation lastEvaluation() const { return last; }

    static constexpr std::size_t kMaxBuffers = 3;

private:
    struct Buffer {
        std::shared_ptr<MeshGeometry> geometry;
        // The weight changes it includes: those before this serial number.
        std::uint64_t serial = 0;
        // The inputs it was deformed with (current while equal to generation).
        std::uint64_t inputs = 0;
        // When it was last handed out, for choosing the one to let go.
        std::uint64_t handedOut = 0;
    };

    bool current(const Buffer& buffer) const { return buffer.inputs == generation; }
    Buffer* freeBufferOfCurrentInputs(const SkinWeightStorage& weights, std::size_t limit);
    Buffer* newestOfCurrentInputs(const SkinWeightStorage& weights, std::size_t limit);
    Buffer& bufferToOverwrite();
    void patch(Buffer& buffer, const SkinWeightStorage& weights);
    void forgetOldChanges(SkinWeightStorage& weights) const;

    SkinDeformInputs inputs;
    bool haveInputs = false;
    std::uint64_t generation = 0;
    std::uint64_t handOuts = 0;
    std::vector<Buffer> buffers;
    SkinEvaluation last = SkinEvaluation::kNone;
};

} // namespace host_detail
