#pragma once

// The check of a command file without running it (tarnwell --check). It reads the file
// as the loader does, then the routines that run: the hooks, and every routine that code
// which runs calls, each statement and expression as the engine would read it, every
// branch of an IF or SWITCH, every loop body. It finds the loader's errors, routine
// headers that cannot be read, IFs, loops and SWITCH statements without their end words,
// unbalanced loop ends, declaration blocks, words that begin no statement, expressions
// that cannot be read, calls of routines defined nowhere or with the wrong arguments,
// and words that no declaration names.
//
// It reports only what is certain: a problem the run meets whenever it reaches that
// place, whatever the files and values. What depends on values (a division by a
// variable that holds zero, a function that fails for its argument), on the order in
// which declarations run, or on the files and the console, is left to the run. Code the
// run never reaches (an IF branch whose condition is the constant FALSE, statements
// behind RETURN, routines nobody calls) is not judged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/check_reader.h"
#include "engine/diagnostic.h"
#include "engine/host_library.h"
#include "engine/source_map.h"
#include "values/value_type.h"

namespace tarnwell {

// A routine header at the start of a line, as the loader's pre-pass notes it.
struct RoutineHeaderPlace {
  std::string name;              // the name as written, cut to the name width
  std::string headerWord;        // PROCEDURE, FUNCTION or ROUTINE, in capitals
  std::int32_t line = 0;         // the header's line
  std::uint16_t nameStart = 1;   // the 1-based column of the name's first character
  std::uint16_t nameEnd = 1;     // the column behind the name
  std::int32_t endLine = 0;      // the line of its end word; 0 when none follows
};

// What a name that a declaration gives is.
enum class DeclarationKind { Global, Local, Parameter };

// A name that "name : type" gives in a GLOBAL, LOCAL or VAR block or a routine header,
// where the file read from its first line holds it.
struct DeclarationPlace {
  std::string name;              // as written
  ValueType type{};              // the declared type
  DeclarationKind kind{};        // the block or header that gives it
  std::int32_t line = 0;         // its line
  std::uint16_t nameStart = 1;   // the 1-based column of the name's first character
  std::uint16_t nameEnd = 1;     // the column behind the name
};

// What the check of a command file found.
struct CommandFileCheck {
  std::vector<ScriptDiagnostic> problems;  // in the order of the file, each once
  std::vector<std::string> routines;       // the command file's routines, in capitals
  std::vector<RoutineHeaderPlace> routineHeaders;  // every header, in the order of the file
  std::vector<DeclarationPlace> declarations;      // in the order of the file
  bool readable = true;                    // false when the file could not be read
  bool complete = true;                    // false when the file was too much to check in full
  bool tooDeep = false;                    // it stopped where the file nests deeper than it can follow

  // Whether the command file has a routine of `name` (letters a to z in any case).
  bool hasRoutine(std::string_view name) const;
};

// What the host tells the check: the natives are those of an interpreter that `library`
// fills; the host calls `entryRoutines` (its hooks), and `endingRoutines` end the program
// (HALT), so that nothing behind a call of one runs.
struct CheckHost {
  HostLibrary& library;                              // adds the host's functions
  std::span<const std::string_view> entryRoutines;   // the routines the host calls
  std::span<const std::string_view> endingRoutines;  // functions that never return
  std::uint64_t tokenBudget = CheckBudget::standardTokens;  // tokens the check may read in all
  std::size_t stackBudget = 6u << 20;  // the machine stack the check may use (a main thread's, less a margin)
};

// Checks the command file at `path` (named so in the problems).
CommandFileCheck checkCommandFile(const std::string& path, const CheckHost& host);

// The same for a command file's contents; `places` tells where its lines came from when
// the host put it together from pieces, and the problems then name those places.
CommandFileCheck checkCommandText(std::string_view contents, const std::string& file, const CheckHost& host,
                                  SourceMap places = {});

// What the check finds in a command file that cannot be read: the loader's report.
CommandFileCheck unreadableCommandFile(const std::string& file);

}  // namespace tarnwell
