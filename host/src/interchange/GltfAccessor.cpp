/*
 * Turns glTF accessors into arrays of numbers after checking each index, type, component kind and
 * byte range against the model. denseRange does the checks and yields a ByteRange over the buffer
 * bytes, with viewRange proving every element fits. convert and convertRange then turn each
 * component to the wanted type, scaling normalized integers. read fills a zeroed array from the
 * dense range and lays the sparse entries over it; the readAccessor overloads are its typed entry
 * points. AccessorReader keeps the checked range and converts on demand, except for sparse
 * accessors, which it reads whole into doubles first.
 */
#include "GltfAccessor.h"

#include <cstring>

namespace host_interchange {

namespace {

// A checked run of elements; stride is the distance in bytes between the starts of two elements.
struct ByteRange {
    const unsigned char* data = nullptr; // null: all zeros
    std::size_t stride = 0;
    std::size_t count = 0;
};

// For example, VEC3 gives 3 and MAT4 gives 16. denseRange has already compared the accessor's type
// with the caller's before any use here.
std::size_t componentsOf(const tinygltf::Accessor& accessor) {
    return std::size_t(tinygltf::GetNumComponentsInType(std::uint32_t(accessor.type)));
}

// The packed size of one element, for example VEC3 float is 3 * 4 = 12 bytes and VEC4 unsigned
// byte is 4.
std::size_t elementSizeOf(const tinygltf::Accessor& accessor) {
    return componentsOf(accessor) *
           std::size_t(tinygltf::GetComponentSizeInBytes(std::uint32_t(accessor.componentType)));
}

// Maps the component type and its normalized flag to one bit of kinds. Normalized unsigned int is
// never accepted, and signed byte or short only when normalized. With kFloat |
// kNormalizedUnsigned, a normalized unsigned byte passes but a plain one does not.
bool kindAllowed(int componentType, bool normalized, unsigned kinds) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return (kinds & kFloat) != 0;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return (kinds & (normalized ? kNormalizedUnsigned : kUnsignedInteger)) != 0;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return !normalized && (kinds & kUnsignedInteger) != 0;
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return normalized && (kinds & kNormalizedSigned) != 0;
    default:
        return false;
    }
}

// The bytes of `count` elements of elementSize bytes at `offset` in buffer view `view`, with
// the view's stride (or packed when it has none); false when they do not all lie inside it.
bool viewRange(const tinygltf::Model& model, int view, std::size_t offset, std::size_t count,
               std::size_t elementSize, bool strided, ByteRange& out) {
    if (view < 0 || std::size_t(view) >= model.bufferViews.size())
        return false;
    const tinygltf::BufferView& bufferView = model.bufferViews[std::size_t(view)];
    if (bufferView.buffer < 0 || std::size_t(bufferView.buffer) >= model.buffers.size())
        return false;
    const std::size_t bufferSize = model.buffers[std::size_t(bufferView.buffer)].data.size();
    // The view's end is tested by subtraction, after byteOffset is known to be within the buffer,
    // so no sum can wrap.
    if (bufferView.byteOffset > bufferSize ||
        bufferView.byteLength > bufferSize - bufferView.byteOffset)
        return false;
    // Sparse parts pass strided false because glTF packs them tightly. A VEC3 float in a view with
    // byteStride 16 steps 16 bytes; with no stride it steps 12.
    const std::size_t stride =
        strided && bufferView.byteStride != 0 ? bufferView.byteStride : elementSize;
    // A smaller stride would overlap elements. Checking offset here also keeps room from wrapping
    // below zero.
    if (stride < elementSize || offset > bufferView.byteLength)
        return false;
    // Example: byteLength 100, offset 4, element 12, stride 16 give room 96. Six elements pass,
    // since (96 - 12) / 16 = 5, and the last one ends at 5 * 16 + 12 = 92. Seven fail.
    const std::size_t room = bufferView.byteLength - offset;
    // count elements take (count - 1) * stride + elementSize bytes; dividing first keeps the
    // product from overflowing.
    if (count > 0 && (room < elementSize || count - 1 > (room - elementSize) / stride))
        return false;
    // The range points into the model's buffer, so the model must outlive it and any
    // AccessorReader opened on it.
    out.data =
        model.buffers[std::size_t(bufferView.buffer)].data.data() + bufferView.byteOffset + offset;
    out.stride = stride;
    out.count = count;
    return true;
}

