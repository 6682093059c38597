// Runs every command file under tests/scripts through the real program and compares its
// console output, standard error, exit code and the files it leaves with the expected
// ones beside it. A case is <name>.twl with <name>.out and, optionally, <name>.err,
// <name>.code, <name>.in, <name>.args, <name>.tree (a fixture tree) and <name>.after
// (files expected after the run). The program runs in a fresh temporary directory with
// TZ=UTC; in its output that directory reads as $DIR and the command file as $SCRIPT.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// One line of a .tree file: `dir/`, `file`, `file = text`, with optional suffixes
// ` @YYYY-MM-DD HH:MM:SS`, ` size=N` and ` mode=0444`.
struct TreeEntry {
  std::string path;
  std::optional<std::string> text;
  std::optional<std::time_t> modified;
  std::optional<std::size_t> size;
  std::optional<mode_t> mode;
};

TreeEntry parseTreeLine(std::string line) {
  TreeEntry entry;
  static const std::regex suffix(R"((.*) (@(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})|size=(\d+)|mode=([0-7]+))$)");
  for (std::smatch match; std::regex_match(line, match, suffix);) {
    if (match[3].matched) {
      std::tm time{};
      time.tm_year = std::stoi(match[3]) - 1900;
      time.tm_mon = std::stoi(match[4]) - 1;
      time.tm_mday = std::stoi(match[5]);
      time.tm_hour = std::stoi(match[6]);
      time.tm_min = std::stoi(match[7]);
      time.tm_sec = std::stoi(match[8]);
      entry.modified = timegm(&time);
    } else if (match[9].matched) {
      entry.size = std::stoul(match[9]);
    } else {
      entry.mode = static_cast<mode_t>(std::stoul(match[10], nullptr, 8));
    }
    line = match[1];
  }
  if (const std::size_t equals = line.find(" = "); equals != std::string::npos) {
    entry.text = line.substr(equals + 3) + "\n";
    line = line.substr(0, equals);
  }
  entry.path = line;
  return entry;
}

void buildTree(const fs::path& root, const std::string& tree) {
  std::vector<TreeEntry> entries;
  for (const std::string& line : linesOf(tree)) {
    if (!line.empty()) entries.push_back(parseTreeLine(line));
  }
  for (const TreeEntry& entry : entries) {
    const fs::path path = root / entry.path;
    if (entry.path.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    if (entry.text) file << *entry.text;
    if (entry.size) file << std::string(*entry.size, 'x');
  }
  // Times and permissions last, so that creating the children changes neither.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const fs::path path = root / entry->path;
    if (entry->modified) {
      const timespec times[2] = {{*entry->modified, 0}, {*entry->modified, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    if (entry->mode) chmod(path.c_str(), *entry->mode);
  }
}

struct Outcome {
  std::string output;
  std::string errors;
  int exitCode = -1;
};

Outcome runProgram(const fs::path& script, const fs::path& directory, const fs::path& captures,
                   const std::vector<std::string>& entries, const std::optional<fs::path>& input) {
  std::vector<std::string> arguments{TARNWELL_BINARY, script.string()};
  arguments.insert(arguments.end(), entries.begin(), entries.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment{"TZ=UTC"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).substr(0, 3) != "TZ=") environment.emplace_back(*variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  const fs::path outputPath = captures / "stdout";
  const fs::path errorPath = captures / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input ? input->c_str() : "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t child = 0;
  Outcome outcome;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return outcome;
  posix_spawn_file_actions_destroy(&actions);

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      outcome.errors = "(killed after 60 seconds)";
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.output = readFile(outputPath).value_or("");
  outcome.errors = readFile(errorPath).value_or("");
  return outcome;
}

// Checks the sections of a .after file: `== path` and the file's exact lines, or
// `== !path` for a file that must not exist.
void checkFilesAfter(const fs::path& directory, const std::string& after) {
  std::vector<std::string> lines = linesOf(after);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (lines[index].rfind("== ", 0) != 0) continue;
    std::string name = lines[index].substr(3);
    if (name.front() == '!') {
      EXPECT_FALSE(fs::exists(directory / name.substr(1))) << name.substr(1) << " should not exist";
      continue;
    }
    std::string expected;
    for (++index; index < lines.size() && lines[index].rfind("== ", 0) != 0; ++index) expected += lines[index] + "\n";
    --index;
    EXPECT_EQ(readFile(directory / name).value_or("(missing)"), expected) << "contents of " << name;
  }
}

class ScriptCase : public testing::Test {
 public:
  explicit ScriptCase(fs::path script) : script_(std::move(script)) {}

  void TestBody() override {
    const fs::path base = fs::temp_directory_path() / ("tarnwell-" + std::to_string(getpid()));
    const fs::path directory = base / "work";
    const fs::path captures = base / "captures";
    fs::remove_all(base);
    fs::create_directories(directory);
    fs::create_directories(captures);
    if (auto tree = readFile(withExtension(".tree"))) buildTree(directory, *tree);
    std::vector<std::string> entries;
    if (auto args = readFile(withExtension(".args"))) entries = linesOf(*args);
    std::optional<fs::path> input;
    if (fs::exists(withExtension(".in"))) input = withExtension(".in");

    Outcome outcome = runProgram(script_, fs::canonical(directory), captures, entries, input);
    // AddressSanitizer warns when an error report unwinds a very deep stack; the
    // warning is its own, not the program's.
    static const std::regex deepUnwindWarning(
        R"(==\d+==WARNING: ASan is ignoring requested __asan_handle_no_return[^\n]*\n(False positive[^\n]*\n)?(For details[^\n]*\n)?)");
    outcome.errors = std::regex_replace(outcome.errors, deepUnwindWarning, "");
    for (std::string* text : {&outcome.output, &outcome.errors}) {
      replaceAll(*text, fs::canonical(directory).string(), "$DIR");
      replaceAll(*text, script_.string(), "$SCRIPT");
    }
    EXPECT_EQ(outcome.output, readFile(withExtension(".out")).value_or("(no .out file)"));
    EXPECT_EQ(outcome.errors, readFile(withExtension(".err")).value_or(""));
    const std::string code = readFile(withExtension(".code")).value_or("0");
    EXPECT_EQ(outcome.exitCode, std::stoi(code));
    if (auto after = readFile(withExtension(".after"))) checkFilesAfter(directory, *after);

    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(base, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(base, ignored);
  }

 private:
  fs::path withExtension(const char* extension) const {
    fs::path path = script_;
    return path.replace_extension(extension);
  }

  fs::path script_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(SCRIPT_DIRECTORY)) {
    if (entry.path().extension() == ".twl") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& script : scripts) {
    const std::string group = script.parent_path().filename().string();
    const std::string name = script.stem().string();
    testing::RegisterTest(group.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [script]() -> testing::Test* { return new ScriptCase(script); });
  }
  return RUN_ALL_TESTS();
}
