// The options the shell completions offer, read from an option table and its --help:
// each form, what its argument names (by its name in the help: a directory, a file, code
// or other text), and what it does in one clause; options the help does not list are
// hidden.

#include "host/completion_options.h"

#include <getopt.h>
#include <gtest/gtest.h>

namespace tarnwell {
namespace {

constexpr option table[] = {
    {"help", no_argument, nullptr, 'h'},
    {"execute", required_argument, nullptr, 'e'},
    {"files-from", required_argument, nullptr, 0x101},
    {"null", no_argument, nullptr, '0'},
    {"list", no_argument, nullptr, 0x102},
    {"list-words", no_argument, nullptr, 0x103},
    {"screenshot", required_argument, nullptr, 0x104},
    {"title", required_argument, nullptr, 0x105},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view help =
    "Usage: tarnwell [OPTIONS] [COMMANDFILE [ENTRY ...]]\n"
    "Runs the command file COMMANDFILE over the files that the entries name; see\n"
    "--help for more.\n"
    "\n"
    "  -e, --execute CODE  run CODE as the body of processFile: no command file is\n"
    "                 read\n"
    "      --files-from=FILE\n"
    "                 take the entries from FILE, one a line\n"
    "  -0, --null     the entries of --files-from end with a NUL (find -print0)\n"
    "  -h, --help     show this help and exit\n"
    "      --list-words\n"
    "                 print the command language's words with their classes\n"
    "      --screenshot DIRECTORY\n"
    "                 run the selected command file, save pictures of the windows\n"
    "                 into DIRECTORY and end\n"
    "      --title NAME  name the console window NAME\n";

TEST(CompletionOptions, OptionsComeFromTheTableAndTheHelp) {
  const std::vector<OfferedOption> offered = offeredOptions(OptionTable{table, "+:he:0"}, help);
  const struct {
    char shortName;
    std::string_view longName;
    ArgumentKind argument;
    std::string_view argumentName;
    std::string_view description;
  } expected[] = {
      {'h', "--help", ArgumentKind::None, "", "show this help and exit"},
      {'e', "--execute", ArgumentKind::Code, "code", "run CODE as the body of processFile"},
      {0, "--files-from", ArgumentKind::File, "file", "take the entries from FILE, one a line"},
      {'0', "--null", ArgumentKind::None, "", "the entries of --files-from end with a NUL"},
      // --list is in the table but not in the help: hidden, however like --list-words.
      {0, "--list-words", ArgumentKind::None, "", "print the command language's words with their classes"},
      {0, "--screenshot", ArgumentKind::Directory, "directory", "run the selected command file"},
      {0, "--title", ArgumentKind::Text, "name", "name the console window NAME"},
  };
  ASSERT_EQ(offered.size(), std::size(expected));
  for (std::size_t index = 0; index < offered.size(); ++index) {
    SCOPED_TRACE(expected[index].longName);
    EXPECT_EQ(offered[index].shortName, expected[index].shortName);
    EXPECT_EQ(offered[index].longName, expected[index].longName);
    EXPECT_EQ(offered[index].argument, expected[index].argument);
    EXPECT_EQ(offered[index].argumentName, expected[index].argumentName);
    EXPECT_EQ(offered[index].description, expected[index].description);
  }
}

}  // namespace
}  // namespace tarnwell
