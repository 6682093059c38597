// The command line: how arguments are taken apart, and the tarnwell program's exit
// codes and messages, run as a separate process.

#include "host/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// The words are taken by value because the parser is handed mutable pointers into them, as main()
// would be. The program's name goes in front first, so the count passed on includes it.
CommandLineOptions parse(std::vector<std::string> words, ProgramKind program = ProgramKind::CommandLine) {
  words.insert(words.begin(), "tarnwell");
  std::vector<char*> arguments;
  // These pointers lead into the strings' own buffers, so the vector must not grow or change from
  // here until the parser has returned.
  for (std::string& word : words) arguments.push_back(word.data());
  // The argument array ends with a null pointer, as the one given to main() does. The count comes
  // from the words and leaves it out.
  arguments.push_back(nullptr);
  return parseCommandLine(static_cast<int>(words.size()), arguments.data(), program);
}

TEST(CommandLine, OperandsBecomeCommandFileAndEntries) {
  // The first operand is the command file, with DIR.TWL standing in when there is none. A /R or /r
  // joins the entry before it and keeps its case: src, /R, *.txt, /r become "src /R" and "*.txt
  // /r". Only the first -- ends the options; a second one is an entry like any other.
  const struct {
    std::vector<std::string> words;
    std::string commandFile;
    std::vector<std::string> entries;
  } cases[] = {
      {{}, "DIR.TWL", {}},
      {{"count"}, "count", {}},
      {{"count", "src", "/R", "*.txt", "/r"}, "count", {"src /R", "*.txt /r"}},
      {{"count", "src /R", "docs"}, "count", {"src /R", "docs"}},
      {{"--", "-odd-name", "-e"}, "-odd-name", {"-e"}},
      {{"-q", "count", "--", "-x", "/R", "--"}, "count", {"-x /R", "--"}},
      {{"count", "a", "--", "--help"}, "count", {"a", "--help"}},
      {{"count", " lead", "/R", "trail "}, "count", {" lead /R", "trail "}},
  };
  for (const auto& test : cases) {
    const CommandLineOptions options = parse(test.words);
    EXPECT_EQ(options.action, CommandAction::Run);
    EXPECT_EQ(options.commandFile, test.commandFile);
    EXPECT_EQ(options.entries, test.entries);
  }
}

// Code given on the command line makes the command file, in the order given: every
// operand is then an entry. "-" names standard input, as command file or as list.
TEST(CommandLine, CodeAndListsOfEntries) {
  // B, E1, Z and E2 are taken as arguments of their options, short and long forms alike. That
  // leaves src as the first operand, and it becomes an entry.
  const CommandLineOptions code = parse({"--begin", "B", "-e", "E1", "--end", "Z", "--execute", "E2", "src", "/R", "x"});
  EXPECT_EQ(code.action, CommandAction::Run);
  // The size is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(code.oneLiners.size(), 4u);
  EXPECT_EQ(code.oneLiners[0].option, OneLinerOption::Begin);
  EXPECT_EQ(code.oneLiners[3].option, OneLinerOption::Execute);
  EXPECT_EQ(code.oneLiners[3].code, "E2");
  EXPECT_EQ(code.entries, (std::vector<std::string>{"src /R", "x"}));
  EXPECT_EQ(parse({"-", "src"}).commandFile, "-");
  // Unlike code, file lists leave the first operand as the command file. The -0 stands between the
  // two lists and sets one separator for the whole command line.
  const CommandLineOptions lists = parse({"--files-from", "-", "-0", "--files-from", "l.txt", "report"});
  EXPECT_EQ(lists.fileLists, (std::vector<std::string>{"-", "l.txt"}));
  EXPECT_EQ(lists.listSeparator, ListSeparator::Nul);
  EXPECT_EQ(lists.commandFile, "report");
  EXPECT_EQ(parse({"--files-from", "-", "report"}).listSeparator, ListSeparator::LineFeed);
  // Standard input can be claimed once, whether by two lists or by a list and the command file. In
  // the last case X is the code and src the first entry, so the lone - after it is refused as a
  // late option, with a message that speaks of the first entry instead of the command file.
  const struct {
    std::vector<std::string> words;
    std::string error;
  } refused[] = {
      {{"--files-from", "-", "-"}, "standard input (-) can give only one of the command file and the file lists"},
      {{"--files-from", "-", "--files-from", "-", "x"}, "standard input (-) can give only one of the command file and the file lists"},
      {{"-0", "report"}, "-0 (--null) needs --files-from"},
      {{"-e"}, "option -e needs an argument"},
      {{"--end"}, "option --end needs an argument"},
      {{"-e", "X", "src", "-"}, "-: an option after the first entry (options go before it; an entry that begins with - goes after --)"},
  };
  for (const auto& test : refused) {
    const CommandLineOptions options = parse(test.words);
    EXPECT_EQ(options.action, CommandAction::UsageError) << test.error;
    EXPECT_EQ(options.error, test.error);
  }
  // Code and lists are the command line's own: the dialog has its Command box and list.
  EXPECT_EQ(parse({"-e", "X"}, ProgramKind::Desktop).error, "unknown option -e");
  EXPECT_EQ(parse({"--files-from", "-"}, ProgramKind::Desktop).error, "unknown option --files-from");
  EXPECT_EQ(parse({"-"}, ProgramKind::Desktop).action, CommandAction::UsageError);
}

