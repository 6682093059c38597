#pragma once

// Entries read from a list that another program made (--files-from), as find -print0
// and fd -0 write them, and reading such a list, or a command file, whole from a file or
// from standard input.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// What ends an entry of a list: a line feed, or a NUL (-0), which no path holds.
enum class ListSeparator : bool { LineFeed, Nul };

// The name that stands for standard input, as a command file or as a list.
constexpr std::string_view standardInputName = "-";

// The entries of a list, each taken byte for byte up to its separator: a carriage
// return or a blank belongs to the entry, as to a name on Linux. A separator at the very
// end ends the last entry; empty entries name nothing and are left out.
std::vector<std::string> splitFileList(std::string_view text, ListSeparator separator);

// All that `name` gives, the file of that path or standard input for "-", read to its
// end; none when it cannot be read, with the reason in `error`.
std::optional<std::string> readWholeInput(const std::string& name, std::string& error);

// Whether `path` (a path, holding a "/") is the file that standard input reads, as
// /dev/stdin is: reading it uses up standard input as "-" does.
bool namesStandardInput(const std::string& path);

// After standard input was read to its end for a command file or a list: the console's
// reads and the programs EXEC starts find it at its end too, also on a terminal, where
// a read after the end of input would wait for more.
void endStandardInput();

}  // namespace tarnwell
