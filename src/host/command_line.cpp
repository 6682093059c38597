/*
 * Turns the argument words of either program into a CommandLineOptions value, and carries out the
 * answer, the run, the check or the start of the desktop program that it asks for.
 * parseCommandLine lets getopt_long take the options, gives the rest to takeOperands and then has
 * checkInputs compare the two. A mistake is not printed while parsing: failUsage records it in the
 * options, and answerWithoutRun prints it later. A run and a check both build a console, a program
 * state and a front end, and execute on a large stack. getopt keeps its state in globals, so two
 * parses must not overlap.
 */
#include "host/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "host/command_input.h"
#include "host/engine_thread.h"
#include "host/host_run.h"
#include "host/interrupt.h"
#include "host/paths.h"
#include "host/standard_streams.h"
#include "host/std_console.h"
#include "host/terminal_front_end.h"
#include "host/terminal_output.h"
#include "tables/program_exit.h"
#include "values/quoted_name.h"

namespace tarnwell {

namespace {

// Long-only options take codes above every character.
enum OptionCode {
  // The codes that are characters are the short letters as well, so -h and --help arrive at
  // setOption as the same value and need one case there.
  helpOption = 'h',
  versionOption = 'V',
  quietOption = 'q',
  executeOption = 'e',
  nullOption = '0',
  // getopt_long returns this code itself for an option that lacks its argument, because the option
  // strings have ":" right after "+".
  missingArgument = ':',
  // 0x100 is the first value no char-sized letter can have. refusedOption uses it as the border
  // between letters and long-only codes, so new long-only options belong after it.
  guiOption = 0x100,
  screenshotOption,
  listWordsOption,
  dryRunOption,
  checkOption,
  beginOption,
  endOption,
  filesFromOption,
  languageServerOption,
  traceOption,
};

// Short options of each program; "+" stops at the first operand, ":" reports a missing
// argument apart from an unknown option.
constexpr char shortOptions[] = "+:hVqe:0";
// Without "e:" and "0" here, tarnwell-gui refuses -e and -0 as unknown options, in step with its
// long options below.
constexpr char desktopShortOptions[] = "+:hVq";

// The third field is null in each entry, which makes getopt_long return the fourth as its result
// instead of storing it. The entry of zeros ends the table and must stay last.
constexpr option commandLineOptions[] = {
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {"quiet", no_argument, nullptr, quietOption},
    {"gui", no_argument, nullptr, guiOption},
    {"list-words", no_argument, nullptr, listWordsOption},
    {"dry-run", no_argument, nullptr, dryRunOption},
    {"check", no_argument, nullptr, checkOption},
    {"execute", required_argument, nullptr, executeOption},
    {"begin", required_argument, nullptr, beginOption},
    {"end", required_argument, nullptr, endOption},
    {"files-from", required_argument, nullptr, filesFromOption},
    {"null", no_argument, nullptr, nullOption},
    {"lsp", no_argument, nullptr, languageServerOption},
    {"trace", no_argument, nullptr, traceOption},
    {nullptr, 0, nullptr, 0},
};

// There is no --gui here, so the desktop program cannot be told to start itself again, and no code
// option, so its oneLiners stay empty.
constexpr option desktopOptions[] = {
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {"quiet", no_argument, nullptr, quietOption},
    {"dry-run", no_argument, nullptr, dryRunOption},
    {"screenshot", required_argument, nullptr, screenshotOption},
    {nullptr, 0, nullptr, 0},
};

// Stack the engine leaves unused below its limit: room for the deepest single step.
constexpr std::size_t stackMargin = 4u << 20;

// Gives back the same object it was handed, so that parseCommandLine can record the error and
// return in one statement. Fields already set by earlier options stay as they are; callers must
// look at the action first.
CommandLineOptions& failUsage(CommandLineOptions& options, std::string error) {
  options.action = CommandAction::UsageError;
  options.error = std::move(error);
  return options;
}

// --gui: the desktop program gets every other argument, in order, and reads them itself.
CommandLineOptions forDesktopProgram(int argumentCount, char** arguments, int guiIndex) {
  // Starts from fresh options: what was parsed before --gui is dropped here, because the same
  // words are passed on. "tarnwell -q --gui DIR.TWL" gives the arguments "-q" and "DIR.TWL".
  CommandLineOptions options;
  options.action = CommandAction::Gui;
  for (int index = 1; index < argumentCount; ++index) {
    if (index != guiIndex) options.guiArguments.emplace_back(arguments[index]);
  }
  return options;
}

// The command file and the entries after the options; "/R" alone joins its entry. An
// option word among them is a usage error rather than a mask that matches nothing,
// unless "--" has ended the options. So is "/R" alone after an entry that ends with a
// blank: the blanks before a /R go, and the entry would name another file.
void takeOperands(int argumentCount, char** arguments, int first, ProgramKind program,
                  CommandLineOptions& options) {
  bool optionsEnded = first > 1 && std::string_view(arguments[first - 1]) == "--";
  // With code given on the command line there is no command file: every operand is an entry.
  const bool entriesOnly = !options.oneLiners.empty();
  // The order of the tests below matters. For "DIR.TWL *.txt /R docs" the first word becomes the
  // command file, "*.txt" an entry, "/R" turns that entry into "*.txt /R", and "docs" is a second
  // entry without recursion.
  for (int index = first; index < argumentCount; ++index) {
    const std::string_view word = arguments[index];
    const bool takesCommandFile = !options.commandFileGiven && !entriesOnly;
    // Only tarnwell reads a command file from standard input; the dialog has no "-".
    const bool fromInput = takesCommandFile && word == standardInputName && program == ProgramKind::CommandLine;
    // Only the first "--" is dropped. Once the options have ended, a further "--" is an ordinary
    // operand, and so is a word such as "-x.txt".
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word.starts_with('-') && !fromInput) {
      // A lone "-" is refused here too, unless it stands where tarnwell expects its command file
      // or the options have ended.
      failUsage(options, std::string(word) + ": an option after " +
                             (entriesOnly ? "the first entry" : "the command file") +
                             " (options go before it; an entry that begins with - goes after --)");
      return;
    } else if (takesCommandFile) {
      // This comes before the test for /R, so a first operand of "/R" is taken as the name of a
      // command file and not as a misplaced recursion word.
      options.commandFile = word;
      options.commandFileGiven = true;
    } else if (!isRecursionWord(word)) {
      options.entries.emplace_back(word);
    } else if (options.entries.empty()) {
      // Reached when /R directly follows the command file, or comes first where code was given
      // with -e, --begin or --end.
      failUsage(options, std::string(word) + " must follow the entry it makes recursive");
      return;
    } else if (options.entries.back().ends_with(' ') || options.entries.back().ends_with('\t')) {
      failUsage(options, std::string(word) + " cannot follow " + quotedName(options.entries.back()) +
                             ": the blanks that end that name would go with it");
      return;
    } else {
      // One blank joins the two words, and /R keeps the spelling it was given in. The entry stays
      // a single string, which is why blanks at the end of the name had to be refused above.
      options.entries.back().append(" ").append(word);
    }
  }
}

void writeError(std::string_view text) { writeAll(STDERR_FILENO, std::string(text) + '\n'); }

// The option word getopt has just refused: a short option by its letter, since the
// argument it stands in ("-qx") may hold others; a long option as written.
std::string refusedOption(char** arguments) {
  // optopt is 0 for an unknown long option, and the option's code for a known one without its
  // argument. So "-qx" is reported as "-x" and a bare "--execute" as "-e", while a bare "--begin"
  // has a code above 0x100 and is shown from the argument words, where optind has just moved past
  // it.
  if (optopt > 0 && optopt < guiOption) return std::string("-") + static_cast<char>(optopt);
  return arguments[optind - 1];
}

// What both programs' --help say about the command file, the entries and the options
// they share.
constexpr std::string_view sharedUsage =
    "COMMANDFILE (default DIR.TWL; \".twl\" is added to a name without extension)\n"
    "is looked for as given, then in the program's directory, then in the installed\n"
    "data directory; a name that differs only in case is taken when none matches.\n"
    "An ENTRY is a mask (such as *.txt), a directory or a file, optionally followed\n"
    "by /R to search its subdirectories too; each entry needs its own /R. Apart\n"
    "from that /R, an entry is the name it names, blanks at its ends included. Without\n"
    "entries the mask *.* is used. An entry that names no file or directory gives a\n"
    "warning, and the run goes on.\n"
    "\n"
    "Options go before COMMANDFILE; \"--\" ends them, so that an entry may begin\n"
    "with -.\n"
    "  -q, --quiet    leave out the line \"Collected N files to process.\"\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

namespace {

// Notes an option that only sets a field of `options`; false for any other code.
bool setOption(int code, CommandLineOptions& options) {
  // The options that set the action overwrite each other, so the last one wins: "--check --help"
  // shows the help. Parsing goes on after each of them, and an unknown option after --help is
  // still a usage error.
  switch (code) {
    case helpOption: options.action = CommandAction::Help; return true;
    case versionOption: options.action = CommandAction::Version; return true;
    case quietOption: options.countReport = CountReport::LeftOut; return true;
    case dryRunOption: options.dryRun = DryRun::Yes; return true;
    case listWordsOption: options.action = CommandAction::ListWords; return true;
    case checkOption: options.action = CommandAction::Check; return true;
    case languageServerOption: options.action = CommandAction::LanguageServer; return true;
    case screenshotOption: options.screenshotDirectory = optarg; return true;
    // The three code options share one list, which keeps them in the order of the command line.
    // optarg cannot be null here, since the tables mark these options as required_argument.
    case executeOption: options.oneLiners.push_back({OneLinerOption::Execute, optarg}); return true;
    case beginOption: options.oneLiners.push_back({OneLinerOption::Begin, optarg}); return true;
    case endOption: options.oneLiners.push_back({OneLinerOption::End, optarg}); return true;
    case filesFromOption: options.fileLists.emplace_back(optarg); return true;
    case nullOption: options.listSeparator = ListSeparator::Nul; return true;
    case traceOption: options.trace = true; return true;
    default: return false;
  }
}

// Standard input gives one thing at most: the command file or one list of entries.
// -0 tells how lists end their entries, and so needs one.
void checkInputs(CommandLineOptions& options) {
  // Standard input can be read to its end only once, so a second reader would find nothing.
  // "--files-from - -" counts two and is refused, as is "--files-from -" given twice; with -e
  // there is no command file and only the lists count.
  int fromInput = options.oneLiners.empty() && options.commandFile == standardInputName ? 1 : 0;
  for (const std::string& list : options.fileLists) fromInput += list == standardInputName ? 1 : 0;
  if (fromInput > 1) {
    failUsage(options, "standard input (-) can give only one of the command file and the file lists");
  } else if (options.listSeparator == ListSeparator::Nul && options.fileLists.empty()) {
    failUsage(options, "-0 (--null) needs --files-from");
  }
}

}  // namespace

OptionTable optionTable(ProgramKind program) {
  if (program == ProgramKind::Desktop) return {desktopOptions, desktopShortOptions};
  return {commandLineOptions, shortOptions};
}

CommandLineOptions parseCommandLine(int argumentCount, char** arguments, ProgramKind program) {
  CommandLineOptions options;
  opterr = 0;
  // 0, not 1: getopt reads the "+" and ":" of the option string again, for every parse.
  optind = 0;
  const OptionTable table = optionTable(program);
  const option* longOptions = table.longOptions;
  // getopt_long reads the letters as a C string up to a NUL, so the table must refer to a whole
  // literal, as both arrays above are, and not to a part of one.
  const char* letters = table.shortLetters.data();
  int code = 0;
  // The loop ends at the first operand, at "--" or at the end of the words, and leaves optind at
  // the first word not yet taken. Options after the command file are therefore met by
  // takeOperands.
  while ((code = getopt_long(argumentCount, arguments, letters, longOptions, nullptr)) != -1) {
    if (setOption(code, options)) continue;
    // --gui takes no argument, so the word before optind is --gui itself. Returning at once leaves
    // the words after it unread; a mistake among them is found by the desktop program.
    if (code == guiOption) return forDesktopProgram(argumentCount, arguments, optind - 1);
    if (code == missingArgument) {
      return failUsage(options, "option " + refusedOption(arguments) + " needs an argument");
    }
    return failUsage(options, "unknown option " + refusedOption(arguments));
  }
  // --check takes the command line of a run, so that it can be put before one.
  if (options.action == CommandAction::Run || options.action == CommandAction::Check) {
    takeOperands(argumentCount, arguments, optind, program, options);
    // This has to wait for the operands, since only they tell whether the command file is "-". An
    // error from takeOperands is kept, so the first mistake is the one reported.
    if (options.action != CommandAction::UsageError) checkInputs(options);
  }
  return options;
}

std::string programName(ProgramKind program) {
  return program == ProgramKind::Desktop ? "tarnwell-gui" : "tarnwell";
}

// The text is written by hand and not derived from the option tables, so a new option has to be
// added in both places. --dry-run stands in each program's own part because the two write its
// notes to different places.
std::string usageText(ProgramKind program) {
  if (program == ProgramKind::Desktop) {
    return "Usage: tarnwell-gui [OPTIONS] [COMMANDFILE [ENTRY ...]]\n"
           "Opens the Tarnwell dialog with COMMANDFILE selected in its Command box and the\n"
           "entries in its file list; OK runs the command file over the files they name.\n" +
           std::string(sharedUsage) +
           "      --dry-run  run as usual, but ERASECURRENT and EXEC act on nothing: each\n"
           "                 writes in the console window what it would do\n"
           "      --screenshot DIRECTORY\n"
           "                 run the selected command file, save pictures of the windows\n"
           "                 into DIRECTORY and end\n";
  }
  return "Usage: tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]\n"
         "  or:  tarnwell [OPTIONS] -e CODE [--begin CODE] [--end CODE] [ENTRY ...]\n"
         "Runs the command file COMMANDFILE, or the code given with -e, --begin and\n"
         "--end, over the files that the entries name. A COMMANDFILE of - is read from\n"
         "standard input; a path (a name with /) that names a file is taken as given.\n" +
         std::string(sharedUsage) +
         "  -e, --execute CODE\n"
         "                 run CODE as the body of processFile, without a command file:\n"
         "                 every operand is an entry; reports name -e:LINE:COLUMN\n"
         "      --begin CODE, --end CODE\n"
         "                 run CODE as the body of beforeFilePass or afterFilePass, as\n"
         "                 awk's BEGIN and END\n"
         "      --files-from FILE\n"
         "                 take entries from FILE (- for standard input), one a line;\n"
         "                 an empty list collects nothing\n"
         "  -0, --null     the entries of --files-from end with NUL, not a line feed\n" +
         "      --check    read the command file without running it and report every\n"
         "                 problem found, as FILE:LINE:COLUMN: MESSAGE with the line and\n"
         "                 a caret; exit status 0 when there is none, 100 when there are\n"
         "                 (entries are not collected)\n"
         "      --dry-run  run as usual, but ERASECURRENT and EXEC act on nothing: each\n"
         "                 writes on standard error what it would do\n"
         "      --trace    write each statement on standard error as it starts, as\n"
         "                 FILE:LINE: and the line (-e:LINE: for code of -e), each hook\n"
         "                 the host calls as the line of its header\n"
         "      --gui      start the desktop program with the other arguments\n"
         "      --list-words\n"
         "                 print the command language's words with their classes\n"
         "      --lsp      serve an editor as a language server (Language Server\n"
         "                 Protocol on standard input and output): the problems --check\n"
         "                 finds, completion, hover, definitions and the outline\n"
         "\n"
         "Ctrl-C stops the run after the running hook (\"User Abort\"): no further hook\n"
         "runs, and a console read that waits ends as at the end of input. A second\n"
         "Ctrl-C ends the program at once, once what the command file wrote to its open\n"
         "text files and to standard output is written out. SIGTERM, SIGHUP and a reader\n"
         "of standard output that goes away (| head) end it the same way, with the\n"
         "signal's own exit status. A standard output that cannot be written ends it\n"
         "with \"tarnwell: write error: ...\" once the open text files are written out.\n"
         "\n"
         "Exit status: 0 done, 1 host error, write error or an entry that named nothing,\n"
         "2 usage error, 100 script error (with --check: problems found), 130 interrupted,\n"
         "143, 129 and 141 ended by SIGTERM, SIGHUP and a broken pipe.\n";
}

std::string versionText(ProgramKind program) { return programName(program) + " " + TARNWELL_VERSION + "\n"; }

// Meant for Help, Version and UsageError. Any other action would end in the default case as a
// usage error, so a caller has to deal with Run, Check, Gui, ListWords and LanguageServer
// beforehand; of these the desktop options can yield only Run.
int answerWithoutRun(const CommandLineOptions& options, ProgramKind program) {
  switch (options.action) {
    case CommandAction::Help:
      return writeAnswer(programName(program), usageText(program));
    case CommandAction::Version:
      return writeAnswer(programName(program), versionText(program));
    case CommandAction::UsageError:
    default: {
      const std::string name = programName(program);
      writeAll(STDERR_FILENO,
               name + ": " + options.error + "\nTry '" + name + " --help' for more information.\n");
      return toInt(ExitCode::UsageError);
    }
  }
}

int runFromCommandLine(const CommandLineOptions& options) {
  ProgressMeter meter(STDERR_FILENO);
  StdConsole console(&meter);
  ProgramState program(console);
  HostState state;
  state.countReport = options.countReport;
  state.dryRun = options.dryRun;
  // Without this an empty list would look like a command line with no entries, for which the mask
  // *.* is used.
  if (!options.fileLists.empty()) state.emptyFileList = EmptyFileList::NoFiles;
  TerminalFrontEnd frontEnd(console, meter);
  std::string listError;
  // The lists are read before the command file, so an unreadable list ends the program with a host
  // error before any code is loaded. checkInputs has let at most one of the two be "-".
  const std::optional<std::vector<std::string>> entries = gatherEntries(options, listError);
  if (!entries) {
    frontEnd.showHostErrorBox(listError);
    return toInt(ExitCode::HostError);
  }
  const std::optional<CommandText> text = givenCommandText(options);
  program.diagnostics = &frontEnd;
  if (options.trace) program.traceStatementsTo(frontEnd);
  // Declared after the state and the meter it is given, so that it is destroyed before them. The
  // console needs its wake descriptor on the next line, which fixes the order of these two
  // statements.
  const InterruptHandler interrupts(state, meter);
  console.endInputOnStop(state.stopFlag, interrupts.wakeDescriptor());
  const int exitCode = runOnLargeStack([&](std::size_t stackSize) {
    // A stack of 64 MiB gives a budget of 60 MiB. The sizes are unsigned, so the test also keeps a
    // stack of 4 MiB or less from wrapping round to a huge budget; the program state then keeps
    // the budget it had.
    if (stackSize > stackMargin) program.stackBudget = stackSize - stackMargin;
    const RunOutcome outcome = text ? runCommandText(program, state, frontEnd, *text, *entries)
                                    : runCommandFile(program, state, frontEnd, options.commandFile, *entries);
    if (!outcome.report.empty()) writeError(outcome.report);
    return toInt(outcome.exitCode);
  });
  console.flush();
  meter.hide();
  // An abort changes the exit status only of a run that otherwise succeeded. A script error stays
  // 100 even when the user pressed Ctrl-C as well.
  if (userAborted() && exitCode == toInt(ExitCode::Success)) return toInt(ExitCode::UserAbort);
  return exitCode;
}

namespace {

// Checks the command file of `options` and shows what the check found.
int checkAndReport(const CommandLineOptions& options) {
  ProgressMeter meter(STDERR_FILENO);
  StdConsole console(&meter);
  ProgramState program(console);
  HostState state;
  TerminalFrontEnd frontEnd(console, meter);
  const std::optional<CommandText> text = givenCommandText(options);
  // The check follows nesting as deep as the run does, on a stack as large.
  std::optional<CommandFileCheck> check;
  runOnLargeStack([&](std::size_t stackSize) {
    if (stackSize > stackMargin) program.stackBudget = stackSize - stackMargin;
    // The result leaves through the captured variable, because the function run on the large stack
    // can return only an int. The 0 it returns is ignored.
    check = text ? checkGivenCommandText(program, state, frontEnd, *text)
                 : checkNamedCommandFile(program, state, frontEnd, options.commandFile);
    return 0;
  });
  if (!check) return toInt(ExitCode::HostError);
  // Problems found before an incomplete check stopped are shown as well, ahead of the message that
  // it stopped.
  for (const ScriptDiagnostic& problem : check->problems) frontEnd.showDiagnostic(problem);
  if (!check->complete) {
    writeError(programName(ProgramKind::CommandLine) + ": the check of " +
               quotedName(text ? text->name : options.commandFile) + " stopped before its end: the command file " +
               (check->tooDeep ? "nests deeper than the check can follow"
                               : "has too many ways through it to check in full"));
  }
  // The list of problems alone decides the status here; stopping early adds a message but does not
  // change the number.
  return toInt(check->problems.empty() ? ExitCode::Success : ExitCode::ScriptError);
}

}  // namespace

int checkFromCommandLine(const CommandLineOptions& options) {
  try {
    return checkAndReport(options);
  } catch (...) {
    // outcomeOfFault takes no argument, so it has to be called inside the handler, while the
    // exception is still the current one.
    const RunOutcome fault = outcomeOfFault();
    writeError(fault.report);
    return toInt(fault.exitCode);
  }
}

int startDesktopProgram(const CommandLineOptions& options) {
  const std::string program = programDirectory() + "tarnwell-gui";
  // The array holds bare pointers into `program` and the options' strings, so both must stay
  // unchanged until execv. The casts only satisfy its signature, which takes char* but does not
  // write to the words. The program's path is argument 0, and the null added below ends the array.
  std::vector<char*> arguments{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.guiArguments) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  execv(program.c_str(), arguments.data());
  // A successful execv replaces this process and does not return, so these lines run only when the
  // start has failed.
  writeError(std::string(hostErrorPrefix) + "cannot start " + quotedName(program) + ": " + std::strerror(errno));
  return toInt(ExitCode::HostError);
}

}  // namespace tarnwell