TEST(CommandLine, OptionsAndUsageErrors) {
  EXPECT_EQ(parse({"--help"}).action, CommandAction::Help);
  EXPECT_EQ(parse({"-V"}).action, CommandAction::Version);
  EXPECT_EQ(parse({"-q", "count"}).countReport, CountReport::LeftOut);
  EXPECT_EQ(parse({"count"}).countReport, CountReport::Written);
  // An option word among the entries would otherwise be a mask that matches nothing.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"count", "/R"}, {"count", "-r"}, {"count", "src", "--recursive"},
           {"count", "src", "/R", "-x"}, {"count", "-q"}, {"--gui"}, {"count", "trail ", "/R"}}) {
    // The command line program accepts --gui, as the check further down shows, so this one case is
    // parsed for the desktop program, which refuses it.
    const ProgramKind program = words[0] == "--gui" ? ProgramKind::Desktop : ProgramKind::CommandLine;
    const CommandLineOptions options = parse(words, program);
    EXPECT_EQ(options.action, CommandAction::UsageError) << words.back();
  }
  EXPECT_EQ(parse({"count", "-r"}).error,
            "-r: an option after the command file (options go before it; an entry that begins with - "
            "goes after --)");
  // Only --gui itself is dropped; the other words are handed on in their order. Here src and /R
  // stay two words, unlike in the entries, where they are joined.
  const CommandLineOptions gui = parse({"-q", "--gui", "count", "src", "/R"});
  EXPECT_EQ(gui.action, CommandAction::Gui);
  EXPECT_EQ(gui.guiArguments, (std::vector<std::string>{"-q", "count", "src", "/R"}));
  // --screenshot takes "pictures" as its argument, so "dir" is the command file and src the only
  // entry.
  const CommandLineOptions desktop =
      parse({"--screenshot", "pictures", "-q", "--dry-run", "dir", "src", "/R"}, ProgramKind::Desktop);
  EXPECT_EQ(desktop.action, CommandAction::Run);
  EXPECT_EQ(desktop.screenshotDirectory, "pictures");
  EXPECT_EQ(desktop.countReport, CountReport::LeftOut);
  EXPECT_EQ(desktop.dryRun, DryRun::Yes);
  EXPECT_EQ(desktop.entries, (std::vector<std::string>{"src /R"}));
  EXPECT_EQ(parse({"--screenshot"}, ProgramKind::Desktop).error, "option --screenshot needs an argument");
  // A blank at the end of a name is accepted until a /R or /r follows it. The message quotes the
  // name in shell style, so that the tab can be seen.
  EXPECT_EQ(parse({"count", "trail\t", "/r"}).error,
            "/r cannot follow 'trail'$'\\t': the blanks that end that name would go with it");
  // Short options may be written together, and the error names just the letter that is unknown,
  // wherever it stands in the group.
  EXPECT_EQ(parse({"-xq"}).error, "unknown option -x");
  EXPECT_EQ(parse({"-qx"}).error, "unknown option -x");
}

// One run of the program and what it must give. The two tests that use it compare differently: the
// first takes outputStart as a prefix and error as the whole text, the second takes outputStart as
// the whole text and error as a prefix when the exit code is 1.
struct ProgramCase {
  std::vector<std::string> words;
  int exitCode;
  std::string outputStart;
  std::string error;
};

