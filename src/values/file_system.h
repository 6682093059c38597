#pragma once

// What the engine asks of the file system, shared with the host: whether a path is a
// directory, and the DOS codes by which command files know a failed file operation.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

// True when `path` names a directory (symbolic links followed).
bool isDirectory(const std::string& path);

// The DOS-style code of an operating-system error number for a failed operation on
// `path` (opening a text file, deleting, starting a program): 2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 8 not enough memory, 11 bad
// format, 101 no room on the disk; 5 for anything else.
std::uint16_t dosErrorCode(int errorNumber, std::string_view path);

}  // namespace tarnwell
