// The host functions: the command file's view of the current file and of the machine.

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "host/directory_handles.h"
#include "host/dos_time.h"
#include "host/exec.h"
#include "host/host_run.h"
#include "tables/program_exit.h"
#include "values/file_system.h"
#include "values/quoted_name.h"

namespace tarnwell {

namespace {

DosDateTime currentStamp(Run& run) { return unpackDosTime(run.currentFile().timestamp); }

// The file name with its extension; the dot only when there is an extension, so that
// the name is the file's own.
std::string currentNameWithExtension(Run& run) {
  const std::string path = run.currentPath();
  return path.substr(run.currentFile().directory.length);
}

void currentDirectory(Run& run, NativeCall& call) { call.giveString(run.currentFile().directory.view()); }

void currentName(Run& run, NativeCall& call) { call.giveString(run.currentFile().baseName.view()); }

void currentExtension(Run& run, NativeCall& call) { call.giveString(run.currentFile().extension.view()); }

void currentNameExtension(Run& run, NativeCall& call) { call.giveString(currentNameWithExtension(run)); }

void currentPathFunction(Run& run, NativeCall& call) { call.giveString(run.currentPath()); }

// Sizes are REALs: a LONGINT would cut every file beyond 2 GiB to the same figure.
void currentSize(Run& run, NativeCall& call) { call.giveReal(static_cast<double>(run.currentFile().size)); }

// Padding takes its blanks from a constant of 71 of them, so never adds more.
constexpr std::size_t paddingLimit = 71;

enum class PadSide : bool { Left, Right };

std::string padded(std::string_view text, std::uint8_t width, PadSide side) {
  if (width <= text.size()) return std::string(text.substr(0, width));
  const std::string padding(std::min<std::size_t>(width - text.size(), paddingLimit), ' ');
  return side == PadSide::Right ? std::string(text) + padding : padding + std::string(text);
}

void padRight(Run&, NativeCall& call) {
  call.giveString(padded(call.argument<StringValue>(0).view(), call.argument<std::uint8_t>(1), PadSide::Right));
}

void padLeft(Run&, NativeCall& call) {
  call.giveString(padded(call.argument<StringValue>(0).view(), call.argument<std::uint8_t>(1), PadSide::Left));
}

void currentDay(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).day); }
void currentMonth(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).month); }
void currentYear(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).year); }
void currentHour(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).hour); }
void currentMinute(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).minute); }
void currentSecond(Run& run, NativeCall& call) { call.giveWord(currentStamp(run).second); }

// DOS codes of ERASECURRENT's own failures.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t accessDenied = 5;

// Deletes the current file in the directory it was collected from, never through a
// path that has come to lead elsewhere; the DOS code of the failure, or 0. A file that
// its owner may not write is kept: read-only marks a file as not to be changed.
std::uint16_t eraseCollected(Run& run) {
  const FileRecord& file = run.currentFile();
  if (file.directory.length == 0) return fileNotFound;
  if ((file.attributes & readOnlyAttribute) != 0) return accessDenied;
  if (run.dryRun() == DryRun::Yes) {
    run.program().console.flush();
    run.showNote("would delete " + quotedName(run.currentPath()));
    return 0;
  }
  const CollectedDirectory directory = run.currentDirectory();
  const int error = eraseCollectedFile(directory, currentNameWithExtension(run));
  if (error == ESTALE) return pathNotFound;
  return error == 0 ? 0 : dosErrorCode(error, {});
}

// ERASECURRENT: deletes the current file, unless an earlier I/O error is still pending;
// true when nothing failed. The pending code is cleared either way.
void eraseCurrent(Run& run, NativeCall& call) {
  std::uint16_t& pending = run.program().pendingIoError;
  if (pending == 0) pending = eraseCollected(run);
  call.giveBoolean(run.program().takePendingIoError() == 0);
}

void halt(Run&, NativeCall&) { throw ProgramExit(ExitCode::Success); }

