// Command files that are not files of their own, run through the program: the code of
// -e, --begin and --end framed in its hooks, with every report naming its place in that
// code, and a command file read from standard input or from a path such as /dev/fd/N.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

struct GivenCommandCase {
  std::vector<std::string> words;  // the arguments
  std::string input;               // standard input
  int exitCode;
  std::string output;              // standard output
  std::string error;               // standard error
};

void runCases(const testing::TemporaryTree& tree, const std::vector<GivenCommandCase>& cases) {
  for (const GivenCommandCase& test : cases) {
    testing::ProgramProcess process(test.words, tree.root());
    process.send(test.input);
    SCOPED_TRACE(test.words.size() > 1 ? test.words[0] + " " + test.words[1] : test.words[0]);
    EXPECT_EQ(process.finish(), test.exitCode);
    EXPECT_EQ(process.outputText, test.output);
    EXPECT_EQ(process.errorText, test.error);
  }
}

const std::initializer_list<std::string_view> sourceTree{"src/a.txt", "src/b.c", "src/sub/c.txt"};

TEST(OneLiners, CodeRunsAsTheBodiesOfTheHooks) {
  const testing::TemporaryTree tree(sourceTree);
  runCases(tree, {
      // Counting files, awk-style: the GLOBAL of --begin is seen by -e and --end.
      {{"--begin", "GLOBAL n : LONGINT ENDVAR", "-e", "n := n + 1", "--end", "WRITELN(n : 0)", "src", "/R"}, "", 0,
       "Collected 3 files to process.\n3\n", ""},
      // Code over several lines with its own locals; a second -e runs after the first.
      {{"-q", "-e", "VAR s : STRING; ENDVAR\ns := CURRENTNAME\nWRITE(s)", "-e", "WRITELN('.', CURRENTEXT)", "src"}, "",
       0, "a.txt\nb.c\n", ""},
      // Without -e, processFile does nothing; every operand is an entry.
      {{"-q", "--end", "WRITELN('done')", "src", "/R", "src/a.txt"}, "", 0, "done\n", ""},
      // An entry that begins with "-" still needs "--".
      {{"-e", "WRITELN(1)", "src", "-q"}, "", 2, "",
       "tarnwell: -q: an option after the first entry (options go before it; an entry that begins with - goes "
       "after --)\nTry 'tarnwell --help' for more information.\n"},
  });
}

// A report names the option and the line and column within its code, the lines of two
// pieces for the same hook numbered on; an error found at the end of a routine (an IF
// left open) points behind the code's last character.
TEST(OneLiners, ReportsNameThePlaceInTheCode) {
  const testing::TemporaryTree tree(sourceTree);
  runCases(tree, {
      {{"-q", "-e", "WRITELN(CURRENTNAME)", "-e", "\nprnit(2)", "src"}, "", 100,
       "a\nInterpreter Error on line 3 offset 6\nError recieved : Illegal Statement at line 3, offset 6\n",
       "-e:3:6: Illegal Statement at line 3, offset 6\nprnit(2)\n     ^\n"},
      {{"-q", "--begin", "VAR", "src"}, "", 100, "Interpreter Error on line 1 offset 4\nError recieved : EndVar Expected\n",
       "--begin:1:4: EndVar Expected\nVAR\n   ^\n"},
      {{"-q", "--end", "IF (FALSE)\nWRITELN(1)", "src"}, "", 100,
       "Interpreter Error on line 2 offset 11\nError recieved : Endif Expected\n",
       "--end:2:11: Endif Expected\nWRITELN(1)\n          ^\n"},
      // --check names the same places, without running anything.
      {{"--check", "--begin", "x", "-e", "WRITELN(1)\nprnit(1)", "--end", "IF (FALSE)", "src"}, "", 100, "",
       "--begin:1:2: Illegal Statement at line 1, offset 2\nx\n ^\n"
       "-e:2:6: Illegal Statement at line 2, offset 6\nprnit(1)\n     ^\n"
       "--end:1:11: Endif Expected\nIF (FALSE)\n          ^\n"},
      {{"--check", "--begin", "GLOBAL n : LONGINT ENDVAR", "-e", "n := n + 1"}, "", 0, "", ""},
  });
}

