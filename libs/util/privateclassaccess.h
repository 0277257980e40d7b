#pragma once

// Qt exports no type information for its private classes, so the checked
// build's dynamic-type check (UndefinedBehaviorSanitizer's vptr check)
// cannot look at them, and a program that casts to one would not even
// link there: a function that reads a private side of Qt is left out of
// that check.
#if defined(__clang__) || defined(__GNUC__)
#define CORVETH_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define CORVETH_NO_VPTR_CHECK
#endif
