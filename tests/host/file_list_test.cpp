// Entries from a list that another program made (--files-from, -0), run through the
// program: each line or NUL-ended name an entry byte for byte, the files collected in
// the usual order whatever the order of the list.

#include "host/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_under_test.h"
#include "temporary_tree.h"

namespace tarnwell {
namespace {

TEST(FileList, EntriesEndAtTheirSeparatorOnly) {
  using Entries = std::vector<std::string>;
  EXPECT_EQ(splitFileList("a b\n c\r\n\n/x /R\nlast", ListSeparator::LineFeed),
            (Entries{"a b", " c\r", "/x /R", "last"}));
  EXPECT_EQ(splitFileList(std::string("new\nline\0\0b\0", 12), ListSeparator::Nul), (Entries{"new\nline", "b"}));
  EXPECT_EQ(splitFileList("", ListSeparator::LineFeed), Entries{});
}

struct ListCase {
  std::vector<std::string> words;  // the arguments
  std::string input;               // standard input
  int exitCode;
  std::string output;              // standard output
  std::string errorStart;          // the start of standard error; the whole of it when output is expected
};

// Tells each directory and each file, and what a console read gets.
constexpr std::string_view traceCommandFile =
    "PROCEDURE beforeFilePass\n  VAR s : STRING; ENDVAR\n  READLN(s)\n  WRITELN('input [', s, ']')\nENDPROC\n"
    "PROCEDURE beforeNewDir\n  WRITELN(CURRENTDIR)\nENDPROC\n"
    "PROCEDURE processFile\n  WRITELN('  ', CURRENTNAMEEXT)\nENDPROC\n";

TEST(FileList, ListedFilesAreCollectedAsEntries) {
  const testing::TemporaryTree tree{"one/b.txt", "one/a.txt", "one/sp ace.txt", "one/deep/c.txt", "two/z.log",
                                    "new\nline.txt"};
  tree.add("trace.twl", traceCommandFile);
  tree.add("list.txt", "two/z.log\none/deep/c.txt\n");
  const std::string root = tree.root();
  const std::string collectedInOrder = "Collected 5 files to process.\ninput []\n" + root + "one/\n  a.txt\n  b.txt\n" +
                                       "  sp ace.txt\n" + root + "one/deep/\n  c.txt\n" + root + "two/\n  z.log\n";
  const ListCase cases[] = {
      // Out of order and found twice: each file once, each directory's beforeNewDir once.
      {{"--files-from", "-", "trace"}, "one/deep/c.txt\none/b.txt\ntwo/z.log\none/sp ace.txt\none/a.txt\none/b.txt\n", 0,
       collectedInOrder, ""},
      {{"--files-from", "-", "-0", "trace"}, std::string("new\nline.txt\0two/z.log\0", 24), 0,
       "Collected 2 files to process.\ninput []\n" + root + "\n  new\nline.txt\n" + root + "two/\n  z.log\n", ""},
      // Lists from files and from standard input, and entries of the command line, all collected.
      {{"--files-from", "list.txt", "--files-from", "-", "trace", "one/a.txt"}, "one/b.txt\n", 0,
       "Collected 4 files to process.\ninput []\n" + root + "one/\n  a.txt\n  b.txt\n" + root +
           "one/deep/\n  c.txt\n" + root + "two/\n  z.log\n",
       ""},
      // A list's line is an entry: a directory, recursive with /R.
      {{"-q", "--files-from", "-", "trace"}, "one /R\n", 0,
       "input []\n" + root + "one/\n  a.txt\n  b.txt\n  sp ace.txt\n" + root + "one/deep/\n  c.txt\n", ""},
      // An empty list collects nothing, not the current directory's files.
      {{"--files-from", "-", "trace"}, "", 0, "Collected 0 files to process.\ninput []\n", ""},
      // The carriage return of a CR LF list belongs to the name, which names nothing.
      {{"-q", "--files-from", "-", "trace"}, "one/a.txt\r\n", 1, "input []\n",
       "tarnwell: no such file or directory: 'one/a.txt'$'\\r'\n"},
      {{"-q", "--files-from", "-", "trace"}, "gone.txt\none/a.txt\n", 1, "input []\n" + root + "one/\n  a.txt\n",
       "tarnwell: no such file or directory: gone.txt\n"},
      {{"--files-from", "missing.txt", "trace"}, "", 1, "",
       "Tarnwell Error: cannot read the file list missing.txt: No such file or directory\n"},
      {{"--files-from", "one", "trace"}, "", 1, "", "Tarnwell Error: cannot read the file list one: Is a directory\n"},
  };
  for (const ListCase& test : cases) {
    testing::ProgramProcess process(test.words, root);
    process.send(test.input);
    SCOPED_TRACE(test.input);
    EXPECT_EQ(process.finish(), test.exitCode);
    EXPECT_EQ(process.outputText, test.output);
    EXPECT_TRUE(process.errorText.starts_with(test.errorStart)) << process.errorText;
    if (test.errorStart.empty() || test.errorStart.ends_with('\n')) {
      EXPECT_EQ(process.errorText, test.errorStart);
    }
  }
}

// What the lists of the brief's pipelines look like: find's "./" names and the NULs of
// -print0, with a dry run of the shipped cleanbak, whose questions find the input at
// its end and so delete nothing.
TEST(FileList, APipelineOfFindRunsTheShippedCommandFile) {
  const testing::TemporaryTree tree{"old.bak", "keep.txt"};
  testing::ProgramProcess process({"-q", "--dry-run", "--files-from", "-", "-0", "cleanbak"}, tree.root());
  process.send(std::string("./old.bak\0./keep.txt\0", 21));
  EXPECT_EQ(process.finish(), 0);
  EXPECT_EQ(process.outputText, "Delete " + tree.root() + "old.bak (y/n/a/q)? 0 backup files deleted, 1 kept\n");
  EXPECT_EQ(process.errorText, "");
}

}  // namespace
}  // namespace tarnwell
