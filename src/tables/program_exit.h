#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwell {

// Every exit code the program ends with, in one place.
enum class ExitCode : int {
  Success = 0,            // the run ended, or a command file ended it with HALT
  HostError = 1,          // "Tarnwell Error: ...": no command file, no processFile, a lost file
  EntryMissing = 1,       // the run ended, but an entry of the file list named nothing
  UsageError = 2,         // the command line cannot be understood
  TableWalkPastEnd = 8,   // a table walk passed its end a second time
  ScriptError = 100,      // a script error, reported on the console
  UserAbort = 130,        // Ctrl-C
  RecordIndexFault = 213, // run-time error 213: no record at a table position
  OutOfMemory = 214,      // run-time error 214: a table or the heap cannot grow
};

constexpr int toInt(ExitCode code) { return static_cast<int>(code); }

// The prefix of every host error the program prints.
constexpr std::string_view hostErrorPrefix = "Tarnwell Error: ";
// The report of a run-time error: "Runtime error " and its exit code.
inline std::string runtimeErrorReport(ExitCode code) { return "Runtime error " + std::to_string(toInt(code)); }
// The report of run-time error 214 when memory runs out outside a table.
constexpr std::string_view outOfMemoryReport = "Runtime error 214: out of memory";
// The host error of a run that a fault of the program itself ended.
constexpr std::string_view internalFaultMessage = "the run ended on a fault of the program";
// The host error of a run that the user stopped (Ctrl-C, Cancel).
constexpr std::string_view userAbortMessage = "User Abort";

// The one way the program ends early: a script error, HALT, a table walk past its end,
// or a fault of the record tables. Library code throws it; the run's outcome (host/run.h)
// turns it into an exit code and a report.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(ExitCode exitCode, std::string message = {})
      : exitCode_(exitCode), message_(std::move(message)) {}

  ExitCode exitCode() const noexcept { return exitCode_; }
  // Text for standard error, such as "Runtime error 213"; empty when the cause was
  // already reported on the console.
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  ExitCode exitCode_;
  std::string message_;
};

}  // namespace tarnwell
