#pragma once

// A skin cluster's "weightList[v].weights[i]" in one flat storage: a vertex x column matrix
// of doubles, a bit per (vertex, column) saying the element exists, and a flag per vertex
// saying its "weightList" element exists. A column stands for one logical influence index;
// columns are handed out in the order influences are first written and never move, so bulk
// writes of many vertices are single passes over rows, while plugs still see the sparse
// element structure (existing logical indices at both levels) through AttributeStorage.

#include "../graph/AttributeStorage.h"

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

    // Rows: one per vertex up to the highest vertex ever written.
    unsigned int rowCount() const { return static_cast<unsigned int>(rowFlags.size()); }
    bool rowExists(unsigned int vertex) const {
        return vertex < rowFlags.size() && rowFlags[vertex] != 0;
    }
    // Makes rows 0..count-1 addressable (new rows do not exist yet and hold zeros).
    void growRows(unsigned int count);
    void setRowExists(unsigned int vertex) { rowFlags[vertex] = 1; }

    // Columns.
    unsigned int columnCount() const { return static_cast<unsigned int>(logicalOfColumn.size()); }
    unsigned int stride() const { return columnCapacity; }
    unsigned int wordsPerRow() const { return bitWords; }
    unsigned int logicalIndexOfColumn(unsigned int column) const { return logicalOfColumn[column]; }
    // The column of a logical influence index, or -1.
    int columnOf(unsigned int logicalIndex) const;
    // The column of a logical influence index, made when missing.
    unsigned int columnFor(unsigned int logicalIndex);

    double* rowValues(unsigned int vertex) { return &values[std::size_t(vertex) * columnCapacity]; }
    const double* rowValues(unsigned int vertex) const {
        return &values[std::size_t(vertex) * columnCapacity];
    }
    std::uint64_t* rowBits(unsigned int vertex) { return &bits[std::size_t(vertex) * bitWords]; }
    const std::uint64_t* rowBits(unsigned int vertex) const {
        return &bits[std::size_t(vertex) * bitWords];
    }
    bool hasElement(unsigned int vertex, unsigned int column) const {
        return vertex < rowFlags.size() &&
               (rowBits(vertex)[column / 64] >> (column % 64) & 1u) != 0;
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

    // Plug writes may address rows up to this bound (a script cannot make the storage
    // allocate without limit); bulk writes from the skin function set are checked against
    // the mesh instead.
    unsigned int plugRowLimit() const;

private:
    bool isWeightList(const PlugPath& path) const { return path.attr == weightListAttribute; }
    MStatus checkPlugRow(unsigned int vertex) const;
    void relayout(unsigned int newCapacity);
    void clearRow(unsigned int vertex);
    Value rowValue(unsigned int vertex) const;
    MStatus writeRow(unsigned int vertex, const Value* weightsArray);

    const Attribute* weightListAttribute;

    unsigned int columnCapacity = 0;
    unsigned int bitWords = 0;
    std::vector<unsigned int> logicalOfColumn;
    // (logical index, column), sorted by logical index.
    std::vector<std::pair<unsigned int, unsigned int>> columnsByLogical;

    std::vector<std::uint8_t> rowFlags;
    std::vector<double> values;
    std::vector<std::uint64_t> bits;
};

} // namespace host_detail
