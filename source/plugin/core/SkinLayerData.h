#pragma once

// The host data type that stores a manager's layer tree in scenes: a versioned binary record,
// Snappy-compressed in the current version, written as raw bytes in binary scenes and as
// base64 chunks in text scenes.
//
// Loading is lazy: what a scene holds is kept as raw bytes until the node hands the data its
// manager (setValue), and is decoded then, fully, before anything is applied; data that cannot
// be applied, for whatever reason (damage, another mesh, too little memory), is refused with a
// message and kept in the manager (RetainedLayerData) so that saving writes it back unchanged.
// The data object never owns the manager.

#include "core/DataVersion.h"
#include "core/simpleBuffer.h"

#include <maya/MPxData.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

class BinaryStreamWriter;
class MArgList;
class MStringArray;
class SkinLayerManager;

class SkinLayerData : public MPxData {
public:
    static constexpr const char* typeName = "vrdl2SkinLayerDataStorage";
    static const MTypeId id;
    // Bytes of payload per base64 chunk in text scenes.
    static constexpr std::size_t CHUNK_SIZE = 1024;

    static void* creator();

    SkinLayerData() = default;
    ~SkinLayerData() override = default;

    // Binds the data to a manager and applies pending stored data to it. Refused data is kept
    // in the manager, so that its next save finds it.
    void setValue(SkinLayerManager* manager);
    // Decodes pending raw data into the manager, once; refuses it with a message instead when
    // it is damaged, does not fit the manager's mesh or does not fit in memory.
    void loadRawData();

    MStatus readASCII(const MArgList& args, unsigned int& lastElement) override;
    MStatus readBinary(std::istream& in, unsigned int length) override;
    MStatus writeASCII(std::ostream& out) override;
    MStatus writeBinary(std::ostream& out) override;
    void copy(const MPxData& other) override;
    MTypeId typeId() const override { return id; }
    MString name() const override { return MString(typeName); }

    virtual MStatus readBinaryDataSegment(std::int32_t version, std::istream& in,
                                          unsigned int length);
    virtual MStatus writeBinaryDataSegment(std::ostream& out);

    // The uncompressed record.
    static void saveManager(SkinLayerManager& manager, BinaryStreamWriter& writer);
    // Decodes the whole record, then applies it; values out of range are brought into range,
    // with a warning naming the layer. Throws StoredDataError for data that cannot be read as
    // a layer tree (the manager is untouched then); returns false, with a warning shown and
    // the manager untouched, when the data was made for a mesh with another vertex count.
    static bool loadManager(SkinLayerManager& manager, const char* bytes, std::size_t size,
                            std::int32_t version);

    // Text form: the byte count, then the bytes as quoted base64 runs of chunkSize bytes in a
    // brace list.
    static void encodeInChunks(const char* input, std::size_t size, std::ostream& out,
                               std::size_t chunkSize);
    // Reads the byte count and the brace list at index (lastElement ends at the list); throws
    // StatusException when they are missing or do not match.
    static void decodeChunks(const MArgList& args, unsigned int& index, std::vector<char>& out);
    static void decodeChunks(int expectedSize, const MStringArray& chunks, std::vector<char>& out);

    // State, for callers that inspect what a value holds.
    SkinLayerManager* getManager() const { return manager; }
    bool isRawDataPending() const { return rawDataPending; }
    std::int32_t getDataVersion() const { return dataVersion; }

private:
    // Takes raw bytes of a checked version; pending when there are any.
    void acceptRawData(std::int32_t version, SimpleBuffer<char>&& bytes);
    MStatus checkVersion(std::int32_t version) const;
    // Uncompresses (when the version compresses) and applies the raw data. False, with the
    // reason shown, when it is not applied; throws StoredDataError for damaged data and
    // std::bad_alloc when it does not fit in memory.
    bool applyRawData();
    // Refused data moves to the manager's retained store; the layers are left alone.
    void retainRawData();
    struct WriteBack {
        bool active = false;
        const char* data = nullptr;
        std::size_t size = 0;
        std::int32_t version = DATA_VERSION_CURRENT;
    };
    // What a save writes unchanged instead of the manager: refused data while the manager's
    // tree holds no layer, or pending data of a value that never met a manager.
    WriteBack bytesToWriteBack();
    // The compressed record of the manager, in the first bytes of out; returns their count.
    std::size_t compressManager(SimpleBuffer<char>& out);
    // The same bytes, written to the stream while the payload is made: the payload is never
    // held in memory as a whole.
    void compressManagerInto(std::ostream& out);

    SkinLayerManager* manager = nullptr;
    SimpleBuffer<char> rawData;
    std::int32_t dataVersion = DATA_VERSION_CURRENT;
    bool rawDataPending = false;
};
