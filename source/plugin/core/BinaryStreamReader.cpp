/*
 * Implements the checked reads. take moves the position only after checking the bytes left, and
 * requireElements checks a count read from the data before anything is allocated for it.
 */
#include "core/BinaryStreamReader.h"

std::string BinaryStreamReader::readString() {
    const unsigned int length = readValue<unsigned int>();
    // The length is checked against the bytes left before the string is built, so a huge stored
    // length throws instead of allocating.
    requireElements(length, 1, "text");
    const char* text = take(length);
    return std::string(text, length);
}

const char* BinaryStreamReader::take(std::size_t count) {
    if (count > remaining())
        throw StoredDataError("the data ends early");
    const char* start = position;
    position += count;
    return start;
}

void BinaryStreamReader::requireElements(std::uint64_t count, std::size_t elementSize,
                                         const char* what) const {
    // Divides instead of multiplying so that a huge count cannot overflow into a small size.
    if (elementSize != 0 && count > remaining() / elementSize)
        throw StoredDataError(std::string("the data ends early (") + what + " longer than the " +
                              "bytes left)");
}