enum class DiskFigure : bool { Free, Total };

// Free or total bytes of the file system holding the current file's directory, as a
// REAL (disks are far larger than a LONGINT holds); -1 when it cannot be asked.
double diskBytes(Run& run, DiskFigure figure) {
  // 32 KiB free of 1 MiB, where the figures are fixed (HostState::diskFiguresFixed):
  // small enough that a command file writing a field that wide stays quick.
  if (run.diskFiguresFixed()) return figure == DiskFigure::Free ? 0x1p15 : 0x1p20;
  const std::string directory(run.currentFile().directory.view());
  struct statvfs disk {};
  if (directory.empty() || ::statvfs(directory.c_str(), &disk) != 0) return -1;
  const unsigned long long blocks = figure == DiskFigure::Free ? disk.f_bavail : disk.f_blocks;
  return static_cast<double>(blocks) * static_cast<double>(disk.f_frsize);
}

void currentDiskFree(Run& run, NativeCall& call) { call.giveReal(diskBytes(run, DiskFigure::Free)); }

void currentDiskSize(Run& run, NativeCall& call) { call.giveReal(diskBytes(run, DiskFigure::Total)); }

// What EXEC gives in a dry run: a code of a started program.
constexpr std::uint8_t dryRunProgramCode = 33;

void exec(Run& run, NativeCall& call) {
  // What the command file wrote so far appears before anything the program writes.
  run.program().console.flush();
  const std::string_view program = call.argument<StringValue>(0).view();
  const std::string_view parameters = call.argument<StringValue>(1).view();
  if (run.dryRun() == DryRun::Yes) {
    // The words the program would be given, each as a shell would read it back.
    std::string note = "would run " + quotedName(program);
    for (const std::string& word : splitParameters(parameters)) note.append(" ").append(quotedName(word));
    run.showNote(note);
    call.giveByte(dryRunProgramCode);
    return;
  }
  call.giveByte(startProgram(program, parameters));
}

constexpr NativeParameter stringValue{ValueType::String, ByReference::No};
constexpr NativeParameter byteValue{ValueType::Byte, ByReference::No};

// In the order in which they are registered.
constexpr NativeFunction<Run> hostFunctions[] = {
    {"CURRENTDIR", ValueType::String, currentDirectory, {}},
    {"CURRENTNAME", ValueType::String, currentName, {}},
    {"CURRENTEXT", ValueType::String, currentExtension, {}},
    {"CURRENTNAMEEXT", ValueType::String, currentNameExtension, {}},
    {"CURRENTPATH", ValueType::String, currentPathFunction, {}},
    {"CURRENTSIZE", ValueType::Real, currentSize, {}},
    {"STRPADRIGHT", ValueType::String, padRight, {stringValue, byteValue}},
    {"STRPADLEFT", ValueType::String, padLeft, {stringValue, byteValue}},
    {"CURRENTDAY", ValueType::Word, currentDay, {}},
    {"CURRENTMONTH", ValueType::Word, currentMonth, {}},
    {"CURRENTYEAR", ValueType::Word, currentYear, {}},
    {"CURRENTHOUR", ValueType::Word, currentHour, {}},
    {"CURRENTMIN", ValueType::Word, currentMinute, {}},
    {"CURRENTSEC", ValueType::Word, currentSecond, {}},
    {"ERASECURRENT", ValueType::Boolean, eraseCurrent, {}},
    {haltName, ValueType::NoValue, halt, {}},
    {"CURRENTDISKFREE", ValueType::Real, currentDiskFree, {}},
    {"CURRENTDISKSIZE", ValueType::Real, currentDiskSize, {}},
    {"EXEC", ValueType::Byte, exec, {stringValue, stringValue}},
};

}  // namespace

void Run::registerFunctions(NativeRegistry& natives) { natives.registerNatives<Run>(hostFunctions, *this); }

const void* Run::nativesKey() const { return hostFunctions; }

}  // namespace tarnwell
