#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tarnwell {

// The one way the program ends early: a script error (100), HALT (0), a table walk
// past its end (8), or a fault of the record tables (213, 214). Library code throws
// it; the front end catches it, writes out open files, prints `message` (if any) on
// standard error and ends with `exitCode`.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int exitCode, std::string message = {})
      : exitCode_(exitCode), message_(std::move(message)) {}

  int exitCode() const noexcept { return exitCode_; }
  // Text for standard error, such as "Runtime error 213"; empty when the cause was
  // already reported on the console.
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int exitCode_;
  std::string message_;
};

}  // namespace tarnwell
