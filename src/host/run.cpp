#include "host/run.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "host/directory_handles.h"
#include "host/host_run.h"
#include "host/paths.h"
#include "tables/program_exit.h"
#include "values/file_system.h"
#include "values/quoted_name.h"

namespace tarnwell {

namespace {

// The name with ".twl" added when its file name holds no dot.
std::string withCommandExtension(const std::string& name) {
  if (nameAndExtensionOf(name).find('.') != std::string::npos) return name;
  return name + ".twl";
}

// The file of `directory` (empty for the current one, else ending in "/") named
// `fileName`: the exact name, else the first in byte order of the names that differ
// from it only in the case of their letters. Empty when there is none. A name that is
// there but cannot be read (a directory, a file without read permission) is taken all
// the same: loading it then reports that it cannot be read, where "not found" would
// send the user looking for a file that is there.
std::string commandFileIn(const std::string& directory, const std::string& fileName) {
  if (!namesNothing(directory + fileName)) return directory + fileName;
  const DirectoryStream handle(opendir(directory.empty() ? "." : directory.c_str()));
  if (!handle) return {};
  std::string found;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string candidate = entry->d_name;
    if (strcasecmp(candidate.c_str(), fileName.c_str()) != 0) continue;
    if ((found.empty() || candidate < found) && !namesNothing(directory + candidate)) found = candidate;
  }
  return found.empty() ? std::string() : directory + found;
}

// The command file of a run: the file at a path, or a text given whole.
struct CommandSource {
  const std::string& name;  // the path, or the name of the text
  const CommandText* text;  // the text; null for the file at the path
};

Engine& loadCommand(Run& run, const CommandSource& source) {
  return source.text != nullptr ? run.loadCommandText(*source.text) : run.loadCommandFile(source.name);
}

// Loads the command file and runs it; a script error, HALT or a fault ends it early by
// ProgramExit.
ExitCode loadAndExecute(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                        const CommandSource& source, const std::vector<std::string>& entries) {
  Run run(program, state, frontEnd);
  if (!loadCommand(run, source).hasRoutine(hookName(Hook::ProcessFile))) {
    showHostError(state, frontEnd, missingProcessFileMessage(source.name));
    return ExitCode::HostError;
  }
  run.execute(entries);
  return ExitCode::Success;
}

// Runs the command file, turning every way the run can end into its outcome.
RunOutcome runGuarded(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                      const CommandSource& source, const std::vector<std::string>& entries) {
  try {
    return {loadAndExecute(program, state, frontEnd, source, entries), {}, false};
  } catch (const ProgramExit& exit) {
    // The common end of a run (a script error, HALT) is taken here, without the second
    // throw of outcomeOfFault.
    return outcomeOfExit(exit);
  } catch (...) {
    return outcomeOfFault();
  }
}

// Reports each text file that the ended run left open and that could not be written
// out when it was closed for it; true when there was one. Shown even after a stop:
// the user must learn that a file is incomplete.
bool reportUnwrittenFiles(ProgramState& program, HostFrontEnd& frontEnd) {
  if (program.unwrittenFiles.empty()) return false;
  for (const std::string& name : program.unwrittenFiles) {
    frontEnd.showHostErrorBox("Could not write out " + quotedName(name) + ": it was left open and is incomplete");
  }
  program.unwrittenFiles.clear();
  return true;
}

// Runs the command file and tells what is left to tell. The pass or HALT ended the run
// with success; an incomplete file makes that a failure, and so does an entry that named
// nothing, unless the run was stopped (an interrupted run has its own exit code).
// The engine's counts so far, on standard error (TARNWELL_ENGINE_COUNTS).
void showEngineCounts(const EngineCounts& counts) {
  std::fprintf(stderr,
               "tarnwell: engine: %llu statements read, %llu run from plans; %llu loops compiled, %llu not; "
               "%llu turns compiled, %llu handed back\n",
               static_cast<unsigned long long>(counts.statementsRead),
               static_cast<unsigned long long>(counts.statementsPlanned),
               static_cast<unsigned long long>(counts.loopsCompiled),
               static_cast<unsigned long long>(counts.loopsNotCompiled),
               static_cast<unsigned long long>(counts.turnsCompiled),
               static_cast<unsigned long long>(counts.turnsHandedBack));
}

RunOutcome runAndReport(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                        const CommandSource& source, const std::vector<std::string>& entries) {
  RunOutcome outcome = runGuarded(program, state, frontEnd, source, entries);
  program.console.flush();
  if (program.counts.shown) showEngineCounts(program.counts);
  if (reportUnwrittenFiles(program, frontEnd) && outcome.exitCode == ExitCode::Success) {
    outcome.exitCode = ExitCode::HostError;
  }
  if (state.entryMissing && !state.stopFlag && outcome.exitCode == ExitCode::Success) {
    outcome.exitCode = ExitCode::EntryMissing;
  }
  return outcome;
}

// The check of a command file that `check` reads, with the hooks and HALT of a run; a
// command file without processFile has that problem first.
CommandFileCheck checkWithHost(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                               const std::string& name,
                               const std::function<CommandFileCheck(const CheckHost&)>& check) {
  // The run's host lends its functions; nothing is collected and no hook runs.
  Run run(program, state, frontEnd);
  const std::string_view ending[] = {haltName};
  CommandFileCheck result = check({run, hookNames(), ending, CheckBudget::standardTokens, program.stackBudget});
  if (result.readable && !result.hasRoutine(hookName(Hook::ProcessFile))) {
    result.problems.insert(result.problems.begin(), ScriptDiagnostic{name, 0, 1, missingProcessFileMessage(name), {}});
  }
  return result;
}

}  // namespace

