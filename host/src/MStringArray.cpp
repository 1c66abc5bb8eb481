/*
 * Finds a string's first index by exact comparison, -1 when absent, and prints arrays as items
 * joined by ', '.
 */
#include <maya/MStringArray.h>

#include <ostream>

int MStringArray::indexOf(const MString& text) const {
    for (unsigned int i = 0; i < length(); ++i) {
        if (values[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

std::ostream& operator<<(std::ostream& out, const MStringArray& array) {
    for (unsigned int i = 0; i < array.length(); ++i) {
        if (i > 0)
            out << ", ";
        out << array[i];
    }
    return out;
}
