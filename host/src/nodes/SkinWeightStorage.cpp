#include "SkinWeightStorage.h"

#include "../graph/Attribute.h"

#include <maya/MString.h>

#include <algorithm>
#include <cstring>

namespace host_detail {

namespace {

constexpr unsigned int kMinColumnCapacity = 4;
constexpr unsigned int kMinPlugRowLimit = 1u << 22;

unsigned int wordsFor(unsigned int columns) {
    return (columns + 63) / 64;
}

Value numberValue(double number) {
    Numeric n;
    n.v[0] = number;
    return Value(n);
}

} // namespace

SkinWeightStorage::SkinWeightStorage(const Attribute& weightList)
    : weightListAttribute(&weightList) {}

// Bulk access.

void SkinWeightStorage::growRows(unsigned int count) {
    if (count <= rowFlags.size())
        return;
    rowFlags.resize(count, 0);
    values.resize(std::size_t(count) * columnCapacity, 0.0);
    bits.resize(std::size_t(count) * bitWords, 0);
}

int SkinWeightStorage::columnOf(unsigned int logicalIndex) const {
    const auto it = std::lower_bound(columnsByLogical.begin(), columnsByLogical.end(), logicalIndex,
                                     [](const std::pair<unsigned int, unsigned int>& entry,
                                        unsigned int key) { return entry.first < key; });
    if (it == columnsByLogical.end() || it->first != logicalIndex)
        return -1;
    return static_cast<int>(it->second);
}

unsigned int SkinWeightStorage::columnFor(unsigned int logicalIndex) {
    const int existing = columnOf(logicalIndex);
    if (existing >= 0)
        return static_cast<unsigned int>(existing);
    const unsigned int column = columnCount();
    if (column == columnCapacity)
        relayout(std::max(kMinColumnCapacity, columnCapacity * 2));
    logicalOfColumn.push_back(logicalIndex);
    const auto at = std::lower_bound(columnsByLogical.begin(), columnsByLogical.end(), logicalIndex,
                                     [](const std::pair<unsigned int, unsigned int>& entry,
                                        unsigned int key) { return entry.first < key; });
    columnsByLogical.insert(at, {logicalIndex, column});
    return column;
}

void SkinWeightStorage::relayout(unsigned int newCapacity) {
    const unsigned int newWords = wordsFor(newCapacity);
    const std::size_t rows = rowFlags.size();
    std::vector<double> newValues(rows * newCapacity, 0.0);
    std::vector<std::uint64_t> newBits(rows * newWords, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        if (columnCapacity > 0)
            std::memcpy(&newValues[row * newCapacity], &values[row * columnCapacity],
                        columnCapacity * sizeof(double));
        if (bitWords > 0)
            std::memcpy(&newBits[row * newWords], &bits[row * bitWords],
                        bitWords * sizeof(std::uint64_t));
    }
    values.swap(newValues);
    bits.swap(newBits);
    columnCapacity = newCapacity;
    bitWords = newWords;
}

double SkinWeightStorage::weight(unsigned int vertex, unsigned int logicalIndex) const {
    const int column = columnOf(logicalIndex);
    if (column < 0 || !hasElement(vertex, static_cast<unsigned int>(column)))
        return 0.0;
    return rowValues(vertex)[column];
}

void SkinWeightStorage::setWeight(unsigned int vertex, unsigned int logicalIndex, double value) {
    const unsigned int column = columnFor(logicalIndex);
    growRows(vertex + 1);
    rowFlags[vertex] = 1;
    rowValues(vertex)[column] = value;
    rowBits(vertex)[column / 64] |= std::uint64_t(1) << (column % 64);
}

void SkinWeightStorage::removeElement(unsigned int vertex, unsigned int column) {
    if (!hasElement(vertex, column))
        return;
    rowValues(vertex)[column] = 0.0;
    rowBits(vertex)[column / 64] &= ~(std::uint64_t(1) << (column % 64));
}

void SkinWeightStorage::clearRow(unsigned int vertex) {
    std::fill_n(rowValues(vertex), columnCapacity, 0.0);
    std::fill_n(rowBits(vertex), bitWords, std::uint64_t(0));
}

unsigned int SkinWeightStorage::plugRowLimit() const {
    return std::max(kMinPlugRowLimit, 2 * rowCount());
}

MStatus SkinWeightStorage::checkPlugRow(unsigned int vertex) const {
    if (vertex >= plugRowLimit())
        return MStatus(MS::kInvalidParameter, "weight list index is beyond what the skin cluster "
                                              "can hold");
    return MS::kSuccess;
}

// Snapshots.

void SkinWeightStorage::capture(const std::vector<unsigned int>& vertices, RowSnapshot& out) const {
    out.vertices = vertices;
    out.columns = columnCount();
    out.words = bitWords;
    out.existed.assign(vertices.size(), 0);
    out.values.assign(vertices.size() * out.columns, 0.0);
    out.bits.assign(vertices.size() * out.words, 0);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const unsigned int vertex = vertices[k];
        if (vertex >= rowCount())
            continue;
        out.existed[k] = rowFlags[vertex];
        std::copy_n(rowValues(vertex), out.columns, &out.values[k * out.columns]);
        std::copy_n(rowBits(vertex), out.words, &out.bits[k * out.words]);
    }
}

void SkinWeightStorage::restore(const RowSnapshot& snapshot) {
    for (std::size_t k = 0; k < snapshot.vertices.size(); ++k) {
        const unsigned int vertex = snapshot.vertices[k];
        if (vertex >= rowCount() && !snapshot.existed[k])
            continue;
        growRows(vertex + 1);
        clearRow(vertex);
        rowFlags[vertex] = snapshot.existed[k];
        std::copy_n(&snapshot.values[k * snapshot.columns], snapshot.columns, rowValues(vertex));
        std::copy_n(&snapshot.bits[k * snapshot.words], snapshot.words, rowBits(vertex));
    }
}

