#pragma once

#include <cstddef>
#include <functional>

namespace tarnwell {

// Runs `body` on a large stack and returns its result, so that deep recursion in a
// command file meets the engine's own limit long before the end of the stack: a stack of
// its own on the calling thread (on a thread of its own under AddressSanitizer). `body`
// is given the stack size it runs on. When no such stack can be made, smaller ones are
// tried, and last the calling thread's own stack (with the size 0).
int runOnLargeStack(const std::function<int(std::size_t stackSize)>& body);

}  // namespace tarnwell
