#pragma once

// Where the lines of a command file that the host put together from pieces came from:
// the code given on the command line for the hooks, written into routines the host
// framed it with. A report then points into the piece the user wrote (-e:1:8) rather
// than into a text nobody sees. A command file read from a file has an empty map: each
// line is its own place.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnwell {

// A place in a piece of a command file, or in the command file itself.
struct SourcePlace {
  std::string file;           // the piece as the user names it ("-e"); empty: the command file itself
  std::int32_t line = 0;      // the line within it, 1 for the first; 0 before any line
  std::uint16_t column = 0;   // the 1-based column of that line
  std::int32_t textLine = 0;  // the line of the command file that holds that line's text
};

// The place of each line of a command file, line 1 first.
class SourceMap {
 public:
  // Adds the place of the next line of the command file. A `column` of 0 keeps the
  // column of a report on that line; any other column replaces it: a line the host
  // wrote (a routine's header or end) points at a fixed place of the piece.
  void addLine(SourcePlace place) { lines_.push_back(std::move(place)); }
  bool empty() const { return lines_.empty(); }

  // The place a report at `line` and `column` of the command file stands for. A line
  // behind the last (the end of the file) is the place of the last line; without a map,
  // and before any line, the place is the command file's own.
  SourcePlace placeOf(std::int32_t line, std::uint16_t column) const;

 private:
  std::vector<SourcePlace> lines_;  // the place of line n at index n - 1
};

// "Illegal Statement at line L, offset C": the message of a word that begins no
// statement, which names its own place.
std::string illegalStatementMessage(const SourcePlace& place);

}  // namespace tarnwell