// memcpy reads the component whatever the alignment of its bytes; offsets and strides are not
// checked for alignment.
template <typename Component>
Component loadComponent(const unsigned char* bytes) {
    Component value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Element values as T, converted from the component type (normalized when asked).
template <typename T, typename Component>
void convertRange(const ByteRange& range, std::size_t components, bool normalized, double scale,
                  T* out) {
    // Output is packed element after element, whatever the source stride.
    for (std::size_t e = 0; e < range.count; ++e) {
        const unsigned char* element = range.data + e * range.stride;
        for (std::size_t c = 0; c < components; ++c) {
            const Component raw = loadComponent<Component>(element + c * sizeof(Component));
            if (normalized) {
                const double value = double(raw) * scale;
                // glTF defines normalized signed values as max(c / scale, -1): -128 / 127 =
                // -1.0079 becomes -1. Unsigned values never reach the clamp.
                out[e * components + c] = static_cast<T>(value < -1.0 ? -1.0 : value);
            } else {
                out[e * components + c] = static_cast<T>(raw);
            }
        }
    }
}

// kindAllowed has already rejected every other component type, so default leaves out as it is.
// Float and unsigned int ignore the normalized flag.
template <typename T>
void convert(const ByteRange& range, int componentType, std::size_t components, bool normalized,
             T* out) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        convertRange<T, float>(range, components, false, 1.0, out);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        convertRange<T, std::uint8_t>(range, components, normalized, 1.0 / 255.0, out);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        convertRange<T, std::uint16_t>(range, components, normalized, 1.0 / 65535.0, out);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        convertRange<T, std::uint32_t>(range, components, false, 1.0, out);
        break;
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        convertRange<T, std::int8_t>(range, components, normalized, 1.0 / 127.0, out);
        break;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        convertRange<T, std::int16_t>(range, components, normalized, 1.0 / 32767.0, out);
        break;
    default:
        break;
    }
}

// Sparse substitution: `count` indices (ascending is not required) and as many elements.
template <typename T>
bool applySparse(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                 std::size_t components, std::size_t elementSize, const std::string& what,
                 std::vector<T>& out, std::string& error) {
    const auto& sparse = accessor.sparse;
    const int indexType = sparse.indices.componentType;
    // The sparse count may not exceed the base's element count, offsets must not be negative, and
    // indices must be unsigned.
    if (sparse.count < 0 || std::size_t(sparse.count) > accessor.count ||
        sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0 ||
        (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
         indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
        error = what + ": bad sparse accessor";
        return false;
    }
    const std::size_t count = std::size_t(sparse.count);
    ByteRange indexRange, valueRange;
    // Indices and values are both read packed, the indices one component of the index type each.
    if (!viewRange(model, sparse.indices.bufferView, std::size_t(sparse.indices.byteOffset), count,
                   std::size_t(tinygltf::GetComponentSizeInBytes(std::uint32_t(indexType))), false,
                   indexRange) ||
        !viewRange(model, sparse.values.bufferView, std::size_t(sparse.values.byteOffset), count,
                   elementSize, false, valueRange)) {
        error = what + ": the sparse accessor does not fit its buffer";
        return false;
    }
    std::vector<std::uint32_t> indices(count);
    convert(indexRange, indexType, 1, false, indices.data());
    std::vector<T> values(count * components);
    // Values use the accessor's own component type and normalization, so they convert as the base
    // does.
    convert(valueRange, accessor.componentType, components, accessor.normalized, values.data());
    // out holds accessor.count elements, and each index is checked against that count before its
    // copy. Entries are applied in order, so a repeated index keeps its last value. Example with 3
    // components and indices {2, 0}: values[0..2] go to out[6..8], values[3..5] to out[0..2].
    for (std::size_t i = 0; i < count; ++i) {
        if (indices[i] >= accessor.count) {
            error = what + ": a sparse index is out of range";
            return false;
        }
        std::memcpy(&out[indices[i] * components], &values[i * components], components * sizeof(T));
    }
    return true;
}

// The checked range of a dense accessor (count zeros when it has no buffer view).
bool denseRange(const tinygltf::Model& model, int index, int type, unsigned kinds,
                const std::string& what, ByteRange& range, std::string& error) {
    // Checks run from the index to the type, then the kind, then the bytes; each failure names
    // `what`.
    if (index < 0 || std::size_t(index) >= model.accessors.size()) {
        error = what + ": no such accessor";
        return false;
    }
    const tinygltf::Accessor& accessor = model.accessors[std::size_t(index)];
    if (accessor.type != type) {
        error = what + ": the accessor has the wrong type";
        return false;
    }
    if (!kindAllowed(accessor.componentType, accessor.normalized, kinds)) {
        error = what + ": the accessor has a component type that is not allowed here";
        return false;
    }
    // Reset so data is null when the accessor has no view.
    range = ByteRange();
    if (accessor.bufferView < 0) {
        // With no view, nothing in the file bounds the count, so the cap keeps a bare number from
        // sizing a huge array.
        if (accessor.count > kMaxZeroAccessorCount) {
            error = what + ": too many elements in an accessor without data";
            return false;
        }
        range.count = accessor.count;
        return true;
    }
    if (!viewRange(model, accessor.bufferView, accessor.byteOffset, accessor.count,
                   elementSizeOf(accessor), true, range)) {
        error = what + ": the accessor's " + std::to_string(accessor.count) +
                " elements do not fit its buffer";
        return false;
    }
    return true;
}

template <typename T>
bool read(const tinygltf::Model& model, int index, int type, unsigned kinds,
          const std::string& what, std::vector<T>& out, std::string& error) {
    ByteRange range;
    if (!denseRange(model, index, type, kinds, what, range, error))
        return false;
    const tinygltf::Accessor& accessor = model.accessors[std::size_t(index)];
    const std::size_t components = componentsOf(accessor);
    // Zeros first: an accessor without data reads as zeros, and a sparse one is laid over this
    // base.
    out.assign(range.count * components, T(0));
    if (range.data != nullptr)
        convert(range, accessor.componentType, components, accessor.normalized, out.data());
    // Sparse entries come after the dense values, so they replace them.
    if (accessor.sparse.isSparse &&
        !applySparse(model, accessor, components, elementSizeOf(accessor), what, out, error))
        return false;
    return true;
}

} // namespace