// Plug access.

Value SkinWeightStorage::rowValue(unsigned int vertex) const {
    Value result;
    ArrayValue& array = result.makeArray();
    for (const auto& [logical, column] : columnsByLogical) {
        if (hasElement(vertex, column)) {
            array.indices.push_back(logical);
            array.values.push_back(numberValue(rowValues(vertex)[column]));
        }
    }
    return result;
}

bool SkinWeightStorage::read(const PlugPath& path, Value& out) const {
    const unsigned int vertex = path.index[0];
    if (isWeightList(path)) {
        if (vertex == PlugPath::kNoIndex) {
            out = Value();
            ArrayValue& rows = out.makeArray();
            for (unsigned int v = 0; v < rowCount(); ++v) {
                if (!rowExists(v))
                    continue;
                rows.indices.push_back(v);
                Value row;
                row.makeCompound(1).children[0] = rowValue(v);
                rows.values.push_back(std::move(row));
            }
            return true;
        }
        if (!rowExists(vertex))
            return false;
        out = Value();
        out.makeCompound(1).children[0] = rowValue(vertex);
        return true;
    }
    if (!rowExists(vertex))
        return false;
    const unsigned int logical = path.index[1];
    if (logical == PlugPath::kNoIndex) {
        out = rowValue(vertex);
        return true;
    }
    const int column = columnOf(logical);
    if (column < 0 || !hasElement(vertex, static_cast<unsigned int>(column)))
        return false;
    out = numberValue(rowValues(vertex)[column]);
    return true;
}

MStatus SkinWeightStorage::writeRow(unsigned int vertex, const Value* weightsArray) {
    const MStatus status = checkPlugRow(vertex);
    if (!status)
        return status;
    growRows(vertex + 1);
    clearRow(vertex);
    rowFlags[vertex] = 1;
    const ArrayValue* array = weightsArray != nullptr ? weightsArray->array() : nullptr;
    if (array == nullptr)
        return MS::kSuccess;
    for (std::size_t k = 0; k < array->indices.size(); ++k) {
        const Numeric* n = array->values[k].numeric();
        setWeight(vertex, array->indices[k], n != nullptr ? n->v[0] : 0.0);
    }
    return MS::kSuccess;
}

MStatus SkinWeightStorage::write(const PlugPath& path, const Value& value) {
    const unsigned int vertex = path.index[0];
    if (isWeightList(path)) {
        if (vertex == PlugPath::kNoIndex) {
            const ArrayValue* rows = value.array();
            if (rows != nullptr) {
                for (unsigned int index : rows->indices) {
                    const MStatus status = checkPlugRow(index);
                    if (!status)
                        return status;
                }
            }
            std::fill(rowFlags.begin(), rowFlags.end(), std::uint8_t(0));
            std::fill(values.begin(), values.end(), 0.0);
            std::fill(bits.begin(), bits.end(), std::uint64_t(0));
            if (rows == nullptr)
                return MS::kSuccess;
            for (std::size_t k = 0; k < rows->indices.size(); ++k) {
                const CompoundValue* compound = rows->values[k].compound();
                const Value* weights = compound != nullptr && !compound->children.empty()
                                           ? &compound->children[0]
                                           : nullptr;
                writeRow(rows->indices[k], weights);
            }
            return MS::kSuccess;
        }
        const CompoundValue* compound = value.compound();
        return writeRow(vertex, compound != nullptr && !compound->children.empty()
                                    ? &compound->children[0]
                                    : nullptr);
    }
    if (vertex == PlugPath::kNoIndex)
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    const unsigned int logical = path.index[1];
    if (logical == PlugPath::kNoIndex)
        return writeRow(vertex, &value);
    const MStatus status = checkPlugRow(vertex);
    if (!status)
        return status;
    const Numeric* n = value.numeric();
    setWeight(vertex, logical, n != nullptr ? n->v[0] : 0.0);
    return MS::kSuccess;
}

void SkinWeightStorage::materialize(const PlugPath& path) {
    const unsigned int vertex = path.index[0];
    if (vertex == PlugPath::kNoIndex || !checkPlugRow(vertex))
        return;
    growRows(vertex + 1);
    rowFlags[vertex] = 1;
    const unsigned int logical = path.index[1];
    if (isWeightList(path) || logical == PlugPath::kNoIndex)
        return;
    const unsigned int column = columnFor(logical);
    if (!hasElement(vertex, column))
        setWeight(vertex, logical, 0.0);
}

bool SkinWeightStorage::remove(const PlugPath& path) {
    const unsigned int vertex = path.index[0];
    if (!rowExists(vertex))
        return false;
    const unsigned int logical = path.index[1];
    if (isWeightList(path) || logical == PlugPath::kNoIndex) {
        clearRow(vertex);
        if (isWeightList(path))
            rowFlags[vertex] = 0;
        return true;
    }
    const int column = columnOf(logical);
    if (column < 0 || !hasElement(vertex, static_cast<unsigned int>(column)))
        return false;
    removeElement(vertex, static_cast<unsigned int>(column));
    return true;
}

void SkinWeightStorage::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    out.clear();
    if (isWeightList(path)) {
        for (unsigned int v = 0; v < rowCount(); ++v) {
            if (rowFlags[v] != 0)
                out.push_back(v);
        }
        return;
    }
    const unsigned int vertex = path.index[0];
    if (!rowExists(vertex))
        return;
    for (const auto& [logical, column] : columnsByLogical) {
        if (hasElement(vertex, column))
            out.push_back(logical);
    }
}

} // namespace host_detail
