/*
 * Stores the weights of a "weightList" attribute as a dense table. Each existing row (vertex) owns
 * a slot found through rows, with columnCapacity doubles and bitWords 64-bit words whose bits tell
 * which columns hold an element. Influence logical indices get columns in the order first used,
 * kept as a per-column list and as a sorted (logical, column) list for lookups and ordered
 * listings. Plug reads and writes translate between this table and Value trees, and a write
 * rejects indices above IndexSlots::kMaxIndex before changing anything. Row changes call
 * rowChanged, structureChanged or noteEverything on the change log.
 */
#include "SkinWeightStorage.h"

#include "../graph/Attribute.h"

#include <maya/MString.h>

#include <algorithm>
#include <cstring>

namespace host_detail {

namespace {

// With zero columns, the first growth makes room for 4, then capacity doubles: 4, 8, 16.
constexpr unsigned int kMinColumnCapacity = 4;

// Rounds up: 65 columns take 2 words.
unsigned int wordsFor(unsigned int columns) {
    return (columns + 63) / 64;
}

// A weight is a Numeric whose first component carries the number.
Value numberValue(double number) {
    Numeric n;
    n.v[0] = number;
    return Value(n);
}

const MStatus kIndexTooLarge(MS::kInvalidParameter,
                             "weight list index is beyond what the skin cluster can hold");

bool nameable(unsigned int index) {
    return index <= IndexSlots::kMaxIndex;
}

// Every row and element index of a "weightList" array value can be named.
bool nameableRows(const ArrayValue& list) {
    // All indices are checked before removeAllRows runs, so a rejected whole-array write leaves
    // the stored weights as they were. A row value that is not a compound, or has no children, has
    // no weights to check.
    for (std::size_t k = 0; k < list.indices.size(); ++k) {
        if (!nameable(list.indices[k]))
            return false;
        const CompoundValue* compound = list.values[k].compound();
        const ArrayValue* weights = compound != nullptr && !compound->children.empty()
                                        ? compound->children[0].array()
                                        : nullptr;
        if (weights != nullptr &&
            !std::all_of(weights->indices.begin(), weights->indices.end(), nameable))
            return false;
    }
    return true;
}

} // namespace

SkinWeightStorage::SkinWeightStorage(const Attribute& weightList)
    : weightListAttribute(&weightList) {}

// Rows.

void SkinWeightStorage::allocateSlots(unsigned int count) {
    // Slots only grow, by at least half: 10 allocated and a request for 11 give 15. New space is
    // zero-filled.
    if (count <= allocatedSlots)
        return;
    allocatedSlots = std::max(count, allocatedSlots + allocatedSlots / 2);
    values.resize(std::size_t(allocatedSlots) * columnCapacity, 0.0);
    bits.resize(std::size_t(allocatedSlots) * bitWords, 0);
}

void SkinWeightStorage::reserveRows(unsigned int count) {
    allocateSlots(count);
}

void SkinWeightStorage::setRowExists(unsigned int vertex) {
    bool made = false;
    const unsigned int slot = rows.insert(vertex, &made);
    // An existing row returns here, so only a new row grows the table and is noted.
    if (!made)
        return;
    allocateSlots(slot + 1);
    structureChanged();
    rowChanged(vertex);
}

void SkinWeightStorage::clearSlot(unsigned int slot) {
    std::fill_n(values.data() + std::size_t(slot) * columnCapacity, columnCapacity, 0.0);
    std::fill_n(bits.data() + std::size_t(slot) * bitWords, bitWords, std::uint64_t(0));
}

void SkinWeightStorage::removeRow(unsigned int vertex) {
    const unsigned int slot = rows.erase(vertex);
    if (slot == IndexSlots::kNone)
        return;
    // The slot is zeroed so no old values or bits stay in it.
    clearSlot(slot);
    structureChanged();
    rowChanged(vertex);
}

void SkinWeightStorage::removeAllRows() {
    // Noted before the rows go, so readers from before now are told the rows are not known.
    // Swapping with empty vectors also releases capacity, which memoryBytes counts. Columns and
    // their capacity stay.
    changeLog.noteEverything();
    rows.clear();
    allocatedSlots = 0;
    std::vector<double>().swap(values);
    std::vector<std::uint64_t>().swap(bits);
    structureChanged();
}

// Counts capacity, not size, so reserved but unused space is included.
std::size_t SkinWeightStorage::memoryBytes() const {
    return values.capacity() * sizeof(double) + bits.capacity() * sizeof(std::uint64_t) +
           rows.memoryBytes() + logicalOfColumn.capacity() * sizeof(unsigned int) +
           columnsByLogical.capacity() * sizeof(columnsByLogical[0]);
}

// Columns.

int SkinWeightStorage::columnOf(unsigned int logicalIndex) const {
    // Binary search of the (logical, column) list sorted by logical index; -1 when the influence
    // has no column.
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
    // A new column's number is the current count. The table is widened before the column is
    // recorded, so the column always fits in every row.
    const unsigned int column = columnCount();
    if (column == columnCapacity)
        relayout(std::max(kMinColumnCapacity, columnCapacity * 2));
    logicalOfColumn.push_back(logicalIndex);
    const auto at = std::lower_bound(columnsByLogical.begin(), columnsByLogical.end(), logicalIndex,
                                     [](const std::pair<unsigned int, unsigned int>& entry,
                                        unsigned int key) { return entry.first < key; });
    // Inserting at the lower bound keeps columnsByLogical sorted.
    columnsByLogical.insert(at, {logicalIndex, column});
    return column;
}

void SkinWeightStorage::relayout(unsigned int newCapacity) {
    const unsigned int newWords = wordsFor(newCapacity);
    const std::size_t slots = allocatedSlots;
    // Every slot is copied into wider rows, so each growth costs slots times the old width; the
    // number of slots stays the same.
    std::vector<double> newValues(slots * newCapacity, 0.0);
    std::vector<std::uint64_t> newBits(slots * newWords, 0);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (columnCapacity > 0)
            std::memcpy(&newValues[slot * newCapacity], &values[slot * columnCapacity],
                        columnCapacity * sizeof(double));
        if (bitWords > 0)
            std::memcpy(&newBits[slot * newWords], &bits[slot * bitWords],
                        bitWords * sizeof(std::uint64_t));
    }
    values.swap(newValues);
    bits.swap(newBits);
    columnCapacity = newCapacity;
    bitWords = newWords;
}

