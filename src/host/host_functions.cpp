// The host functions: the command file's view of the current file and of the machine.

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "engine/file_system.h"
#include "host/dos_time.h"
#include "host/exec.h"
#include "host/host_run.h"
#include "tables/program_exit.h"

namespace tarnwell {

namespace {

Run& runOf(Interpreter& interpreter) { return *static_cast<Run*>(interpreter.host()); }

ResultSlots& resultsOf(Interpreter& interpreter) { return interpreter.callArea().results; }

template <class Storage>
Storage& argument(Interpreter& interpreter, int index) {
  return interpreter.callArea().currentBlock->argument<Storage>(index);
}

void succeed(Interpreter& interpreter) { interpreter.callArea().callSucceeded = true; }

void returnString(Interpreter& interpreter, std::string_view text) {
  resultsOf(interpreter).string.assign(text);
  succeed(interpreter);
}

void returnWord(Interpreter& interpreter, int value) {
  resultsOf(interpreter).word = static_cast<std::uint16_t>(value);
  succeed(interpreter);
}

void returnLongInt(Interpreter& interpreter, std::int32_t value) {
  resultsOf(interpreter).longint = value;
  succeed(interpreter);
}

const FileRecord& currentFile(Interpreter& interpreter) { return runOf(interpreter).currentFile(); }

DosDateTime currentStamp(Interpreter& interpreter) {
  return unpackDosTime(currentFile(interpreter).timestamp);
}

// The file name with its extension; the dot only when there is an extension, so that
// the name is the file's own.
std::string currentNameWithExtension(Interpreter& interpreter) {
  const std::string path = runOf(interpreter).currentPath();
  return path.substr(currentFile(interpreter).directory.length);
}

void currentDirectory(Interpreter& interpreter) {
  returnString(interpreter, currentFile(interpreter).directory.view());
}

void currentName(Interpreter& interpreter) {
  returnString(interpreter, currentFile(interpreter).baseName.view());
}

void currentExtension(Interpreter& interpreter) {
  returnString(interpreter, currentFile(interpreter).extension.view());
}

void currentNameExtension(Interpreter& interpreter) {
  returnString(interpreter, currentNameWithExtension(interpreter));
}

void currentPathFunction(Interpreter& interpreter) {
  returnString(interpreter, runOf(interpreter).currentPath());
}

void currentSize(Interpreter& interpreter) {
  returnLongInt(interpreter, currentFile(interpreter).size);
}

// Padding takes its blanks from a constant of 71 of them, so never adds more.
constexpr std::size_t paddingLimit = 71;

enum class PadSide : bool { Left, Right };

std::string padded(std::string_view text, std::uint8_t width, PadSide side) {
  if (width <= text.size()) return std::string(text.substr(0, width));
  const std::string padding(std::min<std::size_t>(width - text.size(), paddingLimit), ' ');
  return side == PadSide::Right ? std::string(text) + padding : padding + std::string(text);
}

void padRight(Interpreter& interpreter) {
  returnString(interpreter, padded(argument<StringValue>(interpreter, 0).view(),
                                   argument<std::uint8_t>(interpreter, 1), PadSide::Right));
}

void padLeft(Interpreter& interpreter) {
  returnString(interpreter, padded(argument<StringValue>(interpreter, 0).view(),
                                   argument<std::uint8_t>(interpreter, 1), PadSide::Left));
}

void currentDay(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).day); }
void currentMonth(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).month); }
void currentYear(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).year); }
void currentHour(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).hour); }
void currentMinute(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).minute); }
void currentSecond(Interpreter& interpreter) { returnWord(interpreter, currentStamp(interpreter).second); }

// ERASECURRENT: deletes the current file by its full path, unless an earlier I/O error
// is still pending; true when nothing failed. The pending code is cleared either way.
void eraseCurrent(Interpreter& interpreter) {
  std::uint16_t& pending = interpreter.program().pendingIoError;
  const FileRecord& file = currentFile(interpreter);
  if (pending == 0) {
    if (file.directory.length == 0) {
      pending = 2;
    } else if (const std::string path = runOf(interpreter).currentPath(); ::unlink(path.c_str()) != 0) {
      pending = dosErrorCode(errno, path);
    }
  }
  resultsOf(interpreter).boolean = pending == 0 ? 1 : 0;
  pending = 0;
  succeed(interpreter);
}

