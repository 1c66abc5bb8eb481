/*
 * Carries a skin layer manager's layers as a data value that scenes read and write. Reading,
 * binary or ASCII, checks the version and keeps the stored bytes pending; they reach the layers
 * only once setValue binds a manager, when loadRawData decompresses them with Snappy if the
 * version says so, decodes them, and loads them into the manager. Bytes that fail to load move
 * into the manager's retained data instead of being lost. Writing first applies anything pending,
 * then either writes kept bytes back unchanged with their own version or serialises and compresses
 * the manager at the current version.
 */
#include "core/SkinLayerData.h"

#include "core/BinaryStreamReader.h"
#include "core/BinaryStreamWriter.h"
#include "core/LayerDataPayload.h"
#include "core/PayloadSource.h"
#include "core/SkinLayerManager.h"
#include "core/StoredDataError.h"
#include "core/assertions.h"
#include "core/base64.h"
#include "core/statusChecks.h"

#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <snappy.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>

const MTypeId SkinLayerData::id(0x115A85);

namespace {

const char* const MESSAGE_TOO_OLD = "format too old";
const char* const MESSAGE_TOO_NEW =
    "failed reading skin layer data: newer Vardel plugin version required";
// Prefix only; the callers append the specific cause after it.
const char* const MESSAGE_DAMAGED = "failed reading skin layer data: ";
const char* const MESSAGE_NO_MEMORY = "failed reading skin layer data: not enough memory to load "
                                      "the layers; they are kept unchanged in the scene";

// One Snappy element of at most 3 bytes copies at most 64 bytes, so no valid block expands
// more than 22 times; a larger claim is damage, refused before allocating for it.
constexpr std::uint64_t MAX_SNAPPY_EXPANSION = 22;

// Raw bytes are read in steps of this size, so a length that promises more than the stream
// holds costs no more memory than the stream has.
constexpr std::size_t READ_STEP = std::size_t(16) << 20;

// Reads length bytes in one go when the stream vouches for them (a memory or file stream
// knows what it holds), so the payload is allocated and copied once.
bool readAvailable(std::istream& in, unsigned int length, SimpleBuffer<char>& out) {
    // Allocates the full length at once, which is only reached after in_avail reported at least
    // that many bytes.
    SimpleBuffer<char> bytes(length);
    in.read(bytes.get(), static_cast<std::streamsize>(length));
    // A short read returns false and leaves out untouched.
    if (static_cast<std::size_t>(in.gcount()) != length)
        return false;
    out = std::move(bytes);
    return true;
}

// For streams that cannot say how much they hold: grows step by step, so a damaged length
// costs no more memory than the stream really has.
bool readInSteps(std::istream& in, unsigned int length, SimpleBuffer<char>& out) {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t done = 0;
    while (done < length) {
        const std::size_t step = std::min<std::size_t>(READ_STEP, length - done);
        // Capacity at least doubles, capped at length; for 40 MiB with 16 MiB steps it grows 16,
        // 32, then 40 MiB, copying what was already read each time.
        if (done + step > capacity) {
            const std::size_t grown =
                std::min<std::size_t>(length, std::max(done + step, capacity * 2));
            std::unique_ptr<char[]> larger(new char[grown]);
            if (done > 0)
                std::memcpy(larger.get(), bytes.get(), done);
            bytes = std::move(larger);
            capacity = grown;
        }
        in.read(bytes.get() + done, static_cast<std::streamsize>(step));
        // On a short read the partly filled buffer is freed with the unique_ptr and out is left as
        // it was.
        if (static_cast<std::size_t>(in.gcount()) != step)
            return false;
        done += step;
    }
    out.set(bytes.get(), done);
    return true;
}

bool readExactly(std::istream& in, unsigned int length, SimpleBuffer<char>& out) {
    if (length == 0) {
        out.release();
        return true;
    }
    // in_avail can report fewer bytes than the stream holds, or -1 when it cannot tell; either
    // case falls through to the stepped read.
    const std::streamsize available = in.rdbuf() != nullptr ? in.rdbuf()->in_avail() : 0;
    if (available >= static_cast<std::streamsize>(length))
        return readAvailable(in, length, out);
    return readInSteps(in, length, out);
}

// Hands Snappy's output to the host's stream as it is produced, fragment by fragment.
class StreamSink : public snappy::Sink {
public:
    explicit StreamSink(std::ostream& out) : out(out) {}
    void Append(const char* bytes, std::size_t count) override {
        // Write failures are not reported here; callers test the stream state after compressing.
        out.write(bytes, static_cast<std::streamsize>(count));
    }

private:
    std::ostream& out;
};

} // namespace