TEST(TarnwellProgram, ExitCodesAndMessages) {
  const testing::TemporaryTree tree{"empty/"};
  tree.add("hookless.twl", "PROCEDURE afterDir\nENDPROC\n");
  tree.add("halting.twl", "PROCEDURE beforeFilePass\n  HALT\nENDPROC\nPROCEDURE processFile\nENDPROC\n");
  tree.add("hello.twl", "PROCEDURE beforeFilePass\n  WRITELN('hello')\nENDPROC\nPROCEDURE processFile\nENDPROC\n");
  tree.add("faulty.twl", "PROCEDURE beforeFilePass\n  bad(1)\nENDPROC\nPROCEDURE processFile\nENDPROC\n");
  const std::string optionAfterCommandFile =
      ": an option after the command file (options go before it; an entry that begins with - goes after --)\n";
  const std::string usageHint = "Try 'tarnwell --help' for more information.\n";
  const std::string program = testing::programPath();
  // The folder keeps its trailing slash, as the "looked for" message checked at the end of this
  // test prints it.
  const std::string programFolder = program.substr(0, program.rfind('/') + 1);
  // A usage error gives 2, an error in the command file's code 100, and a missing command file,
  // processFile procedure or entry 1. 100 outweighs 1: "faulty nosuch" has both problems and ends
  // with 100. A mask without matches, such as *.none, is not reported. Offsets count from 1 and
  // point just past the name: in "  bad(1)" the bracket is at 6.
  const ProgramCase cases[] = {
      {{"--version"}, 0, "tarnwell ", ""},
      {{"--help"}, 0, "Usage: tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]\n", ""},
      {{"--no-such-option"}, 2, "", "tarnwell: unknown option --no-such-option\n" + usageHint},
      {{"hookless"}, 1, "", "Tarnwell Error: Command File hookless.twl does not include a processFile procedure!\n"},
      {{"halting", "empty"}, 0, "Collected 0 files to process.\n", ""},
      {{"-q", "hello", "empty"}, 0, "hello\n", ""},
      // An entry that names nothing is told of; the run goes on, and ends with 1.
      {{"hello", "nosuch", "*.none", "gone", "/R"}, 1, "Collected 0 files to process.\nhello\n",
       "tarnwell: no such file or directory: nosuch\ntarnwell: no such file or directory: gone\n"},
      {{"hello", "--", "-r"}, 1, "Collected 0 files to process.\nhello\n",
       "tarnwell: no such file or directory: -r\n"},
      {{"halting", "nosuch"}, 1, "Collected 0 files to process.\n", "tarnwell: no such file or directory: nosuch\n"},
      {{"faulty", "nosuch"}, 100, "Collected 0 files to process.\nInterpreter Error on line 2 offset 6\n",
       "tarnwell: no such file or directory: nosuch\nfaulty.twl:2:6: Illegal Statement at line 2, offset 6\n"
       "  bad(1)\n     ^\n"},
      {{"hello", "empty", "-r"}, 2, "", "tarnwell: -r" + optionAfterCommandFile + usageHint},
      {{"hello", "empty", "/R", "--recursive"}, 2, "", "tarnwell: --recursive" + optionAfterCommandFile + usageHint},
      // The shipped DIR.TWL, found in the program's directory by a name in other case.
      {{"dir", "empty"}, 0, "Collected 0 files to process.\n", ""},
      {{}, 0, "Collected 0 files to process.\n", ""},
  };
  for (const ProgramCase& test : cases) {
    // The run without arguments starts in the empty directory, so that its expected count of 0
    // files holds. The others start in the root, where the test's command files lie.
    testing::ProgramProcess process(test.words, tree.root() + (test.words.empty() ? "empty" : ""));
    const int exitCode = process.finish();
    SCOPED_TRACE(test.words.empty() ? std::string("(no arguments)") : test.words[0]);
    EXPECT_EQ(exitCode, test.exitCode);
    // Help and version print more than the table holds, so only the start of standard output is
    // compared. Standard error must match entirely.
    EXPECT_TRUE(process.outputText.starts_with(test.outputStart)) << process.outputText;
    EXPECT_EQ(process.errorText, test.error);
  }
  // This run is outside the table because its message goes on with further folders after the
  // program's own, so only its start can be compared. The order of the folders is part of the
  // check: the current directory comes before the program's.
  testing::ProgramProcess missing({"missing"}, tree.root());
  EXPECT_EQ(missing.finish(), 1);
  EXPECT_TRUE(missing.errorText.starts_with("Tarnwell Error: Command File missing not found! (looked for "
                                            "missing.twl in " + tree.root() + ", " + programFolder + ", "))
      << missing.errorText;
}

// A command file that is there but cannot be read is the loader's error, whichever
// lookup found it: a run reports it on the console, line 0, offset 0, and --check as a
// problem. "not found" is for a name that is nowhere.
void expectUnreadable(const testing::TemporaryTree& tree, const std::string& name, const std::string& path) {
  // Both ways of using the file must end with 100, not with the 1 of a file that is not found.
  for (const std::vector<std::string>& words : {std::vector<std::string>{name, "empty"}, {"--check", name}}) {
    testing::ProgramProcess process(words, tree.root());
    SCOPED_TRACE(words[0] + " " + words[1]);
    EXPECT_EQ(process.finish(), 100);
    // Only the run writes to standard output; --check leaves it empty. The line on standard error
    // is the same for both.
    EXPECT_EQ(process.outputText, words[0] == "--check" ? ""
                                                        : "Interpreter Error on line 0 offset 0\n"
                                                          "Error recieved : Error Reading File : " + path + "\n");
    EXPECT_EQ(process.errorText, path + ": Error Reading File : " + path + "\n");
  }
}

