#pragma once

// The run of a command file over the files of a file list: what both front ends (the
// command-line program and the desktop dialog) call.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/checker.h"
#include "engine/run/program_state.h"
#include "engine/source_map.h"
#include "tables/program_exit.h"

namespace tarnwell {

// What a front end shows for the host: the host error box, the host's notes and the
// progress meter.
class HostFrontEnd {
 public:
  virtual ~HostFrontEnd() = default;
  // Shows a host error ("Command File ... not found!", "User Abort", ...) and returns
  // when the user has seen it.
  virtual void showHostErrorBox(std::string_view message) = 0;
  // Shows a note of the host that is no error and stops nothing, such as what a dry run
  // would have done ("would delete PATH"), after the console's output so far.
  virtual void showNote(std::string_view note) = 0;
  // Receives the percentage of the pass once per file, before the file's hooks run.
  virtual void showProgress(int percent) = 0;
  // Tells of an entry of the file list that names no file or directory (`entry` as
  // typed, less its /R), as the collection reaches it; the run goes on.
  virtual void showMissingEntry(std::string_view entry) = 0;
};

// A front end that shows nothing: for runs that nobody watches.
class SilentFrontEnd final : public HostFrontEnd {
 public:
  void showHostErrorBox(std::string_view) override {}
  void showNote(std::string_view) override {}
  void showProgress(int) override {}
  void showMissingEntry(std::string_view) override {}
};

// The warning about an entry that names nothing. This and the other messages of the
// host name files as quotedName shows them: a name cannot break a message in two.
std::string missingEntryMessage(std::string_view entry);

// The host error for a command file without processFile.
std::string missingProcessFileMessage(std::string_view path);

// What a file list without entries collects: the one mask "*.*" (the dialog's empty
// list, a command line without entries), or nothing (a list of files that another
// program made and that found none: not every file of the current directory).
enum class EmptyFileList : bool { AllFiles, NoFiles };

// Whether a run writes "Collected N files to process." before its pass.
enum class CountReport : bool { Written, LeftOut };
// Whether ERASECURRENT and EXEC act, or only tell what they would do.
enum class DryRun : bool { No = false, Yes = true };

// Host state that lives as long as the program.
struct HostState {
  // Yes for --dry-run: ERASECURRENT and EXEC act on nothing, tell what they would do
  // and report success.
  DryRun dryRun = DryRun::No;
  // Set when the host error box has been shown (also by Cancel and Ctrl-C); cleared
  // when a run begins its collection. Lock-free, so a signal handler may set it.
  std::atomic<bool> stopFlag{false};
  // Number given to the last mask stored; never reset, wraps around.
  std::uint16_t maskCounter = 0;
  // True from the moment a run clears the stop flag until its pass has ended, so that
  // an interrupt knows whether there is a run to cancel.
  std::atomic<bool> runActive{false};
  // Left out with -q, for pipelines that want only the command file's own output.
  CountReport countReport = CountReport::Written;
  // NoFiles when the entries come from a list of files (--files-from).
  EmptyFileList emptyFileList = EmptyFileList::AllFiles;
  // Set when an entry of the run's file list named nothing; cleared when a run begins
  // its collection. A run that would otherwise succeed then ends with EntryMissing.
  bool entryMissing = false;
  // Set by the fuzzer: CURRENTDISKFREE and CURRENTDISKSIZE tell a fixed figure instead of
  // the disk's, so that what runs beside a run write does not change what it prints.
  bool diskFiguresFixed = false;
};

// Shows `message` in the front end's host error box unless the stop flag is set, then
// sets the stop flag.
void showHostError(HostState& state, HostFrontEnd& frontEnd, std::string_view message);

// The installed data directory of the shipped command files: share/tarnwell beside the
// program's bin/ directory, wherever the installation was put; else the directory the
// build was configured to install to.
std::string dataDirectory();

// Where the command file a name stands for was looked for, and what was found.
struct CommandFileSearch {
  std::string fileName;             // the file name looked for, ".twl" added to a name without "."
  std::vector<std::string> places;  // the directories searched, absolute, in order, each once
  std::string path;                 // the command file found; empty when there is none
};

// The command file a name stands for: a path (a name with "/") that names a file as
// given is that file. Otherwise ".twl" is appended when the name holds no ".", then
// looked up as given (in the current directory for a bare name), in the program's
// directory and in the installed data directory. In each place the exact name comes
// first; else a file whose name differs only in the case of its letters is taken, so
// that "dir" finds the shipped DIR.TWL.
CommandFileSearch findCommandFile(const std::string& name);

// The host error for a command file found nowhere: the name as typed and every place
// that was searched.
std::string missingCommandFileMessage(const std::string& name, const CommandFileSearch& search);

// How a run ended: the program's exit code, and what is still to be told about it.
struct RunOutcome {
  ExitCode exitCode = ExitCode::Success;  // Success also when the pass was stopped early
  // A report not yet shown anywhere ("Runtime error 213", "Tarnwell Error: ..."), for
  // the front end to show; empty when the run has shown everything itself (a script
  // error's report is on the console, a host error was shown in the box).
  std::string report;
  // HALT, a script error or a fault ended the program: the host does not regain control
  // (the dialog closes); otherwise the run returned to it.
  bool endsProgram = false;
};

// The outcome of the exception being handled, for a catch (...) block of a run or a
// check: HALT, a script error or a run-time error as they end the program, memory that
// ran out as run-time error 214, any other fault of a library as a host error in the
// program's own words. An exception of no known kind goes on.
RunOutcome outcomeOfFault();
// The outcome of a run that ProgramExit ended, as outcomeOfFault gives it.
RunOutcome outcomeOfExit(const ProgramExit& exit);

// Everything the OK command does: finds the command file, creates the engine,
// checks for processFile, collects the files of `entries` (each a mask, directory or
// file, optionally followed by " /R"), writes the count and runs the hooks. Every way
// a run can end (the pass over, HALT, a script error, a host error, a fault of the
// tables, memory running out) comes back as its outcome; the console is flushed.
RunOutcome runCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                          const std::string& commandName, const std::vector<std::string>& entries);

// A command file given as its text rather than by name: read from standard input, or
// put together from the code given on the command line.
struct CommandText {
  std::string name;                     // how reports name it ("<stdin>", "-e")
  std::optional<std::string> contents;  // its text; none when it could not be read
  SourceMap places;                     // where its lines came from; empty: from itself
};

// runCommandFile for a command file given as its text.
RunOutcome runCommandText(ProgramState& program, HostState& state, HostFrontEnd& frontEnd, const CommandText& text,
                          const std::vector<std::string>& entries);

// What --check does: finds the command file as a run would and checks it without
// running it (checker.h), within the machine stack `program` allows; a command file
// without processFile has that problem too. None
// when the command file is found nowhere, which the host error box has told.
std::optional<CommandFileCheck> checkNamedCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                                                      const std::string& commandName);

// checkNamedCommandFile for a command file given as its text.
CommandFileCheck checkGivenCommandText(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                                       const CommandText& text);

}  // namespace tarnwell