void* SkinLayerData::creator() {
    return new SkinLayerData();
}

// ---- binding and loading

void SkinLayerData::setValue(SkinLayerManager* newManager) {
    // Binding to nullptr leaves any pending bytes pending, since loadRawData returns early without
    // a manager.
    manager = newManager;
    loadRawData();
}

void SkinLayerData::loadRawData() {
    if (!rawDataPending || manager == nullptr)
        return;
    // Cleared before the attempt, so a failure is not retried on each later call; the bytes
    // survive through retainRawData.
    rawDataPending = false;
    bool applied = false;
    try {
        applied = applyRawData();
    } catch (const StoredDataError& error) {
        MGlobal::displayError(MString(MESSAGE_DAMAGED) + error.what());
    } catch (const std::bad_alloc&) {
        MGlobal::displayError(MESSAGE_NO_MEMORY);
    }
    // Covers success, a false return, a StoredDataError and a bad_alloc alike: anything not
    // applied is retained, so saving the scene still writes the original bytes.
    if (applied)
        rawData.release();
    else
        retainRawData();
}

bool SkinLayerData::applyRawData() {
    const char* bytes = rawData.get();
    std::size_t size = rawData.size;
    SimpleBuffer<char> uncompressed;
    // Only versions marked compressed pass through Snappy; others are decoded straight from the
    // raw bytes.
    if (DataVersions::isCompressed(dataVersion)) {
        std::size_t length = 0;
        if (!snappy::GetUncompressedLength(bytes, size, &length) ||
            length > size * MAX_SNAPPY_EXPANSION + 64) {
            MGlobal::displayError("failed to uncompress skin data (1)");
            return false;
        }
        uncompressed.resize(length);
        if (!snappy::RawUncompress(bytes, size, uncompressed.get())) {
            MGlobal::displayError("failed to uncompress skin data (2)");
            return false;
        }
        bytes = uncompressed.get();
        size = length;
    }
    return loadManager(*manager, bytes, size, dataVersion);
}

void SkinLayerData::retainRawData() {
    // The manager keeps these bytes with their version, and bytesToWriteBack hands them out again
    // while the manager has no layers.
    manager->getRetainedData().keep(std::move(rawData), dataVersion);
}

bool SkinLayerData::loadManager(SkinLayerManager& manager, const char* bytes, std::size_t size,
                                std::int32_t version) {
    BinaryStreamReader reader(bytes, size, static_cast<DataVersion>(version));
    StoredLayerTree tree = LayerDataPayload::decode(reader);
    const unsigned int meshVertCount = manager.getMeshVertCount();
    // A count of 0 means the manager has no mesh to compare with yet; a mismatch returns false, so
    // the stored bytes are retained unchanged.
    if (meshVertCount != 0 && meshVertCount != tree.meshVertCount) {
        MString message;
        message.format("the stored skin layers were made for a mesh of ^1s vertices, but the "
                       "mesh has ^2s vertices; they are not applied and are kept unchanged in "
                       "the scene",
                       MString() + tree.meshVertCount, MString() + meshVertCount);
        MGlobal::displayWarning(message);
        return false;
    }
    // With no mesh to check against, a large stored count must be backed by the stored weights,
    // otherwise it is treated as damage and the bytes are retained.
    if (meshVertCount == 0 && tree.meshVertCount > LayerDataPayload::MAX_UNCONFIRMED_VERT_COUNT &&
        !LayerDataPayload::isVertexCountConfirmed(tree))
        throw StoredDataError("the vertex count " + std::to_string(tree.meshVertCount) +
                              " is not confirmed by any stored weights");
    // Stored data that loads replaces what an earlier refusal kept.
    manager.getRetainedData().clear();
    LayerDataPayload::apply(tree, manager);
    // Warnings gathered while decoding are shown only after the tree has been applied.
    for (const std::string& warning : tree.warnings)
        MGlobal::displayWarning(warning.c_str());
    return true;
}

void SkinLayerData::saveManager(SkinLayerManager& manager, BinaryStreamWriter& writer) {
    LayerDataPayload::saveManager(manager, writer);
}

// ---- reading

MStatus SkinLayerData::checkVersion(std::int32_t version) const {
    // Accepts versions from DATA_VERSION_OLDEST_READABLE to DATA_VERSION_CURRENT inclusive;
    // readers call this before keeping any bytes.
    if (version < DATA_VERSION_OLDEST_READABLE) {
        MGlobal::displayError(MESSAGE_TOO_OLD);
        return MS::kFailure;
    }
    if (version > DATA_VERSION_CURRENT) {
        MGlobal::displayError(MESSAGE_TOO_NEW);
        return MS::kFailure;
    }
    return MS::kSuccess;
}

