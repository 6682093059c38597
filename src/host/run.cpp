#include "host/run.h"

#include <exception>
#include <new>
#include <string>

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

// The name a missing command file is reported under: the last place tried of the
// current and the program's directory.
std::string missingCommandName(const std::string& name) {
  const std::string given = withCommandExtension(name);
  const std::string directory = programDirectory();
  return directory.empty() ? given : directory + nameAndExtensionOf(given);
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

void showHostError(HostState& state, HostFrontEnd& frontEnd, std::string_view message) {
  if (state.stopFlag) return;
  frontEnd.showHostErrorBox(message);
  state.stopFlag = true;
}

std::string dataDirectory() {
  const std::string besideProgram = withTrailingSlash(programDirectory()) + TARNWELL_DATA_FROM_PROGRAM;
  return isDirectory(besideProgram) ? expandPath(besideProgram) : std::string(TARNWELL_DATA_DIR);
}

std::string findCommandFile(const std::string& name) {
  const std::string given = withCommandExtension(name);
  if (fileExists(given)) return given;
  const std::string fileName = nameAndExtensionOf(given);
  for (const std::string& directory : {programDirectory(), dataDirectory()}) {
    if (directory.empty()) continue;
    const std::string candidate = withTrailingSlash(directory) + fileName;
    if (fileExists(candidate)) return candidate;
  }
  return {};
}

RunOutcome runCommandFile(ProgramState& program, HostState& state, HostFrontEnd& frontEnd,
                          const std::string& commandName, const std::vector<std::string>& entries) {
  const std::string path = findCommandFile(commandName);
  if (path.empty()) {
    showHostError(state, frontEnd, "Command File " + missingCommandName(commandName) + " not found!");
    return {ExitCode::HostError, {}, false};
  }
  RunOutcome outcome = runGuarded(program, state, frontEnd, path, entries);
  program.console.flush();
  // The pass or HALT ended the run with success; an incomplete file makes that a failure.
  if (reportUnwrittenFiles(program, frontEnd) && outcome.exitCode == ExitCode::Success) {
    outcome.exitCode = ExitCode::HostError;
  }
  return outcome;
}

}  // namespace tarnwell
