#include "core/assertions.h"

#include <cstdio>
#include <cstdlib>

namespace vrdl2 {
void assertionFailed(const char* expression, const char* file, int line) {
    // Flushing before abort matters because abort does not flush stdio buffers, so the message
    // would otherwise be lost.
    std::fprintf(stderr, "Assertion failed: \"%s\" in %s at line %d\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}
} // namespace vrdl2
