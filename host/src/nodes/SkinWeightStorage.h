#pragma once

// A skin cluster's "weightList[v].weights[i]" in one flat storage: a row of doubles per
// existing "weightList" element and a bit per (row, column) saying the "weights" element
// exists. A column stands for one logical influence index; columns are handed out in the
// order influences are first written and never move, so bulk writes of many vertices are
// single passes over rows, while plugs still see the sparse element structure (existing
// logical indices at both levels) through AttributeStorage.
//
// Rows are kept per existing vertex only (IndexSlots gives each its slot), so memory follows
// the number of weighted vertices and influences, whatever their indices: a row at vertex
// 4,000,000 costs one row.
//
// Every way of changing a row's values or elements goes through the members below, which note
// the row in changes(): the writable row accessors note it when called, so a caller that only
// reads should do so through a const storage.

#include "../graph/AttributeStorage.h"
#include "IndexSlots.h"
#include "RowChangeLog.h"

#include <cstdint>
#include <vector>

namespace host_detail {

class Attribute;

class SkinWeightStorage : public AttributeStorage {
public:
    // weightList is the compound array attribute; its one child is the "weights" array.
    explicit SkinWeightStorage(const Attribute& weightList);

    bool read(const PlugPath& path, Value& out) const override;
    MStatus write(const PlugPath& path, const Value& value) override;
    void materialize(const PlugPath& path) override;
    bool remove(const PlugPath& path) override;
    void indices(const PlugPath& path, std::vector<unsigned int>& out) const override;
    unsigned int elementCount(const PlugPath& path) const override;
    bool elementAt(const PlugPath& path, unsigned int physical,
                   unsigned int& logical) const override;

    // Rows: one per existing "weightList" element.
    unsigned int rowCount() const { return rows.size(); }
    // The vertices that have a row, ascending.
    const std::vector<unsigned int>& existingRows() const { return rows.ordered(); }
    bool rowExists(unsigned int vertex) const { return rows.contains(vertex); }
    // Makes the vertex's row exist (holding no elements) when it does not yet.
    void setRowExists(unsigned int vertex);
    // Room for this many rows in all, so that a bulk write does not reallocate on the way.
    void reserveRows(unsigned int count);

    // Columns.
    unsigned int columnCount() const { return static_cast<unsigned int>(logicalOfColumn.size()); }
    unsigned int stride() const { return columnCapacity; }
    unsigned int wordsPerRow() const { return bitWords; }
    unsigned int logicalIndexOfColumn(unsigned int column) const { return logicalOfColumn[column]; }
    // The column of a logical influence index, or -1.
    int columnOf(unsigned int logicalIndex) const;
    // The column of a logical influence index, made when missing.
    unsigned int columnFor(unsigned int logicalIndex);

    // The row of an existing vertex row (rowExists); stride() values and wordsPerRow() words.
    double* rowValues(unsigned int vertex) {
        rowChanged(vertex);
        return values.data() + rowOffset(vertex);
    }
    const double* rowValues(unsigned int vertex) const { return values.data() + rowOffset(vertex); }
    // Writing through the bits changes which elements exist.
    std::uint64_t* rowBits(unsigned int vertex) {
        structureChanged();
        rowChanged(vertex);
        return bits.data() + bitOffset(vertex);
    }
    const std::uint64_t* rowBits(unsigned int vertex) const {
        return bits.data() + bitOffset(vertex);
    }
    bool hasElement(unsigned int vertex, unsigned int column) const {
        const unsigned int slot = rows.slotOf(vertex);
        return slot != IndexSlots::kNone &&
               (bits[std::size_t(slot) * bitWords + column / 64] >> (column % 64) & 1u) != 0;
    }
    // The weight of a vertex for a logical influence; 0 when there is no such element.
    double weight(unsigned int vertex, unsigned int logicalIndex) const;
    void setWeight(unsigned int vertex, unsigned int logicalIndex, double value);
    void removeElement(unsigned int vertex, unsigned int column);

    // Rows as they are, for undo: the first columnCount() columns of each listed vertex.
    struct RowSnapshot {
        std::vector<unsigned int> vertices;
        unsigned int columns = 0;
        unsigned int words = 0;
        std::vector<std::uint8_t> existed;
        std::vector<double> values;
        std::vector<std::uint64_t> bits;
    };
    void capture(const std::vector<unsigned int>& vertices, RowSnapshot& out) const;
    // Puts the rows back; columns made since the capture are emptied in those rows.
    void restore(const RowSnapshot& snapshot);

    // Bytes held by the rows and their index, for accounting in tests.
    std::size_t memoryBytes() const;

    // The rows changed, for readers that keep results per row (the skin cluster's output).
    const RowChangeLog& changes() const { return changeLog; }
    RowChangeLog& changes() { return changeLog; }

private:
    bool isWeightList(const PlugPath& path) const { return path.attr == weightListAttribute; }
    std::size_t rowOffset(unsigned int vertex) const {
        return std::size_t(rows.slotOf(vertex)) * columnCapacity;
    }
    std::size_t bitOffset(unsigned int vertex) const {
        return std::size_t(rows.slotOf(vertex)) * bitWords;
    }
    void relayout(unsigned int newCapacity);
    void allocateSlots(unsigned int count);
    void clearSlot(unsigned int slot);
    void removeRow(unsigned int vertex);
    void removeAllRows();
    Value rowValue(unsigned int vertex) const;
    void writeRow(unsigned int vertex, const Value* weightsArray);
    // Logical indices of the existing elements of a row, ascending (cached for the last row
    // asked, so that walking a row element by element stays linear).
    const std::vector<unsigned int>& rowIndices(unsigned int vertex) const;
    void structureChanged() { ++structureVersion; }
    void rowChanged(unsigned int vertex) { changeLog.note(vertex, rows.size()); }

    const Attribute* weightListAttribute;

    unsigned int columnCapacity = 0;
    unsigned int bitWords = 0;
    std::vector<unsigned int> logicalOfColumn;
    // (logical index, column), sorted by logical index.
    std::vector<std::pair<unsigned int, unsigned int>> columnsByLogical;

    IndexSlots rows;
    unsigned int allocatedSlots = 0;
    // Per slot: columnCapacity values and bitWords words; free slots hold zeros.
    std::vector<double> values;
    std::vector<std::uint64_t> bits;

    // Bumped whenever an element comes or goes.
    std::uint64_t structureVersion = 0;
    mutable unsigned int cachedRow = IndexSlots::kNone;
    mutable std::uint64_t cachedVersion = 0;
    mutable std::vector<unsigned int> cachedRowIndices;

    RowChangeLog changeLog;
};

} // namespace host_detail
