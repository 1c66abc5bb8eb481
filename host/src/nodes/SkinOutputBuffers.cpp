/*
 * Keeps output geometries between evaluations. deform starts a new generation when the inputs
 * other than the weights differ, takes the change log's reader time, and then chooses in order:
 * the newest current buffer if it already holds every change, a free current buffer patched with
 * the fewest changed rows, a copy of the newest current buffer patched afterwards, or a buffer
 * fully deformed. The chosen buffer is stamped with the serial, generation and a hand-out count.
 * Afterwards the log drops entries older than any current buffer still needs.
 */
#include "SkinOutputBuffers.h"

#include "../mesh/MeshGeometry.h"
#include "SkinWeightStorage.h"

#include <algorithm>
#include <cstring>

namespace host_detail {

namespace {

// The vector holds one reference, so a count above 1 means an output taker, or a local copy in
// deform, still holds the geometry.
bool heldElsewhere(const std::shared_ptr<MeshGeometry>& geometry) {
    return geometry.use_count() > 1;
}

// Rows changed since the buffer's time, when known and few enough to patch.
bool patchableRows(const SkinWeightStorage& weights, std::uint64_t serial, std::size_t limit,
                   RowChangeLog::Rows& rows) {
    // Rejects both unknown changes, after everything changed, and sets larger than limit, so
    // patching never costs more than a quarter of the vertices.
    return weights.changes().since(serial, rows) && rows.size <= limit;
}

} // namespace

SkinOutputBuffers::Buffer*
SkinOutputBuffers::freeBufferOfCurrentInputs(const SkinWeightStorage& weights, std::size_t limit) {
    // On equal row counts the buffer found first is kept.
    Buffer* best = nullptr;
    std::size_t bestRows = 0;
    for (Buffer& buffer : buffers) {
        RowChangeLog::Rows rows;
        if (!current(buffer) || heldElsewhere(buffer.geometry) ||
            !patchableRows(weights, buffer.serial, limit, rows))
            continue;
        if (best == nullptr || rows.size < bestRows) {
            best = &buffer;
            bestRows = rows.size;
        }
    }
    return best;
}

// A buffer whose changes are unknown or too many is not counted as newest, even if its serial is
// highest.
SkinOutputBuffers::Buffer*
SkinOutputBuffers::newestOfCurrentInputs(const SkinWeightStorage& weights, std::size_t limit) {
    Buffer* newest = nullptr;
    for (Buffer& buffer : buffers) {
        RowChangeLog::Rows rows;
        if (current(buffer) && patchableRows(weights, buffer.serial, limit, rows) &&
            (newest == nullptr || buffer.serial > newest->serial))
            newest = &buffer;
    }
    return newest;
}

// A free buffer over the input's topology to write a whole new result into, or a new one.
SkinOutputBuffers::Buffer& SkinOutputBuffers::bufferToOverwrite() {
    const MeshGeometry& source = *inputs.geometry;
    for (Buffer& buffer : buffers) {
        const MeshGeometry& g = *buffer.geometry;
        if (!heldElsewhere(buffer.geometry) && g.sharedTopology() == source.sharedTopology() &&
            g.sharedUVs() == source.sharedUVs() && g.vertexCount() == source.vertexCount())
            return buffer;
    }
    // Free buffers of other shapes are of no use any more; past the bound, the buffer handed
    // out longest ago goes (whoever holds it keeps it).
    buffers.erase(std::remove_if(buffers.begin(), buffers.end(),
                                 [](const Buffer& b) { return !heldElsewhere(b.geometry); }),
                  buffers.end());
    // Buffers held elsewhere are the only ones left here; with kMaxBuffers 3, two or more held
    // buffers get the oldest hand-out dropped until there is room for the new one, so the vector
    // never goes over 3.
    while (buffers.size() >= kMaxBuffers) {
        buffers.erase(
            std::min_element(buffers.begin(), buffers.end(), [](const Buffer& a, const Buffer& b) {
                return a.handedOut < b.handedOut;
            }));
    }
    // Serial and inputs start at 0 and points at zero, and the caller fills the points and stamps
    // the buffer.
    Buffer made;
    made.geometry = std::make_shared<MeshGeometry>(std::vector<double>(source.points().size()),
                                                   source.sharedTopology(), source.sharedUVs());
    buffers.push_back(std::move(made));
    return buffers.back();
}

// The result of since is not checked because callers use only buffers that passed patchableRows at
// the same serial.
void SkinOutputBuffers::patch(Buffer& buffer, const SkinWeightStorage& weights) {
    RowChangeLog::Rows rows;
    weights.changes().since(buffer.serial, rows);
    deformVertices(weights, inputs, rows.data, rows.size, buffer.geometry->patchablePoints());
    buffer.geometry->pointsPatched(rows.data, rows.size);
}

// When no buffer is current, oldest stays at now and the whole log before it can go.
void SkinOutputBuffers::forgetOldChanges(SkinWeightStorage& weights) const {
    std::uint64_t oldest = weights.changes().now();
    for (const Buffer& buffer : buffers) {
        if (current(buffer))
            oldest = std::min(oldest, buffer.serial);
    }
    weights.changes().forgetBefore(oldest);
}

std::shared_ptr<MeshGeometry> SkinOutputBuffers::deform(SkinDeformInputs next,
                                                        SkinWeightStorage& weights) {
    if (!haveInputs || !next.sameAs(inputs)) {
        inputs = std::move(next);
        haveInputs = true;
        ++generation;
    }
    // Example: 1000 vertices give limit 250, so 251 changed rows force the copy path to be skipped
    // and the whole mesh is deformed.
    const std::size_t limit = inputs.geometry->vertexCount() / 4;
    const std::uint64_t now = weights.changes().readerTime();
    Buffer* result = nullptr;
    Buffer* newest = newestOfCurrentInputs(weights, limit);
    // serial == now means no row was noted since this buffer was made, so it is handed out again
    // as it is.
    if (newest != nullptr && newest->serial == now) {
        result = newest;
        last = SkinEvaluation::kUnchanged;
    } else if (Buffer* free = freeBufferOfCurrentInputs(weights, limit)) {
        patch(*free, weights);
        result = free;
        last = SkinEvaluation::kRows;
    } else {
        // newest (when there is one) is held elsewhere, so it is not the buffer overwritten.
        const bool copy = newest != nullptr;
        const std::uint64_t newestSerial = copy ? newest->serial : 0;
        const std::shared_ptr<MeshGeometry> from = copy ? newest->geometry : nullptr;
        result = &bufferToOverwrite();
        if (copy) {
            std::memcpy(result->geometry->mutablePoints(), from->points().data(),
                        from->points().size() * sizeof(double));
            // Taking newest's serial makes patch apply only the rows noted since newest was made.
            result->serial = newestSerial;
            patch(*result, weights);
            last = SkinEvaluation::kCopy;
        } else {
            deformAllVertices(weights, inputs, result->geometry->mutablePoints());
            last = SkinEvaluation::kFull;
        }
    }
    result->serial = now;
    result->inputs = generation;
    result->handedOut = ++handOuts;
    // The copy returned raises the use count, so the buffer counts as held elsewhere and is not
    // changed while the caller keeps it.
    std::shared_ptr<MeshGeometry> geometry = result->geometry;
    forgetOldChanges(weights);
    return geometry;
}

} // namespace host_detail
