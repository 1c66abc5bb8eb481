#include "DenseDoubleArrayStorage.h"

#include <maya/MString.h>

#include <algorithm>

namespace host_detail {

namespace {
constexpr unsigned int kMinPlugLimit = 1u << 22;
} // namespace

void DenseDoubleArrayStorage::grow(unsigned int count) {
    if (count <= flags.size())
        return;
    values.resize(count, 0.0);
    flags.resize(count, 0);
}

MStatus DenseDoubleArrayStorage::checkPlugIndex(unsigned int index) const {
    // A script cannot make the array allocate without limit.
    if (index >= std::max(kMinPlugLimit, 2 * size()))
        return MStatus(MS::kInvalidParameter, "array index is beyond what the attribute can hold");
    return MS::kSuccess;
}

bool DenseDoubleArrayStorage::read(const PlugPath& path, Value& out) const {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex) {
        out = Value();
        ArrayValue& array = out.makeArray();
        for (unsigned int i = 0; i < size(); ++i) {
            if (flags[i] == 0)
                continue;
            Numeric n;
            n.v[0] = values[i];
            array.indices.push_back(i);
            array.values.emplace_back(n);
        }
        return true;
    }
    if (!exists(index))
        return false;
    Numeric n;
    n.v[0] = values[index];
    out = Value(n);
    return true;
}

MStatus DenseDoubleArrayStorage::write(const PlugPath& path, const Value& value) {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex) {
        const ArrayValue* array = value.array();
        if (array != nullptr) {
            for (unsigned int i : array->indices) {
                const MStatus status = checkPlugIndex(i);
                if (!status)
                    return status;
            }
        }
        std::fill(values.begin(), values.end(), 0.0);
        std::fill(flags.begin(), flags.end(), std::uint8_t(0));
        if (array == nullptr)
            return MS::kSuccess;
        for (std::size_t k = 0; k < array->indices.size(); ++k) {
            const Numeric* n = array->values[k].numeric();
            grow(array->indices[k] + 1);
            set(array->indices[k], n != nullptr ? n->v[0] : 0.0);
        }
        return MS::kSuccess;
    }
    const MStatus status = checkPlugIndex(index);
    if (!status)
        return status;
    const Numeric* n = value.numeric();
    grow(index + 1);
    set(index, n != nullptr ? n->v[0] : 0.0);
    return MS::kSuccess;
}

void DenseDoubleArrayStorage::materialize(const PlugPath& path) {
    const unsigned int index = path.index[0];
    if (index == PlugPath::kNoIndex || !checkPlugIndex(index) || exists(index))
        return;
    grow(index + 1);
    set(index, 0.0);
}

bool DenseDoubleArrayStorage::remove(const PlugPath& path) {
    const unsigned int index = path.index[0];
    if (!exists(index))
        return false;
    values[index] = 0.0;
    flags[index] = 0;
    return true;
}

void DenseDoubleArrayStorage::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    out.clear();
    for (unsigned int i = 0; i < size(); ++i) {
        if (flags[i] != 0)
            out.push_back(i);
    }
}

} // namespace host_detail
