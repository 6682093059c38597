#pragma once

#include <cstddef>
#include <functional>

namespace tarnwell {

// Runs `body` on a thread with a large stack and waits for its result, so that deep
// recursion in a command file meets the engine's own limit long before the end of the
// stack. `body` is given the stack size it runs on. When no such thread can be made,
// smaller stacks are tried, and last the calling thread (with the size 0).
int runOnLargeStack(const std::function<int(std::size_t stackSize)>& body);

}  // namespace tarnwell
