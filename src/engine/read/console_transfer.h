#pragma once

// What WRITE, WRITELN, READ and READLN do once their tokens are read, shared by their
// readers (console_statements.cpp) and their plans (plan_console.cpp).

#include <string_view>

#include "values/real.h"
#include "values/value_type.h"

namespace tarnwell {

class Interpreter;
class TextFile;
struct Variable;
enum class LineEnd : bool;

// Where WRITE and WRITELN put their output: the console window or a TEXT file. While an
// I/O error code is pending, nothing is written.
class OutputTarget {
 public:
  OutputTarget(Interpreter& interpreter, TextFile* file) : interpreter_(interpreter), file_(file) {}

  void write(std::string_view text);
  // A number or a string with the format in force (negative for none).
  void writeNumber(Real value, Real format);
  void writeText(std::string_view text, Real format);

 private:
  void writeAligned(std::string_view text, Real format);

  Interpreter& interpreter_;  // whose console and pending code are used
  TextFile* file_;            // the file written to; null for the console window
};

// Whether READ and READLN can read into a variable of this type.
bool isReadable(ValueType type);

// Reads into `variable` from `file` (null: the console), by the variable's type; with a
// line end (READLN), the rest of the line and its end are passed over and a read fault
// of the file is kept as the pending code.
void readIntoVariable(Interpreter& interpreter, TextFile* file, const Variable& variable, LineEnd lineEnd);

}  // namespace tarnwell
