#pragma once

// A fixed-size, heap-owned array of plain values. The size is only ever set explicitly and
// every size change throws the old contents away, so the buffer never pays for copying or
// zero-filling what its users are about to overwrite anyway. Move-only: copies of bulk data
// are always spelled out with set().

#include "core/assertions.h"

#include <algorithm>
#include <cstdint>
#include <utility>

template <typename T>
class SimpleBuffer {
public:
    SimpleBuffer() = default;
    explicit SimpleBuffer(std::uint64_t initialSize) { resize(initialSize); }
    ~SimpleBuffer() { delete[] array; }

    SimpleBuffer(const SimpleBuffer&) = delete;
    SimpleBuffer& operator=(const SimpleBuffer&) = delete;

    SimpleBuffer(SimpleBuffer&& other) noexcept
        : size(std::exchange(other.size, 0)), array(std::exchange(other.array, nullptr)),
          endPtr(std::exchange(other.endPtr, nullptr)) {}

    SimpleBuffer& operator=(SimpleBuffer&& other) noexcept {
        if (this != &other) {
            delete[] array;
            size = std::exchange(other.size, 0);
            array = std::exchange(other.array, nullptr);
            endPtr = std::exchange(other.endPtr, nullptr);
        }
        return *this;
    }

    // New elements are left uninitialized: callers overwrite every element.
    void resize(std::uint64_t n) {
        if (n == size)
            return;
        T* fresh = n > 0 ? new T[n] : nullptr;
        delete[] array;
        array = fresh;
        endPtr = fresh != nullptr ? fresh + n : nullptr;
        size = n;
    }

    void release() { resize(0); }

    T* get() { return array; }
    const T* get() const { return array; }
    T* getEnd() { return endPtr; }
    const T* getEnd() const { return endPtr; }

    T* get(std::uint64_t offset) {
        VRDL2_ASSERT(offset < size);
        return array + offset;
    }
    const T* get(std::uint64_t offset) const {
        VRDL2_ASSERT(offset < size);
        return array + offset;
    }

    void set(std::uint64_t offset, const T& value) {
        VRDL2_ASSERT(offset < size);
        array[offset] = value;
    }

    void setValues(const T& value) { std::fill(array, endPtr, value); }

    // `size` here is the number of elements to copy, not the buffer's size.
    void copyFrom(const T* anotherBuffer, std::uint64_t offset, std::uint64_t size) {
        if (size == 0)
            return;
        VRDL2_ASSERT(anotherBuffer != nullptr);
        VRDL2_ASSERT(this->size >= offset + size);
        std::copy_n(anotherBuffer, size, array + offset);
    }

    void set(const T* source, std::uint64_t count) {
        resize(count);
        copyFrom(source, 0, count);
    }
    void set(const SimpleBuffer& other) { set(other.array, other.size); }

    // Hands the contents to memory owned by someone else (host geometry and colour buffers).
    void copyTo(T* destination) const {
        VRDL2_ASSERT(size != 0);
        std::copy_n(array, size, destination);
    }

    bool empty() const { return array == nullptr || size == 0; }

    // Number of elements; read it, change it only through resize().
    std::uint64_t size = 0;

private:
    T* array = nullptr;
    T* endPtr = nullptr;
};
