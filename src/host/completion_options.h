#pragma once

// The options of both programs as the shell completions offer them, read from the
// programs' own option tables and --help, and written in the syntax of each shell. The
// completion scripts are made from these at build time (completion/).

#include <string>
#include <string_view>
#include <vector>

#include "host/command_line.h"

namespace tarnwell {

// What the argument of an option names, which decides how a shell completes it. Code
// (an argument named CODE in --help) is the command file's code itself: it is not
// completed, and with it there is no command file, so that every operand is an entry.
enum class ArgumentKind { None, Directory, File, Code, Text };

// One option as a completion offers it.
struct OfferedOption {
  char shortName = 0;                         // the letter of its short form; 0 without one
  std::string longName;                       // its long form, with its "--"
  ArgumentKind argument = ArgumentKind::None;  // what its argument names, if it takes one
  std::string argumentName;                   // the argument's name in --help, in small letters
  std::string description;                    // what --help says it does, in one clause
};

// The options of `table` that `help` lists, in the order of the table; an option the
// table has but the help does not mention is left out, as a hidden one. The help gives
// each option a line of its own, indented, its forms first ("-e, --execute CODE" or
// "--files-from=FILE"), then after two blanks or on the lines below, indented further,
// what it does.
std::vector<OfferedOption> offeredOptions(const OptionTable& table, std::string_view help);

// The options of `program`, from its option table and its --help.
std::vector<OfferedOption> offeredOptions(ProgramKind program);

// The shells the completions are made for.
enum class Shell { Bash, Zsh, Fish };

// `scriptTemplate` with its placeholders filled for `shell`: @OPTIONS@ and
// @GUI_OPTIONS@ with the options of tarnwell and of tarnwell-gui (bash: the words;
// zsh: the specifications of _arguments; fish: the complete commands),
// @ARGUMENT_OPTIONS@ and @GUI_ARGUMENT_OPTIONS@ with the options that take an argument
// (bash: an associative array from each form to what its argument names; fish: the
// forms), @CODE_OPTIONS@ and @GUI_CODE_OPTIONS@ with the forms of the options whose
// argument is code (zsh and fish), @TARNWELL_DATA_DIR@ and @TARNWELL_DATA_FROM_PROGRAM@ with the installed
// data directory and its path from the program's directory.
std::string completionScript(std::string_view scriptTemplate, Shell shell, std::string_view dataDirectory,
                             std::string_view dataFromProgram);

}  // namespace tarnwell
