#pragma once

// How a command file becomes its lines, for the loader and for the check that reads a
// command file without running it: both must see exactly the same lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

// Reads the whole command file at `path` into `contents`; false when it cannot be read
// (a directory is never a command file).
bool readCommandFile(const std::string& path, std::string& contents);

// The loader's message for a command file that cannot be read.
std::string unreadableFileMessage(std::string_view path);

// The next line of `contents` from `offset` (moved on behind it), without its line end
// (LF or CR LF), cut to 255 characters; false when no line is left. A Ctrl-Z ends the
// file, as it did for text files of the old platform.
bool takeLine(std::string_view contents, std::size_t& offset, std::string_view& line);

// What the loader's pre-pass sees at the start of a line: its first word, up to a blank,
// and whether that word opens or ends a routine. The pre-pass knows nothing of remarks
// and strings.
struct LineStart {
  enum class Kind { Other, RoutineHeader, RoutineEnd };
  Kind kind = Kind::Other;       // what the first word does
  std::string firstWord;         // the first word in capitals
  std::uint16_t wordEnd = 1;     // the column behind the first word
  std::string routineName;       // RoutineHeader: the name behind the word, in capitals
  std::uint16_t nameEnd = 1;     // RoutineHeader: the column behind the name
};

LineStart readLineStart(std::string_view line);

}  // namespace tarnwell
