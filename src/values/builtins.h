#pragma once

// The built-in function library: mathematics on REAL values, conversions between
// numbers, characters and strings, string editing, the pseudo-random generator and raw
// heap blocks, entered into every interpreter as native functions.

namespace tarnwell {

class Interpreter;

// Registers the 29 built-in functions with their parameters, in the system's order.
void registerBuiltinFunctions(Interpreter& interpreter);

}  // namespace tarnwell
