#pragma once

// Random bytes from the operating system's cryptographic generator.

#include <cstddef>

namespace SecureRandom {

// Fills `length` bytes at `buffer` from the kernel's cryptographic random
// source (getrandom(2)), retrying on interruption and short reads. Returns
// false when the source cannot deliver; the buffer's content is then
// unspecified and must not be used.
bool fill(void *buffer, std::size_t length);

} // namespace SecureRandom
