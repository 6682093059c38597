// --trace through the program: each statement on standard error as it starts, by the
// line it starts on, and each hook the host calls by its header's line; also the
// statements that the engine would otherwise run as one step of a whole loop body, IF
// or routine body.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

// A loop whose body calls a function, an IF whose ELSE branch runs, two statements on
// one line, a statement over two lines and a remark that runs on into a statement's line.
constexpr std::string_view tracedJob =
    "{ the job }\n"
    "FUNCTION twice(x : LONGINT) : LONGINT\n"
    "  twice := x * 2\n"
    "ENDFUNC\n"
    "PROCEDURE processFile\n"
    "  VAR i : LONGINT; n : LONGINT; ENDVAR\n"
    "  FOR i := 1 TO 2\n"
    "    n := n + twice(i)\n"
    "  ENDFOR\n"
    "  IF (n > 6) THEN\n"
    "    WRITELN('big')\n"
    "  ELSE\n"
    "    WRITELN(CURRENTNAME, ' ',\n"
    "            n : 0)\n"
    "  ENDIF\n"
    "  { a remark\n"
    "  } WRITE('a'); WRITELN('b')\n"
    "ENDPROC\n";

struct TraceCase {
  std::vector<std::string> words;  // the arguments
  std::string output;              // standard output
  std::string error;               // standard error: the trace
};

TEST(Trace, TellsEachStatementAsItStarts) {
  const testing::TemporaryTree tree{"src/a.txt", "src/b.txt"};
  tree.add("job.twl", tracedJob);
  tree.add("my\tjob.twl", "PROCEDURE processFile\n  WRITELN(1 : 0)\nENDPROC\n");
  const std::vector<TraceCase> cases{
      {{"-q", "--trace", "job.twl", "src/a.txt"},
       "a 6\nab\n",
       "job.twl:5: PROCEDURE processFile\n"
       "job.twl:6: VAR i : LONGINT; n : LONGINT; ENDVAR\n"
       "job.twl:7: FOR i := 1 TO 2\n"
       "job.twl:8: n := n + twice(i)\n"
       "job.twl:3: twice := x * 2\n"
       "job.twl:9: ENDFOR\n"
       "job.twl:8: n := n + twice(i)\n"
       "job.twl:3: twice := x * 2\n"
       "job.twl:9: ENDFOR\n"
       "job.twl:10: IF (n > 6) THEN\n"
       "job.twl:13: WRITELN(CURRENTNAME, ' ',\n"
       "job.twl:17: } WRITE('a'); WRITELN('b')\n"
       "job.twl:17: } WRITE('a'); WRITELN('b')\n"},
      // Code of the command line names its option and its line; each hook that runs
      // is told, once for each file.
      {{"-q", "--trace", "--begin", "GLOBAL n : LONGINT ENDVAR", "-e", "n := n + 1\nIF (n = 2) WRITELN(CURRENTNAME) ENDIF",
        "src"},
       "b\n",
       "--begin:1: PROCEDURE beforeFilePass\n--begin:1: GLOBAL n : LONGINT ENDVAR\n"
       "-e:1: PROCEDURE processFile\n-e:1: n := n + 1\n-e:2: IF (n = 2) WRITELN(CURRENTNAME) ENDIF\n"
       "-e:1: PROCEDURE processFile\n-e:1: n := n + 1\n-e:2: IF (n = 2) WRITELN(CURRENTNAME) ENDIF\n"
       "-e:2: IF (n = 2) WRITELN(CURRENTNAME) ENDIF\n"},
      {{"-q", "--trace", "my\tjob.twl", "src/a.txt"},
       "1\n",
       "'my'$'\\t''job.twl':1: PROCEDURE processFile\n'my'$'\\t''job.twl':2: WRITELN(1 : 0)\n"},
      // Without --trace nothing is told.
      {{"-q", "job.twl", "src/a.txt"}, "a 6\nab\n", ""},
  };
  for (const TraceCase& test : cases) {
    testing::ProgramProcess process(test.words, tree.root());
    SCOPED_TRACE(test.words[2]);
    EXPECT_EQ(process.finish(), 0);
    EXPECT_EQ(process.outputText, test.output);
    EXPECT_EQ(process.errorText, test.error);
  }
}

// Standard output and error in one pipe (`2>&1 | less`): each trace line comes after
// the console output of the statements before it, and the report of a script error
// and its diagnostic after the trace of the statement that made it.
TEST(Trace, FollowsTheConsoleOutputInOnePipe) {
  const testing::TemporaryTree tree{"src/a.txt"};
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
  const pid_t child =
      testing::startProgram({"--trace", "-e", "WRITE('a')\nWRITELN('b')\nprnit", "src/a.txt"}, actions);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::string merged;
  char buffer[4096];
  for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;) merged.append(buffer, count);
  close(ends[0]);
  EXPECT_EQ(testing::waitForExit(child), 100);
  EXPECT_EQ(merged,
            "Collected 1 files to process.\n"
            "-e:1: PROCEDURE processFile\n-e:1: WRITE('a')\na-e:2: WRITELN('b')\nb\n-e:3: prnit\n"
            "Interpreter Error on line 3 offset 6\nError recieved : Illegal Statement at line 3, offset 6\n"
            "-e:3:6: Illegal Statement at line 3, offset 6\nprnit\n     ^\n");
}

}  // namespace
}  // namespace tarnwell