// The template stays in this file; these overloads give it the three types the header declares.
bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<double>& out, std::string& error) {
    return read(model, index, type, kinds, what, out, error);
}

bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<float>& out, std::string& error) {
    return read(model, index, type, kinds, what, out, error);
}

bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<std::uint32_t>& out, std::string& error) {
    return read(model, index, type, kinds, what, out, error);
}

// Nothing is changed when denseRange fails. Otherwise the layout is copied from the accessor, and
// a sparse accessor is read whole into dense.
bool AccessorReader::open(const tinygltf::Model& model, int index, int type, unsigned kinds,
                          const std::string& what, std::string& error) {
    ByteRange range;
    if (!denseRange(model, index, type, kinds, what, range, error))
        return false;
    const tinygltf::Accessor& accessor = model.accessors[std::size_t(index)];
    components = componentsOf(accessor);
    componentType = accessor.componentType;
    componentSize =
        std::size_t(tinygltf::GetComponentSizeInBytes(std::uint32_t(accessor.componentType)));
    normalized = accessor.normalized;
    elements = range.count;
    data = range.data;
    stride = range.stride;
    // Cleared so a reopened reader does not keep the last accessor's values.
    dense.clear();
    if (accessor.sparse.isSparse) {
        // data is nulled before read, so value and values take the dense path afterwards.
        data = nullptr;
        return read(model, index, type, kinds, what, dense, error);
    }
    return true;
}

// The caller keeps first + count within count(); out receives count * components doubles. Example:
// first 10, count 2 and 3 components fill out[0..5] from elements 10 and 11. With no data and an
// empty dense array, the result is zeros.
void AccessorReader::values(std::size_t first, std::size_t count, double* out) const {
    if (data == nullptr) {
        for (std::size_t i = 0; i < count * components; ++i)
            out[i] = dense.empty() ? 0.0 : dense[first * components + i];
        return;
    }
    ByteRange range;
    // viewRange proved every element lies in the view, so any in-range first stays inside it.
    range.data = data + first * stride;
    range.stride = stride;
    range.count = count;
    convert(range, componentType, components, normalized, out);
}

// Returns the declared count without checking type or buffer; an index outside the list gives 0.
std::size_t accessorCount(const tinygltf::Model& model, int index) {
    if (index < 0 || std::size_t(index) >= model.accessors.size())
        return 0;
    return model.accessors[std::size_t(index)].count;
}

} // namespace host_interchange
