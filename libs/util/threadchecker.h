#pragma once

// CORVETH_THREAD_CHECKER is defined in a build with the thread checker
// (-fsanitize=thread, as GCC and clang each tell it).

#if defined(__SANITIZE_THREAD__)
#define CORVETH_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVETH_THREAD_CHECKER 1
#endif
#endif
