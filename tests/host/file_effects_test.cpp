// What the real program does to files: ERASECURRENT where the tree's paths are longer
// than the system resolves at once, a dry run, which deletes and starts nothing, and
// text files that two runs append to at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nested_tree.h"
#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

struct ProgramRun {
  std::string output;  // standard output
  std::string errors;  // standard error
  int exitCode = -1;   // the exit code, or -1 when it did not end normally
};

std::string contentsOf(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// Runs the program with `words` in `directory`, without input; its output is kept in
// files beside the tree.
ProgramRun runProgram(const std::vector<std::string>& words, const std::string& directory) {
  const std::string outputPath = directory + "stdout";
  const std::string errorPath = directory + "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const pid_t child = testing::startProgram(words, actions);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = contentsOf(outputPath);
  run.errors = contentsOf(errorPath);
  return run;
}

TEST(EraseInLongPaths, FilesBeyondThePathLimitAreCollectedAndErased) {
  const testing::TemporaryTree tree{"work/"};
  tree.add("work/erase.twl",
           "PROCEDURE processFile\n  WRITELN(CURRENTNAMEEXT)\n"
           "  IF (CURRENTEXT = 'bak') IF (ERASECURRENT) WRITELN('erased') ENDIF ENDIF\nENDPROC\n");
  const testing::NestedTrees removal{tree, {"long"}};
  // About 5,000 characters: more than the 4,096 that one path may have.
  std::vector<std::string> names(25, std::string(200, 'n'));
  names.insert(names.begin(), "long");
  const int deepest = testing::makeNestedDirectories(tree.root(), names);
  testing::addFileAt(deepest, "deep.bak");
  testing::addFileAt(deepest, "kept.txt");
  const ProgramRun run = runProgram({"erase.twl", tree.path("long") + " /R"}, tree.path("work/"));
  EXPECT_EQ(run.output, "Collected 2 files to process.\ndeep.bak\nerased\nkept.txt\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(faccessat(deepest, "deep.bak", F_OK, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_EQ(faccessat(deepest, "kept.txt", F_OK, AT_SYMLINK_NOFOLLOW), 0);
  close(deepest);
}

TEST(DryRun, EraseAndExecTellWhatTheyWouldDoAndTextFilesAreWritten) {
  const testing::TemporaryTree tree{"files/victim.bak", "files/keep.txt", "work/"};
  ASSERT_EQ(chmod(tree.path("files/keep.txt").c_str(), 0444), 0);
  tree.add("work/clean.twl",
           "PROCEDURE beforeFilePass\n  VAR f : TEXT; ENDVAR\n"
           "  assign(f, 'report.txt')\n  rewrite(f)\n  WRITELN(f, 'report')\n  close(f)\n"
           "  WRITELN('EXEC gives ', EXEC('sh', '-c \"touch ran\"') : 0)\n  WRITELN('EXEC without parameters gives ', EXEC('true', '') : 0)\nENDPROC\n"
           "PROCEDURE processFile\n"
           "  IF (ERASECURRENT) WRITELN(CURRENTNAMEEXT, ' erased') ELSE WRITELN(CURRENTNAMEEXT, ' kept') ENDIF\n"
           "ENDPROC\n");
  const ProgramRun run = runProgram({"--dry-run", "clean.twl", tree.path("files")}, tree.path("work/"));
  EXPECT_EQ(run.output,
            "Collected 2 files to process.\nEXEC gives 33\nEXEC without parameters gives 33\n"
            "keep.txt kept\nvictim.bak erased\n");
  EXPECT_EQ(run.errors, "would run sh -c 'touch ran'\nwould run true\nwould delete " + tree.path("files/victim.bak") + "\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(access(tree.path("files/victim.bak").c_str(), F_OK), 0);
  EXPECT_EQ(contentsOf(tree.path("work/report.txt")), "report\n");
  // Had sh been started, it would have made the file by the time the run has ended.
  usleep(200 * 1000);
  EXPECT_NE(access(tree.path("work/ran").c_str(), F_OK), 0);
}

// Starts the program with `words` in `directory`, with /dev/null on every standard stream.
pid_t startQuietly(const std::vector<std::string>& words, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const pid_t child = testing::startProgram(words, actions);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Two runs append 100,000 lines each to one file at the same time, both having opened
// it before either writes: no line of either is lost or overwritten, and none is cut by
// a line of the other.
TEST(Append, TwoRunsAppendingToOneFileKeepEveryLine) {
  const testing::TemporaryTree tree{"files/one.txt", "shared.log"};
  constexpr int lineCount = 100000;
  std::vector<pid_t> runs;
  for (const std::string tag : {"a", "b"}) {
    tree.add(tag + ".twl",
             "PROCEDURE processFile\n  VAR log : TEXT; flag : TEXT; i : LONGINT; code : BYTE; ENDVAR\n"
             "  assign(log, '" + tree.path("shared.log") + "')\n  code := append(log)\n"
             "  assign(flag, '" + tree.path("ready-" + tag) + "')\n  code := rewrite(flag)\n  code := close(flag)\n"
             "  assign(flag, '" + tree.path("go") + "')\n  WHILE (reset(flag) <> 0) WEND\n  code := close(flag)\n"
             "  FOR i := 1 TO " + std::to_string(lineCount) + "\n    WRITELN(log, '" + tag + "', i)\n  ENDFOR\nENDPROC\n");
    runs.push_back(startQuietly({tree.path(tag + ".twl")}, tree.path("files")));
  }
  for (const char* ready : {"ready-a", "ready-b"}) {
    for (int tries = 0; tries < 10000 && access(tree.path(ready).c_str(), F_OK) != 0; ++tries) usleep(1000);
  }
  tree.add("go");
  for (const pid_t run : runs) EXPECT_EQ(testing::waitForExit(run), 0);
  // Each run's lines, in its own order: the tag and the number in the standard form.
  std::map<char, int> next{{'a', 1}, {'b', 1}};
  std::ifstream shared(tree.path("shared.log"));
  for (std::string line; std::getline(shared, line);) {
    char number[32];
    const char tag = line.empty() ? '?' : line[0];
    std::snprintf(number, sizeof number, "% .10E", static_cast<double>(next[tag]++));
    ASSERT_EQ(line, tag + std::string(number));
  }
  EXPECT_EQ(next['a'], lineCount + 1);
  EXPECT_EQ(next['b'], lineCount + 1);
}

// A file whose name holds a line feed and what follows it cannot forge a line of its
// own on standard error: the name is quoted there. The command file sees it as it is.
TEST(DryRun, ANameCannotForgeALineOfItsOwn) {
  const std::string forged = "x\nwould delete keep.txt";
  const testing::TemporaryTree tree{"files/keep.txt", "work/"};
  tree.add("files/" + forged);
  tree.add("work/clean.twl",
           "PROCEDURE processFile\n  WRITELN('[', CURRENTNAMEEXT, ']')\n  IF (ERASECURRENT) ENDIF\n"
           "  IF (EXEC(CURRENTPATH, '\"' + CURRENTNAMEEXT + '\" plain') > 0) ENDIF\nENDPROC\n");
  const ProgramRun run = runProgram({"-q", "--dry-run", "clean.twl", tree.path("files")}, tree.path("work/"));
  EXPECT_EQ(run.output, "[keep.txt]\n[" + forged + "]\n");
  const std::string keep = tree.path("files/keep.txt");
  const std::string quoted = "'" + tree.path("files/x") + "'$'\\n''would delete keep.txt'";
  EXPECT_EQ(run.errors, "would delete " + keep + "\nwould run " + keep + " keep.txt plain\nwould delete " + quoted +
                            "\nwould run " + quoted + " 'x'$'\\n''would delete keep.txt' plain\n");
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace tarnwell