void halt(Interpreter&) { throw ProgramExit(ExitCode::Success); }

enum class DiskFigure : bool { Free, Total };

// Free or total bytes of the file system holding the current file's directory,
// clamped to what a LONGINT holds; -1 when it cannot be asked.
std::int32_t diskBytes(Interpreter& interpreter, DiskFigure figure) {
  const std::string directory(currentFile(interpreter).directory.view());
  struct statvfs disk {};
  if (directory.empty() || ::statvfs(directory.c_str(), &disk) != 0) return -1;
  const unsigned long long blocks = figure == DiskFigure::Free ? disk.f_bavail : disk.f_blocks;
  const unsigned long long bytes = blocks * disk.f_frsize;
  constexpr unsigned long long largest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::min(bytes, largest));
}

void currentDiskFree(Interpreter& interpreter) {
  returnLongInt(interpreter, diskBytes(interpreter, DiskFigure::Free));
}

void currentDiskSize(Interpreter& interpreter) {
  returnLongInt(interpreter, diskBytes(interpreter, DiskFigure::Total));
}

void exec(Interpreter& interpreter) {
  // What the command file wrote so far appears before anything the program writes.
  interpreter.program().console.flush();
  resultsOf(interpreter).byte = startProgram(argument<StringValue>(interpreter, 0).view(),
                                             argument<StringValue>(interpreter, 1).view());
  succeed(interpreter);
}

// One host function: its name, result, handler and by-value parameters.
struct HostFunction {
  std::string_view name;
  ValueType result;
  NativeHandler handler;
  std::array<ValueType, 2> parameters;
  int parameterCount;
};

constexpr std::array<ValueType, 2> noParameters{};
constexpr std::array<ValueType, 2> stringAndByte{ValueType::String, ValueType::Byte};
constexpr std::array<ValueType, 2> twoStrings{ValueType::String, ValueType::String};

// In the order in which they are registered.
constexpr std::array<HostFunction, 19> hostFunctions{{
    {"CURRENTDIR", ValueType::String, currentDirectory, noParameters, 0},
    {"CURRENTNAME", ValueType::String, currentName, noParameters, 0},
    {"CURRENTEXT", ValueType::String, currentExtension, noParameters, 0},
    {"CURRENTNAMEEXT", ValueType::String, currentNameExtension, noParameters, 0},
    {"CURRENTPATH", ValueType::String, currentPathFunction, noParameters, 0},
    {"CURRENTSIZE", ValueType::LongInt, currentSize, noParameters, 0},
    {"STRPADRIGHT", ValueType::String, padRight, stringAndByte, 2},
    {"STRPADLEFT", ValueType::String, padLeft, stringAndByte, 2},
    {"CURRENTDAY", ValueType::Word, currentDay, noParameters, 0},
    {"CURRENTMONTH", ValueType::Word, currentMonth, noParameters, 0},
    {"CURRENTYEAR", ValueType::Word, currentYear, noParameters, 0},
    {"CURRENTHOUR", ValueType::Word, currentHour, noParameters, 0},
    {"CURRENTMIN", ValueType::Word, currentMinute, noParameters, 0},
    {"CURRENTSEC", ValueType::Word, currentSecond, noParameters, 0},
    {"ERASECURRENT", ValueType::Boolean, eraseCurrent, noParameters, 0},
    {"HALT", ValueType::NoValue, halt, noParameters, 0},
    {"CURRENTDISKFREE", ValueType::LongInt, currentDiskFree, noParameters, 0},
    {"CURRENTDISKSIZE", ValueType::LongInt, currentDiskSize, noParameters, 0},
    {"EXEC", ValueType::Byte, exec, twoStrings, 2},
}};

}  // namespace

void Run::registerFunctions(Interpreter& interpreter) {
  for (const HostFunction& function : hostFunctions) {
    interpreter.registerNative(function.name, function.result, function.handler);
    for (int index = 0; index < function.parameterCount; ++index) {
      interpreter.addNativeParameter(function.name, function.parameters[index], ByReference::No);
    }
  }
}

}  // namespace tarnwell