// Elements.

double SkinWeightStorage::weight(unsigned int vertex, unsigned int logicalIndex) const {
    // A missing column or element gives 0.0, the same as an element stored as 0.
    const int column = columnOf(logicalIndex);
    if (column < 0 || !hasElement(vertex, static_cast<unsigned int>(column)))
        return 0.0;
    return rowValues(vertex)[column];
}

void SkinWeightStorage::setWeight(unsigned int vertex, unsigned int logicalIndex, double value) {
    // columnFor may relayout and setRowExists may grow values, so the row pointer is taken only
    // after both.
    const unsigned int column = columnFor(logicalIndex);
    setRowExists(vertex);
    rowValues(vertex)[column] = value;
    rowBits(vertex)[column / 64] |= std::uint64_t(1) << (column % 64);
}

void SkinWeightStorage::removeElement(unsigned int vertex, unsigned int column) {
    if (!hasElement(vertex, column))
        return;
    // The column stays allocated even when no row uses it any more.
    rowValues(vertex)[column] = 0.0;
    rowBits(vertex)[column / 64] &= ~(std::uint64_t(1) << (column % 64));
}

const std::vector<unsigned int>& SkinWeightStorage::rowIndices(unsigned int vertex) const {
    // The cache is keyed by vertex and structureVersion; the returned reference holds until a call
    // for another vertex rebuilds it.
    if (cachedRow == vertex && cachedVersion == structureVersion)
        return cachedRowIndices;
    cachedRowIndices.clear();
    if (rowExists(vertex)) {
        // Walking columnsByLogical gives logical indices in ascending order.
        for (const auto& [logical, column] : columnsByLogical) {
            if (hasElement(vertex, column))
                cachedRowIndices.push_back(logical);
        }
    }
    cachedRow = vertex;
    cachedVersion = structureVersion;
    return cachedRowIndices;
}