// "-" reads the command file from standard input, which is then at its end for the
// console; a path that names standard input is the same, under its own name.
TEST(CommandFromInput, StandardInputGivesTheCommandFile) {
  const testing::TemporaryTree tree(sourceTree);
  const std::string job =
      "PROCEDURE processFile\n  VAR s : STRING; ENDVAR\n  READLN(s)\n  WRITELN(CURRENTNAME, ' [', s, ']')\nENDPROC\n";
  const std::string faulty = "PROCEDURE processFile\n  prnit(1)\nENDPROC\n";
  runCases(tree, {
      {{"-", "src"}, job, 0, "Collected 2 files to process.\na []\nb []\n", ""},
      {{"-q", "/dev/stdin", "src/a.txt"}, job, 0, "a []\n", ""},
      {{"-q", "-", "src"}, faulty, 100, "Interpreter Error on line 2 offset 8\nError recieved : Illegal Statement at line 2, offset 8\n",
       "'<stdin>':2:8: Illegal Statement at line 2, offset 8\n  prnit(1)\n       ^\n"},
      {{"--check", "-"}, faulty, 100, "", "'<stdin>':2:8: Illegal Statement at line 2, offset 8\n  prnit(1)\n       ^\n"},
      {{"-"}, "PROCEDURE afterDir\nENDPROC\n", 1, "",
       "Tarnwell Error: Command File '<stdin>' does not include a processFile procedure!\n"},
  });
}

// Standard input redirected from the command file itself (tarnwell - < job.twl): the
// console's reads find it at its end, also through /dev/stdin, which opens the file anew.
TEST(CommandFromInput, ACommandFileRedirectedIsNotReadAgain) {
  const testing::TemporaryTree tree(sourceTree);
  tree.add("job.twl", "PROCEDURE processFile\n  VAR s : STRING; ENDVAR\n  READLN(s)\n  WRITELN('[', s, ']')\nENDPROC\n");
  for (const char* name : {"-", "/dev/stdin"}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, tree.path("job.twl").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, tree.path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
    EXPECT_EQ(testing::waitForExit(testing::startProgram({"-q", name, "src/a.txt"}, actions)), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream output(tree.path("output"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(output), {}), "[]\n") << name;
  }
}

// A path that names a file is taken as given, without ".twl": the /dev/fd/N of a shell's
// <(...), and a file without extension even where one with .twl stands beside it.
TEST(CommandFromInput, APathIsTakenAsGiven) {
  const testing::TemporaryTree tree(sourceTree);
  tree.add("jobs/job", "PROCEDURE processFile\n  WRITELN('job ', CURRENTNAME)\nENDPROC\n");
  tree.add("jobs/job.twl", "PROCEDURE processFile\n  WRITELN('job.twl ', CURRENTNAME)\nENDPROC\n");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string job = "PROCEDURE processFile\n  WRITELN('piped ', CURRENTNAME)\nENDPROC\n";
  ASSERT_EQ(write(pipeEnds[1], job.data(), job.size()), static_cast<ssize_t>(job.size()));
  close(pipeEnds[1]);
  const std::string piped = "/dev/fd/" + std::to_string(pipeEnds[0]);
  runCases(tree, {
      {{"-q", piped, "src/a.txt"}, "", 0, "piped a\n", ""},
      {{"-q", "jobs/job", "src/a.txt"}, "", 0, "job a\n", ""},
      {{"-q", "jobs/JOB", "src/a.txt"}, "", 0, "job.twl a\n", ""},
  });
  close(pipeEnds[0]);
}

}  // namespace
}  // namespace tarnwell
