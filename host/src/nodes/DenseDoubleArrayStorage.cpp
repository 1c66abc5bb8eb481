/*
 * Stores a sparse array of doubles: IndexSlots maps each logical index to a slot, and values holds
 * one double per slot. Plug reads and writes address either the whole array (kNoIndex) or one
 * element, and a whole-array write replaces every element. Removing an element frees its slot,
 * which a later insert reuses lowest first, so values stays as long as the most slots ever in use.
 */
#include "DenseDoubleArrayStorage.h"

#include <algorithm>

namespace host_detail {

namespace {

bool nameable(unsigned int index) {
    // write refuses indices above kMaxIndex and materialize skips them.
    return index <= IndexSlots::kMaxIndex;
}

const MStatus kIndexTooLarge(MS::kInvalidParameter,
                             "array index is beyond what the attribute can hold");

} // namespace

void DenseDoubleArrayStorage::reserve(unsigned int count) {
    values.reserve(count);
}

void DenseDoubleArrayStorage::set(unsigned int index, double value) {
    const unsigned int slot = elements.insert(index);
    // A reused slot already lies inside values, so the vector grows only when a new slot past its
    // end is handed out; gaps are filled with 0.0.
    if (slot >= values.size())
        values.resize(std::size_t(slot) + 1, 0.0);
    values[slot] = value;
}

void DenseDoubleArrayStorage::clear() {
    elements.clear();
    // Swapping with an empty vector also releases the capacity, which plain clear() would keep, so
    // memoryBytes drops.
    std::vector<double>().swap(values);
}

std::size_t DenseDoubleArrayStorage::memoryBytes() const {
    return values.capacity() * sizeof(double) + elements.memoryBytes();
}

bool DenseDoubleArrayStorage::read(const PlugPath& path, Value& out) const {
    const unsigned int index = path.index[0];
    // kNoIndex reads the whole array as parallel index and value lists in ascending logical order.
    if (index == PlugPath::kNoIndex) {
        out = Value();
        ArrayValue& array = out.makeArray();
        for (const unsigned int i : elements.ordered()) {
            Numeric n;
            n.v[0] = value(i);
            array.indices.push_back(i);
            array.values.emplace_back(n);
        }
        return true;
    }
    if (!exists(index))
        return false;
    Numeric n;
    n.v[0] = value(index);
    out = Value(n);
    return true;
}

MStatus DenseDoubleArrayStorage::write(const PlugPath& path, const Value& value) {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex) {
        const ArrayValue* array = value.array();
        // Every index is checked before clear(), so a refused write leaves the old contents
        // untouched.
        if (array != nullptr &&
            !std::all_of(array->indices.begin(), array->indices.end(), nameable))
            return kIndexTooLarge;
        // A value that holds no array empties the storage.
        clear();
        if (array == nullptr)
            return MS::kSuccess;
        // Elements whose value is not numeric are stored as 0.0.
        for (std::size_t k = 0; k < array->indices.size(); ++k) {
            const Numeric* n = array->values[k].numeric();
            set(array->indices[k], n != nullptr ? n->v[0] : 0.0);
        }
        return MS::kSuccess;
    }
    if (!nameable(index))
        return kIndexTooLarge;
    const Numeric* n = value.numeric();
    set(index, n != nullptr ? n->v[0] : 0.0);
    return MS::kSuccess;
}

void DenseDoubleArrayStorage::materialize(const PlugPath& path) {
    const unsigned int index = path.index[0];
    if (!nameable(index) || exists(index))
        return;
    set(index, 0.0);
}

bool DenseDoubleArrayStorage::remove(const PlugPath& path) {
    const unsigned int slot = elements.erase(path.index[0]);
    if (slot == IndexSlots::kNone)
        return false;
    values[slot] = 0.0;
    return true;
}

void DenseDoubleArrayStorage::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    out = elements.ordered();
}

bool DenseDoubleArrayStorage::elementAt(const PlugPath& path, unsigned int physical,
                                        unsigned int& logical) const {
    // physical is a position in ascending logical order; past the end indexAt yields kNone and
    // this returns false.
    logical = elements.indexAt(physical);
    return logical != IndexSlots::kNone;
}

} // namespace host_detail