RunOutcome outcomeOfExit(const ProgramExit& exit) { return {exit.exitCode(), exit.message(), true}; }

RunOutcome outcomeOfFault() {
  try {
    throw;
  } catch (const ProgramExit& exit) {
    return outcomeOfExit(exit);
  } catch (const std::bad_alloc&) {
    return {ExitCode::OutOfMemory, std::string(outOfMemoryReport), true};
  } catch (const std::length_error&) {
    // A container asked to hold more than it can: as for a table, run-time error 214.
    return {ExitCode::OutOfMemory, std::string(outOfMemoryReport), true};
  } catch (const std::exception&) {
    // The text of a library's exception says nothing to the user of a command file.
    return {ExitCode::HostError, std::string(hostErrorPrefix) + std::string(internalFaultMessage), true};
  }
}

std::string missingEntryMessage(std::string_view entry) { return "no such file or directory: " + quotedName(entry); }

std::string missingProcessFileMessage(std::string_view path) {
  return "Command File " + quotedName(path) + " does not include a processFile procedure!";
}

void showHostError(HostState& state, HostFrontEnd& frontEnd, std::string_view message) {
  if (state.stopFlag) return;
  frontEnd.showHostErrorBox(message);
  state.stopFlag = true;
}

std::string dataDirectory() {
  const std::string besideProgram = withTrailingSlash(programDirectory()) + TARNWELL_DATA_FROM_PROGRAM;
  return isDirectory(besideProgram) ? expandPath(besideProgram) : std::string(TARNWELL_DATA_DIR);
}

CommandFileSearch findCommandFile(const std::string& name) {
  // A path that names a file is taken as given: /dev/fd/63 of a shell's <(...) has no
  // extension, and no other place is meant. A directory is looked up as a name is, so
  // that "sub/x.twl" as a directory is reported as unreadable.
  if (name.find('/') != std::string::npos && !namesNothing(name) && !isDirectory(name)) {
    return {nameAndExtensionOf(name), {withTrailingSlash(expandPath(directoryOf(name)))}, name};
  }
  const std::string given = withCommandExtension(name);
  CommandFileSearch search{nameAndExtensionOf(given), {}, {}};
  // The place as given keeps its relative form, so that later messages name the file as
  // the user wrote it.
  std::vector<std::string> directories{directoryOf(given)};
  for (const std::string& installed : {programDirectory(), dataDirectory()}) {
    if (!installed.empty()) directories.push_back(withTrailingSlash(installed));
  }
  for (const std::string& directory : directories) {
    const std::string place = withTrailingSlash(expandPath(directory.empty() ? "." : directory));
    if (std::find(search.places.begin(), search.places.end(), place) != search.places.end()) continue;
    search.places.push_back(place);
    search.path = commandFileIn(directory, search.fileName);
    if (!search.path.empty()) break;
  }
  return search;
}

std::string missingCommandFileMessage(const std::string& name, const CommandFileSearch& search) {
  std::string places;
  for (const std::string& place : search.places) places += (places.empty() ? "" : ", ") + quotedName(place);
  const std::string& shown = name.empty() ? search.fileName : name;
  return "Command File " + quotedName(shown) + " not found! (looked for " + quotedName(search.fileName) + " in " +
         places + ")";
}

RunOutcome runCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                          const std::string& commandName, const std::vector<std::string>& entries) {
  const CommandFileSearch search = findCommandFile(commandName);
  if (search.path.empty()) {
    showHostError(state, frontEnd, missingCommandFileMessage(commandName, search));
    return {ExitCode::HostError, {}, false};
  }
  return runAndReport(program, state, frontEnd, {search.path, nullptr}, entries);
}

RunOutcome runCommandText(ProgramState& program, HostState& state, HostFrontEnd& frontEnd, const CommandText& text,
                          const std::vector<std::string>& entries) {
  return runAndReport(program, state, frontEnd, {text.name, &text}, entries);
}

std::optional<CommandFileCheck> checkNamedCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                                                      const std::string& commandName) {
  const CommandFileSearch search = findCommandFile(commandName);
  if (search.path.empty()) {
    showHostError(state, frontEnd, missingCommandFileMessage(commandName, search));
    return std::nullopt;
  }
  return checkWithHost(program, state, frontEnd, search.path,
                       [&search](const CheckHost& host) { return checkCommandFile(search.path, host); });
}

CommandFileCheck checkGivenCommandText(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                                       const CommandText& text) {
  return checkWithHost(program, state, frontEnd, text.name, [&text](const CheckHost& host) {
    if (!text.contents) return unreadableCommandFile(text.name);
    return checkCommandText(*text.contents, text.name, host, text.places);
  });
}

}  // namespace tarnwell