void SkinLayerData::acceptRawData(std::int32_t version, SimpleBuffer<char>&& bytes) {
    dataVersion = version;
    rawData = std::move(bytes);
    // An empty payload is not marked pending, so nothing is applied or written back from it.
    rawDataPending = rawData.size != 0;
}

MStatus SkinLayerData::readBinary(std::istream& in, unsigned int length) {
    // An empty segment succeeds and leaves the value as it was.
    if (length == 0)
        return MS::kSuccess;
    std::int32_t version = 0;
    // Fewer bytes than the version field, or a short read of it, count as damage.
    if (length < sizeof(version) || !in.read(reinterpret_cast<char*>(&version), sizeof(version))) {
        MGlobal::displayError(MString(MESSAGE_DAMAGED) + "the data ends early");
        return MS::kFailure;
    }
    // The version's bytes are subtracted, so the segment reader asks for exactly what remains.
    return readBinaryDataSegment(version, in, length - sizeof(version));
}

MStatus SkinLayerData::readBinaryDataSegment(std::int32_t version, std::istream& in,
                                             unsigned int length) {
    const MStatus status = checkVersion(version);
    if (!status)
        return status;
    SimpleBuffer<char> bytes;
    if (!readExactly(in, length, bytes)) {
        MGlobal::displayError(MString(MESSAGE_DAMAGED) + "the data ends early");
        return MS::kFailure;
    }
    acceptRawData(version, std::move(bytes));
    return MS::kSuccess;
}

MStatus SkinLayerData::readASCII(const MArgList& args, unsigned int& lastElement) {
    try {
        unsigned int index = lastElement;
        MStatus status;
        // The ASCII layout is version, byte count, then the chunk list, the same order writeASCII
        // produces.
        const int version = args.asInt(index, &status);
        CHECK_STATUS("error reading input file", status);
        ++index;
        std::vector<char> bytes;
        decodeChunks(args, index, bytes);
        // Checked after decoding, so a bad chunk list is reported before a bad version, and
        // lastElement moves only when every step succeeds.
        status = checkVersion(version);
        if (!status)
            return status;
        SimpleBuffer<char> raw;
        raw.set(bytes.data(), bytes.size());
        acceptRawData(version, std::move(raw));
        lastElement = index;
        return MS::kSuccess;
    } catch (const StatusException& error) {
        MGlobal::displayError(error.getMessage());
        return error.getStatus();
    }
}

void SkinLayerData::decodeChunks(const MArgList& args, unsigned int& index,
                                 std::vector<char>& out) {
    MStatus status;
    const int expectedSize = args.asInt(index, &status);
    CHECK_STATUS("error reading input file", status);
    // The size sits at index and the chunk list starts just after it.
    unsigned int listIndex = index + 1;
    const MStringArray chunks = args.asStringArray(listIndex, &status);
    CHECK_STATUS("error reading input file", status);
    decodeChunks(expectedSize, chunks, out);
    // asStringArray moved past the list; the list is the last argument used.
    index = listIndex - 1;
}

void SkinLayerData::decodeChunks(int expectedSize, const MStringArray& chunks,
                                 std::vector<char>& out) {
    out.clear();
    // Sized from the text actually there, never from the count it claims.
    std::size_t textLength = 0;
    for (unsigned int i = 0; i < chunks.length(); ++i)
        textLength += chunks[i].length();
    // Every 4 characters of base64 decode to at most 3 bytes; 10 characters reserve 10 / 4 * 3 + 3
    // = 9 bytes.
    out.reserve(textLength / 4 * 3 + 3);
    for (unsigned int i = 0; i < chunks.length(); ++i)
        Base64::decodeAppend(chunks[i].asChar(), chunks[i].length(), out);
    // The stored count must equal the decoded size exactly; a negative count is refused as well.
    if (expectedSize < 0 || out.size() != static_cast<std::size_t>(expectedSize))
        throwStatusException("Error decoding binary data", MS::kInvalidParameter);
}

// ---- writing

