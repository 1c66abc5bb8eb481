#include "DenseDoubleArrayStorage.h"

#include <algorithm>

namespace host_detail {

namespace {

// The dense part may always reach this far; beyond it, only up to twice the number of
// elements, so that its size stays proportional to what is stored.
constexpr std::size_t kFreeDenseSize = 1024;

} // namespace

bool DenseDoubleArrayStorage::exists(unsigned int index) const {
    if (index < flags.size())
        return flags[index] != 0;
    return tail.count(index) != 0;
}

double DenseDoubleArrayStorage::value(unsigned int index) const {
    if (index < flags.size())
        return flags[index] != 0 ? values[index] : 0.0;
    const auto it = tail.find(index);
    return it != tail.end() ? it->second : 0.0;
}

std::vector<unsigned int> DenseDoubleArrayStorage::existingIndices() const {
    std::vector<unsigned int> out;
    out.reserve(denseCount + tail.size());
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != 0)
            out.push_back(static_cast<unsigned int>(i));
    }
    for (const auto& element : tail)
        out.push_back(element.first);
    return out;
}

void DenseDoubleArrayStorage::grow(unsigned int count) {
    if (count <= flags.size())
        return;
    values.resize(count, 0.0);
    flags.resize(count, 0);
    // Elements of the tail that the dense part now covers move into it.
    const auto end = tail.lower_bound(count);
    for (auto it = tail.begin(); it != end; ++it) {
        values[it->first] = it->second;
        flags[it->first] = 1;
        ++denseCount;
    }
    tail.erase(tail.begin(), end);
}

bool DenseDoubleArrayStorage::denseCanReach(unsigned int index) const {
    const std::size_t elements = denseCount + tail.size() + 1;
    return std::size_t(index) < std::max(kFreeDenseSize, 2 * elements);
}

void DenseDoubleArrayStorage::set(unsigned int index, double value) {
    if (index >= flags.size() && denseCanReach(index))
        grow(index + 1);
    if (index >= flags.size()) {
        tail[index] = value;
        return;
    }
    values[index] = value;
    if (flags[index] == 0) {
        flags[index] = 1;
        ++denseCount;
    }
}

void DenseDoubleArrayStorage::clear() {
    std::fill(values.begin(), values.end(), 0.0);
    std::fill(flags.begin(), flags.end(), std::uint8_t(0));
    denseCount = 0;
    tail.clear();
}

bool DenseDoubleArrayStorage::read(const PlugPath& path, Value& out) const {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex) {
        out = Value();
        ArrayValue& array = out.makeArray();
        for (const unsigned int i : existingIndices()) {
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
        clear();
        const ArrayValue* array = value.array();
        if (array == nullptr)
            return MS::kSuccess;
        for (std::size_t k = 0; k < array->indices.size(); ++k) {
            const Numeric* n = array->values[k].numeric();
            set(array->indices[k], n != nullptr ? n->v[0] : 0.0);
        }
        return MS::kSuccess;
    }
    const Numeric* n = value.numeric();
    set(index, n != nullptr ? n->v[0] : 0.0);
    return MS::kSuccess;
}

void DenseDoubleArrayStorage::materialize(const PlugPath& path) {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex || exists(index))
        return;
    set(index, 0.0);
}

bool DenseDoubleArrayStorage::remove(const PlugPath& path) {
    const unsigned int index = path.index[0];
    if (index >= flags.size())
        return tail.erase(index) != 0;
    if (flags[index] == 0)
        return false;
    values[index] = 0.0;
    flags[index] = 0;
    --denseCount;
    return true;
}

void DenseDoubleArrayStorage::indices(const PlugPath&, std::vector<unsigned int>& out) const {
    out = existingIndices();
}

} // namespace host_detail