// Snapshots.

void SkinWeightStorage::capture(const std::vector<unsigned int>& vertices, RowSnapshot& out) const {
    // Only the current column count and word count are kept; rows that do not exist are recorded
    // with existed 0 and zero values.
    out.vertices = vertices;
    out.columns = columnCount();
    out.words = bitWords;
    out.existed.assign(vertices.size(), 0);
    out.values.assign(vertices.size() * out.columns, 0.0);
    out.bits.assign(vertices.size() * out.words, 0);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const unsigned int vertex = vertices[k];
        if (!rowExists(vertex))
            continue;
        out.existed[k] = 1;
        std::copy_n(rowValues(vertex), out.columns, out.values.data() + k * out.columns);
        std::copy_n(bits.data() + bitOffset(vertex), out.words, out.bits.data() + k * out.words);
    }
}

// Columns are only ever added, so a snapshot's columns fit within the current capacity; columns
// added after the capture stay zero and unset in the restored rows.
void SkinWeightStorage::restore(const RowSnapshot& snapshot) {
    for (std::size_t k = 0; k < snapshot.vertices.size(); ++k) {
        const unsigned int vertex = snapshot.vertices[k];
        // A row that did not exist at capture time is removed again.
        if (!snapshot.existed[k]) {
            removeRow(vertex);
            continue;
        }
        setRowExists(vertex);
        const unsigned int slot = rows.slotOf(vertex);
        // The slot is cleared before copying, so elements set after the capture do not remain.
        clearSlot(slot);
        rowChanged(vertex);
        std::copy_n(snapshot.values.data() + k * snapshot.columns, snapshot.columns,
                    rowValues(vertex));
        std::copy_n(snapshot.bits.data() + k * snapshot.words, snapshot.words, rowBits(vertex));
    }
    structureChanged();
}

// Plug access.

