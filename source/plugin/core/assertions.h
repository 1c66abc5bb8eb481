#pragma once

// Contract checks. They guard programming errors of callers, never user input: a failed
// check prints the expression text and the source path (relative to the project root) and
// stops the process. Compiled out unless VRDL2_ASSERTIONS is set.

namespace vrdl2 {
[[noreturn]] void assertionFailed(const char* expression, const char* file, int line);
}

#if defined(VRDL2_ASSERTIONS) && VRDL2_ASSERTIONS
#define VRDL2_ASSERT(expr)                                                                         \
    ((expr) ? static_cast<void>(0) : ::vrdl2::assertionFailed(#expr, __FILE__, __LINE__))
// For checks whose documented text is not the literal expression.
#define VRDL2_ASSERT_TEXT(expr, text)                                                              \
    ((expr) ? static_cast<void>(0) : ::vrdl2::assertionFailed(text, __FILE__, __LINE__))
#else
#define VRDL2_ASSERT(expr) static_cast<void>(0)
#define VRDL2_ASSERT_TEXT(expr, text) static_cast<void>(0)
#endif
