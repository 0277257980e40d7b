#pragma once

#include <cstddef>

// Fibres: stacks of their own between which one thread switches
// cooperatively. A thread takes part through a fibre made from the thread
// itself; other fibres run an entry function on a guarded stack.
namespace Fibre {

struct Handle;
using Entry = void (*)(void *data);

// A fibre standing for the calling thread, which is running it.
Handle *fromThread();

// A new fibre that calls `entry(data)` when first switched to. The entry
// must never return: a fibre ends by switching away for good. Null when
// the stack could not be made.
Handle *create(std::size_t stackSize, Entry entry, void *data);

// The fibre running on the calling thread (null when the thread has none).
Handle *current();

// Suspends `from`, which must be the running fibre, and runs `to`. Returns
// when another fibre switches back to `from`.
void switchTo(Handle *from, Handle *to);

// Frees a fibre that is not running. The stack of a suspended fibre is
// unwound first, so the objects living on it are destroyed.
void destroy(Handle *fibre);

// The lowest address and the size of the fibre's stack (for a thread's
// fibre, the thread's stack). False when they are not known.
bool stackLimits(const Handle *fibre, void **base, std::size_t *size);

} // namespace Fibre
