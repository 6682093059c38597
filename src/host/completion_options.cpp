#include "host/completion_options.h"

#include <getopt.h>

#include <cctype>
#include <optional>
#include <utility>

namespace tarnwell {

namespace {

// A description is cut to one clause, and to the width a completion menu shows.
constexpr std::size_t descriptionWidth = 72;

// Lines of --help that continue a description are indented at least this far; an
// option's own line is indented less.
constexpr std::size_t continuationIndent = 8;

// What --help says about one option.
struct HelpEntry {
  std::string argumentName;  // the name written after the option (DIRECTORY), empty without
  std::string description;   // the description, its continuation lines joined by blanks
};

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::size_t indentOf(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

// The argument after `longName` in one option word of a help line ("--screenshot
// DIRECTORY", "--files-from=FILE"); nullopt when the word names another option.
std::optional<std::string> argumentAfter(std::string_view word, std::string_view longName) {
  if (!word.starts_with(longName)) return std::nullopt;
  word.remove_prefix(longName.size());
  if (word.empty()) return std::string();
  if (word[0] != ' ' && word[0] != '=') return std::nullopt;
  return std::string(word.substr(1));
}

// A line that begins an option's entry: indented, less than its description's
// continuation, with the option's first form.
bool beginsEntry(std::string_view line) {
  const std::size_t indent = indentOf(line);
  return indent > 0 && indent < continuationIndent && line.substr(indent).starts_with('-');
}

// A line that goes on with the description above it.
bool continuesEntry(std::string_view line) {
  return indentOf(line) >= continuationIndent && indentOf(line) < line.size();
}

// The entry of `longName` in the help: the line whose option words, before the first
// two blanks, name it, and the lines indented below it.
std::optional<HelpEntry> helpEntry(std::string_view help, std::string_view longName) {
  const std::vector<std::string_view> lines = linesOf(help);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (!beginsEntry(lines[index])) continue;
    const std::string_view line = lines[index].substr(indentOf(lines[index]));
    const std::size_t gap = line.find("  ");
    std::string_view words = line.substr(0, gap);
    std::optional<std::string> argument;
    while (!words.empty() && !argument) {
      const std::size_t comma = words.find(", ");
      argument = argumentAfter(words.substr(0, comma), longName);
      words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 2);
    }
    if (!argument) continue;
    std::string description(gap == std::string_view::npos ? std::string_view() : line.substr(gap));
    for (std::size_t next = index + 1; next < lines.size() && continuesEntry(lines[next]); ++next)
      description.append(" ").append(lines[next]);
    const std::size_t start = description.find_first_not_of(' ');
    description.erase(0, start == std::string::npos ? description.size() : start);
    return HelpEntry{std::move(*argument), std::move(description)};
  }
  return std::nullopt;
}

// The first clause of a description (up to a colon, a semicolon or a parenthesis), cut
// at a comma or a blank when it is still too wide for a menu.
std::string firstClause(std::string text) {
  std::size_t blanks = text.find("  ");
  while (blanks != std::string::npos) {
    text.erase(blanks, 1);
    blanks = text.find("  ", blanks);
  }
  for (std::string_view end : {": ", "; ", " ("}) {
    const std::size_t at = text.find(end);
    if (at != std::string::npos) text.resize(at);
  }
  if (text.size() > descriptionWidth) {
    std::size_t cut = text.rfind(", ", descriptionWidth);
    if (cut == std::string::npos) cut = text.rfind(' ', descriptionWidth);
    text.resize(cut == std::string::npos ? descriptionWidth : cut);
  }
  return text;
}

ArgumentKind kindOfArgument(int hasArgument, std::string_view name) {
  if (hasArgument == no_argument) return ArgumentKind::None;
  if (name == "DIRECTORY" || name == "DIR") return ArgumentKind::Directory;
  if (name.find("FILE") != std::string_view::npos) return ArgumentKind::File;
  if (name == "CODE") return ArgumentKind::Code;
  return ArgumentKind::Text;
}

std::string inSmallLetters(std::string text) {
  for (char& letter : text) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  }
  return text.empty() ? std::string("argument") : text;
}

// How bash completes the argument of an option, by what it names.
std::string_view bashKind(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::Directory: return "directory";
    case ArgumentKind::File: return "file";
    case ArgumentKind::Code: return "code";
    default: return "text";
  }
}

// The option words, short form first: "-q --quiet --check".
std::string bashWords(const std::vector<OfferedOption>& options) {
  std::string words;
  for (const OfferedOption& option : options) {
    if (option.shortName != 0) words.append(words.empty() ? "" : " ").append({'-', option.shortName});
    words.append(words.empty() ? "" : " ").append(option.longName);
  }
  return words;
}

// The forms of one option, short form first: "-e", "--execute".
std::vector<std::string> formsOf(const OfferedOption& option) {
  std::vector<std::string> forms{option.longName};
  if (option.shortName != 0) forms.insert(forms.begin(), std::string{'-', option.shortName});
  return forms;
}

// Each form of the options that take an argument. For bash the body of an associative
// array from the form to what the argument names ("[--screenshot]=directory"), for fish
// the forms ("-e --execute").
std::string argumentOptions(Shell shell, const std::vector<OfferedOption>& options) {
  std::string body;
  for (const OfferedOption& option : options) {
    if (option.argument == ArgumentKind::None) continue;
    for (const std::string& form : formsOf(option)) {
      body.append(body.empty() ? "" : " ");
      body.append(shell == Shell::Bash ? "[" + form + "]=" + std::string(bashKind(option.argument)) : form);
    }
  }
  return body;
}