Value SkinWeightStorage::rowValue(unsigned int vertex) const {
    // Elements come out in ascending logical order, skipping columns the row has no bit for.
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
    // A weightList path without a row index lists every row in rows.ordered() order, each as a
    // one-child compound holding its weights.
    if (isWeightList(path)) {
        if (vertex == PlugPath::kNoIndex) {
            out = Value();
            ArrayValue& list = out.makeArray();
            for (const unsigned int v : rows.ordered()) {
                list.indices.push_back(v);
                Value row;
                row.makeCompound(1).children[0] = rowValue(v);
                list.values.push_back(std::move(row));
            }
            return true;
        }
        if (!rowExists(vertex))
            return false;
        out = Value();
        out.makeCompound(1).children[0] = rowValue(vertex);
        return true;
    }
    // For a weights path, a missing row reads as false for both the whole array and its elements.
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

void SkinWeightStorage::writeRow(unsigned int vertex, const Value* weightsArray) {
    // Replaces the row: it exists and is empty before any element is set, so a null or non-array
    // value leaves an existing, empty row. Non-numeric elements are stored as 0.0.
    setRowExists(vertex);
    clearSlot(rows.slotOf(vertex));
    structureChanged();
    rowChanged(vertex);
    const ArrayValue* array = weightsArray != nullptr ? weightsArray->array() : nullptr;
    if (array == nullptr)
        return;
    for (std::size_t k = 0; k < array->indices.size(); ++k) {
        const Numeric* n = array->values[k].numeric();
        setWeight(vertex, array->indices[k], n != nullptr ? n->v[0] : 0.0);
    }
}

namespace {

const Value* weightsOfRow(const Value& row) {
    // The row's weights are the compound's first child; null when there is none.
    const CompoundValue* compound = row.compound();
    return compound != nullptr && !compound->children.empty() ? &compound->children[0] : nullptr;
}

} // namespace

MStatus SkinWeightStorage::write(const PlugPath& path, const Value& value) {
    const unsigned int vertex = path.index[0];
    if (isWeightList(path)) {
        if (vertex == PlugPath::kNoIndex) {
            const ArrayValue* list = value.array();
            if (list != nullptr && !nameableRows(*list))
                return kIndexTooLarge;
            // A whole-array write replaces every row. A duplicate row index in the list is written
            // twice, and the later value wins because writeRow clears first.
            removeAllRows();
            if (list != nullptr) {
                for (std::size_t k = 0; k < list->indices.size(); ++k)
                    writeRow(list->indices[k], weightsOfRow(list->values[k]));
            }
            return MS::kSuccess;
        }
        const Value* weights = weightsOfRow(value);
        const ArrayValue* array = weights != nullptr ? weights->array() : nullptr;
        if (!nameable(vertex) || (array != nullptr && !std::all_of(array->indices.begin(),
                                                                   array->indices.end(), nameable)))
            return kIndexTooLarge;
        writeRow(vertex, weights);
        return MS::kSuccess;
    }
    // A weights path needs a row index above it; without one nothing is written.
    if (vertex == PlugPath::kNoIndex)
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    if (!nameable(vertex))
        return kIndexTooLarge;
    const unsigned int logical = path.index[1];
    if (logical == PlugPath::kNoIndex) {
        const ArrayValue* array = value.array();
        if (array != nullptr &&
            !std::all_of(array->indices.begin(), array->indices.end(), nameable))
            return kIndexTooLarge;
        writeRow(vertex, &value);
        return MS::kSuccess;
    }
    if (!nameable(logical))
        return kIndexTooLarge;
    const Numeric* n = value.numeric();
    setWeight(vertex, logical, n != nullptr ? n->v[0] : 0.0);
    return MS::kSuccess;
}

// Makes the row exist and, for an element path, a zero element when there is none. Indices above
// kMaxIndex do nothing.
void SkinWeightStorage::materialize(const PlugPath& path) {
    const unsigned int vertex = path.index[0];
    if (!nameable(vertex))
        return;
    setRowExists(vertex);
    const unsigned int logical = path.index[1];
    if (isWeightList(path) || !nameable(logical))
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
    if (isWeightList(path)) {
        removeRow(vertex);
        return true;
    }
    // Removing the weights array of a row clears its elements but keeps the row itself.
    if (logical == PlugPath::kNoIndex) {
        clearSlot(rows.slotOf(vertex));
        structureChanged();
        rowChanged(vertex);
        return true;
    }
    const int column = columnOf(logical);
    if (column < 0 || !hasElement(vertex, static_cast<unsigned int>(column)))
        return false;
    removeElement(vertex, static_cast<unsigned int>(column));
    return true;
}

void SkinWeightStorage::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    if (isWeightList(path))
        out = rows.ordered();
    else
        out = rowIndices(path.index[0]);
}

unsigned int SkinWeightStorage::elementCount(const PlugPath& path) const {
    if (isWeightList(path))
        return rows.size();
    return static_cast<unsigned int>(rowIndices(path.index[0]).size());
}

// A physical index is a position in the ascending list of rows or logical indices: the row listing
// 2, 5 and 9 gives physical 1 as logical 5.
bool SkinWeightStorage::elementAt(const PlugPath& path, unsigned int physical,
                                  unsigned int& logical) const {
    const std::vector<unsigned int>& listed =
        isWeightList(path) ? rows.ordered() : rowIndices(path.index[0]);
    if (physical >= listed.size())
        return false;
    logical = listed[physical];
    return true;
}

} // namespace host_detail
