#pragma once

// Path helpers of the host: how a mask, a command-file name or a collected file's path
// is taken apart and put together. Directories are written with "/" and end with "/";
// case is kept and nothing is ever cut, so a path always names the file it came from.

#include <string>
#include <string_view>

#include "values/file_system.h"  // isDirectory

namespace tarnwell {

// The absolute form of `path`: relative paths are taken from the current directory,
// "." parts are dropped, and ".." takes back the part before it when that is a
// directory; a symbolic link is followed first, since ".." leads out of where the link
// leads, and after a part that is no directory ".." stays. The result names the file
// that `path` names for the kernel, and nothing when `path` names nothing. Links
// elsewhere stay as they are written. A trailing "/" stays.
std::string expandPath(std::string_view path);

// Everything up to and including the last "/" (empty when there is none).
std::string directoryOf(std::string_view path);

// The file name of `path` without its extension.
std::string nameOf(std::string_view path);

// The extension of `path`'s file name, without its dot; empty when it has none.
std::string extensionOf(std::string_view path);

// The whole file name of `path`: the name, and the dot and extension when there is one.
std::string nameAndExtensionOf(std::string_view path);

// `text` followed by "/", unless it is empty or already ends with "/".
std::string withTrailingSlash(std::string_view text);

// Where a file name splits into name and extension: the position of the dot that starts
// the extension, or npos when the name has none. A leading dot (".bashrc") and a final
// dot ("notes.") start no extension, so every name splits back into itself.
std::size_t extensionDot(std::string_view fileName);

// True when the file system knows `path` (a file, a directory or anything else).
bool fileExists(const std::string& path);

// True when nothing of that path exists (a path that holds a NUL names nothing). A
// directory on the way that cannot be searched does not count: the path may well name
// something there.
bool namesNothing(const std::string& path);

// The directory of the running program, ending with "/"; empty if it cannot be told.
std::string programDirectory();

}  // namespace tarnwell
