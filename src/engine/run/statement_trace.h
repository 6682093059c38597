#pragma once

// A trace of a run (--trace): each statement of the command file told as it starts,
// with its place and its line, through an interface the host fills (the engine never
// writes to standard error itself). The engine tells statements only while it runs by
// reading alone, where every statement passes through the statement lists; the
// tracing costs the statements nothing while no tracer is set (see
// Interpreter::countStatement).

#include <cstdint>
#include <string_view>

namespace tarnwell {

// One statement that starts, or a hook that the host calls (its header's line).
struct TracedStatement {
  std::string_view file;  // the command file as the host named it, or the option of a piece ("-e")
  std::int32_t line = 0;  // the line within it, 1 for the first
  std::string_view text;  // the text of that line of the command file, without the blanks at its ends
};

// Where a trace goes: the command-line program writes it on standard error.
class StatementTracer {
 public:
  virtual ~StatementTracer() = default;
  virtual void traceStatement(const TracedStatement& statement) = 0;
};

}  // namespace tarnwell
