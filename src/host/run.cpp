#include "host/run.h"

#include <string>

#include "host/host_run.h"
#include "host/paths.h"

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
    return RunOutcome::HostError;
  }
  Run run(program, state, frontEnd);
  if (!run.loadCommandFile(path).hasRoutine("processFile")) {
    showHostError(state, frontEnd,
                  "Command File " + path + " does not include a processFile procedure!");
    return RunOutcome::HostError;
  }
  run.execute(entries);
  return RunOutcome::Completed;
}

}  // namespace tarnwell