SkinLayerData::WriteBack SkinLayerData::bytesToWriteBack() {
    // Pending bytes are applied first, so a bound manager's retained data, not the stale pending
    // state, decides what is written.
    loadRawData();
    WriteBack result;
    if (manager == nullptr) {
        // A value read from a scene and never given to a node is written as it was read.
        if (rawDataPending) {
            result.active = true;
            result.data = rawData.get();
            result.size = rawData.size;
            result.version = dataVersion;
        }
        return result;
    }
    const RetainedLayerData& retained = manager->getRetainedData();
    // Layers the user built since the refusal are what is saved; an empty tree replaces
    // nothing.
    if (!retained.held || manager->hasLayers())
        return result;
    // Refused bytes go back out with their own version, so a later load decodes them as it first
    // tried to.
    result.active = true;
    result.data = retained.bytes.get();
    result.size = retained.bytes.size;
    result.version = retained.version;
    return result;
}

std::size_t SkinLayerData::compressManager(SimpleBuffer<char>& out) {
    BinaryStreamWriter writer;
    saveManager(*manager, writer);
    // Left uninitialised: Snappy writes only the bytes it needs and the rest is never read.
    out.resize(snappy::MaxCompressedLength(writer.size()));
    std::size_t compressedLength = 0;
    // Returns the real compressed length, which is smaller than the buffer; writeASCII encodes
    // only that many bytes.
    snappy::RawCompress(writer.data(), writer.size(), out.get(), &compressedLength);
    return compressedLength;
}

void SkinLayerData::compressManagerInto(std::ostream& out) {
    BinaryStreamWriter writer(BinaryStreamWriter::DEFER_BLOCKS);
    saveManager(*manager, writer);
    PayloadSource source(writer);
    StreamSink sink(out);
    // Compresses straight into the stream, so no complete compressed copy is held in memory.
    snappy::Compress(&source, &sink);
}

MStatus SkinLayerData::writeBinary(std::ostream& out) {
    const WriteBack writeBack = bytesToWriteBack();
    // The version header has to match the bytes that follow: kept bytes carry their own version,
    // fresh ones DATA_VERSION_CURRENT.
    const std::int32_t version = writeBack.active ? writeBack.version : DATA_VERSION_CURRENT;
    out.write(reinterpret_cast<const char*>(&version), sizeof(version));
    return writeBinaryDataSegment(out);
}

MStatus SkinLayerData::writeBinaryDataSegment(std::ostream& out) {
    // Calling bytesToWriteBack again gives the same answer as in writeBinary, because pending
    // bytes were already applied or are still held unbound.
    const WriteBack writeBack = bytesToWriteBack();
    if (writeBack.active) {
        out.write(writeBack.data, static_cast<std::streamsize>(writeBack.size));
        return out ? MS::kSuccess : MS::kFailure;
    }
    VRDL2_ASSERT(manager != nullptr);
    compressManagerInto(out);
    return out ? MS::kSuccess : MS::kFailure;
}

MStatus SkinLayerData::writeASCII(std::ostream& out) {
    const WriteBack writeBack = bytesToWriteBack();
    if (writeBack.active) {
        out << writeBack.version << ' ';
        encodeInChunks(writeBack.data, writeBack.size, out, CHUNK_SIZE);
        return out ? MS::kSuccess : MS::kFailure;
    }
    VRDL2_ASSERT(manager != nullptr);
    out << DATA_VERSION_CURRENT << ' ';
    SimpleBuffer<char> compressed;
    const std::size_t length = compressManager(compressed);
    encodeInChunks(compressed.get(), length, out, CHUNK_SIZE);
    return out ? MS::kSuccess : MS::kFailure;
}

void SkinLayerData::encodeInChunks(const char* input, std::size_t size, std::ostream& out,
                                   std::size_t chunkSize) {
    VRDL2_ASSERT(chunkSize > 0);
    // Writes the raw byte count, then quoted base64 chunks separated by commas; a size of 0 gives
    // "0 {}", and decodeChunks later checks the decoded size against this count.
    out << size << " {";
    if (size == 0) {
        out << '}';
        return;
    }
    for (std::size_t start = 0; start < size; start += chunkSize) {
        const std::size_t count = std::min(chunkSize, size - start);
        out << "\n\"" << Base64::encode(input + start, count) << '"';
        out << (start + count < size ? ',' : '}');
    }
}

// ---- copies

void SkinLayerData::copy(const MPxData& other) {
    const auto& source = static_cast<const SkinLayerData&>(other);
    // Only bytes still pending are copied; bytes already applied or retained belong to the
    // manager, and the copy shares that same manager pointer.
    if (source.rawDataPending)
        rawData.set(source.rawData);
    else
        rawData.release();
    rawDataPending = source.rawDataPending;
    dataVersion = source.dataVersion;
    manager = source.manager;
}