TEST(TarnwellProgram, ADirectoryAsCommandFileCannotBeRead) {
  const testing::TemporaryTree tree{"folder.twl/", "empty/"};
  // The first name is found by adding the extension, the second by ignoring case. Both times the
  // message must give the name as it is on disk.
  expectUnreadable(tree, "folder", "folder.twl");
  expectUnreadable(tree, "FOLDER.twl", "folder.twl");
}

TEST(TarnwellProgram, ACommandFileWithoutReadPermissionCannotBeRead) {
  if (geteuid() == 0) GTEST_SKIP() << "every file is readable for root";
  const testing::TemporaryTree tree{"empty/"};
  tree.add("locked.twl", "PROCEDURE processFile\nENDPROC\n");
  std::filesystem::permissions(tree.path("locked.twl"), std::filesystem::perms::none);
  expectUnreadable(tree, "locked", "locked.twl");
  expectUnreadable(tree, "Locked", "locked.twl");
  // Behind a directory that cannot be searched the file may well be there.
  tree.add("closed/inner.twl", "PROCEDURE processFile\nENDPROC\n");
  // Without search permission the lookup cannot tell whether inner.twl exists, and that must count
  // as unreadable, not as missing.
  std::filesystem::permissions(tree.path("closed"), std::filesystem::perms::none);
  expectUnreadable(tree, "closed/inner", "closed/inner.twl");
  // What lies in a directory without permissions cannot be removed by an ordinary user, so they
  // are given back before the tree goes out of scope. locked.twl needs no such step, since
  // removing a file depends on its directory's permissions.
  std::filesystem::permissions(tree.path("closed"), std::filesystem::perms::owner_all);
}

TEST(TarnwellProgram, CheckReportsEveryProblemWithoutRunning) {
  const testing::TemporaryTree tree{"empty/"};
  // A run would print "ran" first; nothing behind HALT runs; the IF lacks its ENDIF when
  // its condition is false.
  tree.add("faulty.twl",
           "PROCEDURE beforeFilePass\n  WRITELN('ran')\n\tprnit(1)\n  HALT\n  junk behind HALT\nENDPROC\n"
           "PROCEDURE processFile\n  IF (CURRENTSIZE > 0)\nENDPROC\n");
  tree.add("hookless.twl", "PROCEDURE afterDir\nENDPROC\n");
  tree.add("hello.twl", "PROCEDURE beforeFilePass\n  WRITELN('hello')\nENDPROC\nPROCEDURE processFile\nENDPROC\n");
  // Checking goes on after the first problem, so faulty.twl gives two. The tab counts as one
  // character, which puts the bracket after prnit at offset 7, and it is repeated in the marker
  // line to keep the ^ aligned. The missing ENDIF is reported at 9:8, just past the seven letters
  // of ENDPROC.
  const ProgramCase cases[] = {
      {{"--check", "faulty", "empty", "/R"}, 100, "",
       "faulty.twl:3:7: Illegal Statement at line 3, offset 7\n\tprnit(1)\n\t     ^\n"
       "faulty.twl:9:8: Endif Expected\nENDPROC\n       ^\n"},
      {{"--check", "hookless"}, 100, "",
       "hookless.twl: Command File hookless.twl does not include a processFile procedure!\n"},
      {{"--check", "hello"}, 0, "", ""},
      // The shipped DIR.TWL, found as a run finds it.
      {{"--check", "dir"}, 0, "", ""},
      {{"--check", "missing"}, 1, "", "Tarnwell Error: Command File missing not found! (looked for missing.twl in "},
  };
  for (const ProgramCase& test : cases) {
    testing::ProgramProcess process(test.words, tree.root());
    SCOPED_TRACE(test.words[1]);
    EXPECT_EQ(process.finish(), test.exitCode);
    // The whole of standard output is compared and must be empty, which shows that neither "ran"
    // nor "hello" was printed.
    EXPECT_EQ(process.outputText, test.outputStart);
    EXPECT_TRUE(process.errorText.starts_with(test.error)) << process.errorText;
    // Only the "not found" message, with exit code 1, goes on with folders that differ between
    // machines. For the other cases nothing may follow the expected text.
    if (test.exitCode != 1) {
      EXPECT_EQ(process.errorText, test.error);
    }
  }
}

}  // namespace
}  // namespace tarnwell
