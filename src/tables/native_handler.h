#pragma once

namespace tarnwell {

class Interpreter;

// The body of a native function: it reads its arguments from the current argument
// block of the interpreter's call area, writes its result slot and sets callSucceeded.
using NativeHandler = void (*)(Interpreter& interpreter);

}  // namespace tarnwell