// Each form of the options whose argument is code: "-e --execute --begin --end".
std::string codeOptions(const std::vector<OfferedOption>& options) {
  std::string forms;
  for (const OfferedOption& option : options) {
    if (option.argument != ArgumentKind::Code) continue;
    for (const std::string& form : formsOf(option)) forms.append(forms.empty() ? "" : " ").append(form);
  }
  return forms;
}

// `text` inside single quotes of the shells: zsh closes the quotes around an escaped
// quote, fish escapes it in place.
std::string singleQuoted(std::string_view text, Shell shell) {
  std::string quoted = "'";
  for (const char letter : text) {
    if (letter == '\'' && shell == Shell::Zsh) quoted += "'\\''";
    else if ((letter == '\'' || letter == '\\') && shell == Shell::Fish) quoted.append(1, '\\').append(1, letter);
    else quoted += letter;
  }
  return quoted + "'";
}

// The argument part of an option of _arguments: ":directory:_files -/".
std::string zshArgument(const OfferedOption& option) {
  switch (option.argument) {
    case ArgumentKind::None: return {};
    case ArgumentKind::Directory: return ":" + option.argumentName + ":_files -/";
    case ArgumentKind::File: return ":" + option.argumentName + ":_files";
    default: return ":" + option.argumentName + ":";
  }
}

// One option of _arguments a line: '(-q --quiet)'{-q,--quiet}'[what it does]'.
std::string zshSpecifications(const std::vector<OfferedOption>& options) {
  std::string lines;
  for (const OfferedOption& option : options) {
    std::string explanation;
    for (const char letter : option.description) {
      if (letter == '[' || letter == ']' || letter == '\\') explanation += '\\';
      explanation += letter;
    }
    const bool takesArgument = option.argument != ArgumentKind::None;
    const std::string tail = singleQuoted("[" + explanation + "]" + zshArgument(option), Shell::Zsh);
    lines += "    ";
    if (option.shortName != 0) {
      const std::string shortForm = std::string{'-', option.shortName};
      lines += singleQuoted("(" + shortForm + " " + option.longName + ")", Shell::Zsh) + "{" + shortForm +
               (takesArgument ? "+," : ",") + option.longName + (takesArgument ? "=}" : "}") + tail;
    } else {
      lines += singleQuoted(option.longName + (takesArgument ? "=" : ""), Shell::Zsh) + tail;
    }
    lines += "\n";
  }
  return lines;
}

// The complete commands of one program's options, offered while options may come.
std::string fishCommands(std::string_view program, const std::vector<OfferedOption>& options) {
  std::string lines;
  for (const OfferedOption& option : options) {
    lines.append("complete -c ").append(program).append(" -n __tarnwell_takes_options");
    if (option.shortName != 0) lines.append(" -s ").append(1, option.shortName);
    lines.append(" -l ").append(option.longName.substr(2));
    if (option.argument == ArgumentKind::Directory) lines.append(" -x -a '(__fish_complete_directories)'");
    if (option.argument == ArgumentKind::File) lines.append(" -r -F");
    if (option.argument == ArgumentKind::Code || option.argument == ArgumentKind::Text) lines.append(" -x");
    lines.append(" -d ").append(singleQuoted(option.description, Shell::Fish)).append("\n");
  }
  return lines;
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// The options of one program in the syntax of `shell`.
std::string optionsFor(Shell shell, ProgramKind program) {
  const std::vector<OfferedOption> options = offeredOptions(program);
  switch (shell) {
    case Shell::Bash: return bashWords(options);
    case Shell::Zsh: return zshSpecifications(options);
    default: return fishCommands(programName(program), options);
  }
}

}  // namespace

std::string completionScript(std::string_view scriptTemplate, Shell shell, std::string_view dataDirectory,
                             std::string_view dataFromProgram) {
  std::string script(scriptTemplate);
  replaceAll(script, "@GUI_ARGUMENT_OPTIONS@", argumentOptions(shell, offeredOptions(ProgramKind::Desktop)));
  replaceAll(script, "@ARGUMENT_OPTIONS@", argumentOptions(shell, offeredOptions(ProgramKind::CommandLine)));
  replaceAll(script, "@GUI_CODE_OPTIONS@", codeOptions(offeredOptions(ProgramKind::Desktop)));
  replaceAll(script, "@CODE_OPTIONS@", codeOptions(offeredOptions(ProgramKind::CommandLine)));
  replaceAll(script, "@GUI_OPTIONS@", optionsFor(shell, ProgramKind::Desktop));
  replaceAll(script, "@OPTIONS@", optionsFor(shell, ProgramKind::CommandLine));
  replaceAll(script, "@TARNWELL_DATA_DIR@", dataDirectory);
  replaceAll(script, "@TARNWELL_DATA_FROM_PROGRAM@", dataFromProgram);
  return script;
}

std::vector<OfferedOption> offeredOptions(ProgramKind program) {
  return offeredOptions(optionTable(program), usageText(program));
}

std::vector<OfferedOption> offeredOptions(const OptionTable& table, std::string_view help) {
  std::vector<OfferedOption> offered;
  for (const option* row = table.longOptions; row->name != nullptr; ++row) {
    const std::string longName = std::string("--") + row->name;
    std::optional<HelpEntry> entry = helpEntry(help, longName);
    if (!entry) continue;
    OfferedOption option;
    if (row->val < 0x80 && std::isalnum(row->val) != 0 &&
        table.shortLetters.find(static_cast<char>(row->val)) != std::string_view::npos)
      option.shortName = static_cast<char>(row->val);
    option.longName = longName;
    option.argument = kindOfArgument(row->has_arg, entry->argumentName);
    if (option.argument != ArgumentKind::None) option.argumentName = inSmallLetters(entry->argumentName);
    option.description = firstClause(std::move(entry->description));
    offered.push_back(std::move(option));
  }
  return offered;
}

}  // namespace tarnwell
