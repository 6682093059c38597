#include "host/run.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "host/directory_handles.h"
#include "host/host_run.h"
#include "host/paths.h"
#include "tables/program_exit.h"

namespace tarnwell {

namespace {

// The name with ".twl" added when its file name holds no dot.
std::string withCommandExtension(const std::string& name) {
  if (nameAndExtensionOf(name).find('.') != std::string::npos) return name;
  return name + ".twl";
}

// A directory is never a command file, whatever its name.
bool isCommandFileCandidate(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The file of `directory` (empty for the current one, else ending in "/") named
// `fileName`: the exact name, else the first in byte order of the names that differ
// from it only in the case of their letters. Empty when there is none.
std::string commandFileIn(const std::string& directory, const std::string& fileName) {
  if (isCommandFileCandidate(directory + fileName)) return directory + fileName;
  const DirectoryStream handle(opendir(directory.empty() ? "." : directory.c_str()));
  if (!handle) return {};
  std::string found;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string candidate = entry->d_name;
    if (strcasecmp(candidate.c_str(), fileName.c_str()) != 0) continue;
    if ((found.empty() || candidate < found) && isCommandFileCandidate(directory + candidate)) found = candidate;
  }
  return found.empty() ? std::string() : directory + found;
}

// Loads the command file and runs it; a script error, HALT or a fault ends it early by
// ProgramExit.
ExitCode loadAndExecute(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                        const std::string& path, const std::vector<std::string>& entries) {
  Run run(program, state, frontEnd);
  if (!run.loadCommandFile(path).hasRoutine(hookName(Hook::ProcessFile))) {
    showHostError(state, frontEnd,
                  "Command File " + path + " does not include a processFile procedure!");
    return ExitCode::HostError;
  }
  run.execute(entries);
  return ExitCode::Success;
}

// Runs the command file at `path`, turning every way the run can end into its outcome.
RunOutcome runGuarded(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                      const std::string& path, const std::vector<std::string>& entries) {
  try {
    return {loadAndExecute(program, state, frontEnd, path, entries), {}, false};
  } catch (const ProgramExit& exit) {
    return {exit.exitCode(), exit.message(), true};
  } catch (const std::bad_alloc&) {
    return {ExitCode::OutOfMemory, std::string(outOfMemoryReport), true};
  } catch (const std::exception& failure) {
    return {ExitCode::HostError, std::string(hostErrorPrefix) + failure.what(), true};
  }
}

// Reports each text file that the ended run left open and that could not be written
// out when it was closed for it; true when there was one. Shown even after a stop:
// the user must learn that a file is incomplete.
bool reportUnwrittenFiles(ProgramState& program, HostFrontEnd& frontEnd) {
  if (program.unwrittenFiles.empty()) return false;
  for (const std::string& name : program.unwrittenFiles) {
    frontEnd.showHostErrorBox("Could not write out " + name + ": it was left open and is incomplete");
  }
  program.unwrittenFiles.clear();
  return true;
}

}  // namespace

std::string missingEntryMessage(std::string_view entry) {
  return "no such file or directory: " + std::string(entry);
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
  for (const std::string& place : search.places) places += (places.empty() ? "" : ", ") + place;
  const std::string& shown = name.empty() ? search.fileName : name;
  return "Command File " + shown + " not found! (looked for " + search.fileName + " in " + places + ")";
}

RunOutcome runCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                          const std::string& commandName, const std::vector<std::string>& entries) {
  const CommandFileSearch search = findCommandFile(commandName);
  if (search.path.empty()) {
    showHostError(state, frontEnd, missingCommandFileMessage(commandName, search));
    return {ExitCode::HostError, {}, false};
  }
  RunOutcome outcome = runGuarded(program, state, frontEnd, search.path, entries);
  program.console.flush();
  // The pass or HALT ended the run with success; an incomplete file makes that a failure.
  if (reportUnwrittenFiles(program, frontEnd) && outcome.exitCode == ExitCode::Success) {
    outcome.exitCode = ExitCode::HostError;
  }
  return outcome;
}

std::optional<CommandFileCheck> checkNamedCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                                                      const std::string& commandName) {
  const CommandFileSearch search = findCommandFile(commandName);
  if (search.path.empty()) {
    showHostError(state, frontEnd, missingCommandFileMessage(commandName, search));
    return std::nullopt;
  }
  // The run's host lends its functions; nothing is collected and no hook runs.
  Run run(program, state, frontEnd);
  const std::string_view ending[] = {haltName};
  CommandFileCheck check =
      checkCommandFile(search.path, {run, hookNames(), ending, CheckBudget::standardTokens, program.stackBudget});
  if (check.readable && !check.hasRoutine(hookName(Hook::ProcessFile))) {
    const std::string message = "Command File " + search.path + " does not include a processFile procedure!";
    check.problems.insert(check.problems.begin(), ScriptDiagnostic{search.path, 0, 1, message, {}});
  }
  return check;
}

}  // namespace tarnwell
