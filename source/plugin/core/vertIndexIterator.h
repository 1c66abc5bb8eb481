#pragma once

// Walks over a set of vertex indices without caring whether they form an interval or an
// explicit list. Hot loops over flat arrays should not go through the virtual calls; these
// serve code that walks a few vertices at a time.

#include <cstddef>

template <typename T>
class AbstractVertIndexIterator {
public:
    virtual bool isDone() const = 0;
    virtual void next() = 0;
    virtual void reset() = 0;
    virtual T index() const = 0;
    virtual ~AbstractVertIndexIterator() = default;
};

// first .. last inclusive. Exhaustion is a flag rather than current > last so that a range
// ending at the largest value of T does not wrap around.
template <typename T>
class VertIndexIteratorRange : public AbstractVertIndexIterator<T> {
public:
    VertIndexIteratorRange(T first, T last) : first(first), last(last) { reset(); }

    bool isDone() const override { return exhausted; }
    void next() override {
        if (current == last)
            exhausted = true;
        else
            ++current;
    }
    void reset() override {
        current = first;
        exhausted = first > last;
    }
    T index() const override { return current; }

private:
    T first;
    T last;
    T current{};
    bool exhausted = false;
};

// Walks a caller-owned array, which must outlive the iterator.
template <typename T>
class VertIndexIteratorRandom : public AbstractVertIndexIterator<T> {
public:
    VertIndexIteratorRandom(const T* indices, std::size_t count) : indices(indices), count(count) {}

    bool isDone() const override { return position >= count; }
    void next() override { ++position; }
    void reset() override { position = 0; }
    T index() const override { return indices[position]; }

private:
    const T* indices;
    std::size_t count;
    std::size_t position = 0;
};
