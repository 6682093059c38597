// Runs every command file under tests/scripts through the real program and compares its
// console output, standard error, exit code and the files it leaves with the expected
// ones beside it. A case is <name>.twl with <name>.out and, optionally, <name>.err,
// <name>.code, <name>.in, <name>.args, <name>.tree (a fixture tree) and <name>.after
// (files expected after the run). The program runs in a fresh temporary directory with
// TZ=UTC; in its output that directory reads as $DIR and the command file as $SCRIPT.
//
// Each case runs a second time by reading alone (TARNWELL_ENGINE=reader, no plans made or
// used), against the same expected files: what the plans do must be what reading does.
//
// Each case is also checked without running it (tarnwell --check): a command file that
// runs cleanly gives no report, and one that ends in a script error is reported at the
// place the run reports it, unless only a run can see that error. The shipped command
// files must check clean as well.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// How the program's engine runs the command file: the environment variable that says so.
enum class Engine { Planned, Reader };

struct Outcome {
  std::string output;
  std::string errors;
  int exitCode = -1;
};

Outcome runProgram(const std::vector<std::string>& words, const fs::path& directory, const fs::path& captures,
                   const std::optional<fs::path>& input, Engine engine = Engine::Planned) {
  std::vector<std::string> arguments{TARNWELL_BINARY};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment{"TZ=UTC"};
  if (engine == Engine::Reader) environment.emplace_back("TARNWELL_ENGINE=reader");
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name = std::string_view(*variable).substr(0, std::string_view(*variable).find('='));
    if (name != "TZ" && name != "TARNWELL_ENGINE") environment.emplace_back(*variable);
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
  ScriptCase(fs::path script, Engine engine) : script_(std::move(script)), engine_(engine) {}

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

    std::vector<std::string> words{script_.string()};
    words.insert(words.end(), entries.begin(), entries.end());
    Outcome outcome = runProgram(words, fs::canonical(directory), captures, input, engine_);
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
  Engine engine_;  // how the engine runs the case
};

// The script-error cases whose error the check cannot see, and why only a run can.
constexpr struct {
  std::string_view name;    // <folder>/<name> of the case
  std::string_view reason;  // what the run knows that the check does not
} errorsOnlyARunFinds[] = {
    {"builtins/arccos_below_minus_one", "a built-in function fails for the value of its argument"},
    {"builtins/arccos_zero", "a built-in function fails for the value of its argument"},
    {"builtins/arcsin_one", "a built-in function fails for the value of its argument"},
    {"builtins/cotan_zero", "a built-in function fails for the value of its argument"},
    {"builtins/ln_zero", "a built-in function fails for the value of its argument"},
    {"builtins/log10_negative", "a built-in function fails for the value of its argument"},
    {"builtins/round_out_of_range", "a built-in function fails for the value of its argument"},
    {"builtins/sqrt_negative", "a built-in function fails for the value of its argument"},
    {"errors/function_failed", "a built-in function fails for the value of its argument"},
    {"builtins/exp_overflow", "the result of a built-in function leaves the range of REAL"},
    {"builtins/exp_overflow_statement", "the result of a built-in function leaves the range of REAL"},
    {"builtins/sqr_overflow", "the result of a built-in function leaves the range of REAL"},
    {"builtins/freemem_twice", "which heap blocks the run has given out"},
    {"builtins/freemem_wrong_size", "which heap blocks the run has given out"},
    {"errors/division_by_zero", "the values that variables hold"},
    {"errors/else_branch_in_loop", "the values that variables hold"},
    {"errors/overflow", "the values that variables hold"},
    {"errors/local_char_length", "the values that variables hold"},
    {"errors/loop_in_routine_fails", "the values that variables hold"},
    {"errors/while_condition_fails_later", "the values that variables hold"},
    {"errors/whole_division_by_zero", "the values that variables hold"},
    {"errors/compiled_turns_division_by_zero", "the values that variables hold"},
    {"errors/compiled_turns_overflow", "the values that variables hold"},
    {"errors/whole_remainder_overflow", "the values that variables hold"},
    {"errors/if_branch_call_runs_off", "the values that variables hold"},
    {"errors/if_branch_function_runs_off", "the values that variables hold"},
    {"errors/if_head_function_runs_off", "the values that variables hold"},
    {"errors/loop_in_branch_runs_off", "the values that variables hold"},
    {"files/eof_of_string_in_loop", "the names that declaration lines run before have declared"},
    {"errors/write_fails_on_later_turn", "the values that variables hold"},
    {"errors/inc_fails_on_later_turn", "the values that variables hold"},
    {"switch/arm_fails_in_loop", "the values that variables hold"},
    {"switch/call_runs_to_end_of_file", "the values that variables hold"},
    {"switch/label_fails_in_loop", "the values that variables hold"},
    {"switch/stray_endswitch", "that the skip behind the arm taken stops at an ENDSWITCH inside a later arm"},
    {"errors/call_stack", "how deep the calls of a recursion nest"},
    {"limits/deep_recursion", "how deep the calls of a recursion nest"},
    {"limits/nested_loops", "how deep the calls of a recursion nest"},
};

// Why the check leaves the error of a script-error case to the run; empty when it must
// find it.
std::string_view reasonOnlyARunFinds(const fs::path& script) {
  const std::string name = (script.parent_path().filename() / script.stem()).string();
  for (const auto& known : errorsOnlyARunFinds) {
    if (known.name == name) return known.reason;
  }
  return {};
}

// tarnwell --check on a command file: silent with exit code 0, or, for a case that ends
// in a script error the check can see, exit code 100 with the run's own diagnostic
// (as its .err file holds it) among the problems reported.
class CheckCase : public testing::Test {
 public:
  CheckCase(fs::path script, std::optional<std::string> runDiagnostic)
      : script_(std::move(script)), runDiagnostic_(std::move(runDiagnostic)) {}

  void TestBody() override {
    const fs::path base = fs::temp_directory_path() / ("tarnwell-check-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    Outcome outcome = runProgram({"--check", script_.string()}, base, base, std::nullopt);
    replaceAll(outcome.errors, script_.string(), "$SCRIPT");
    EXPECT_EQ(outcome.output, "");
    if (runDiagnostic_) {
      EXPECT_EQ(outcome.exitCode, 100);
      EXPECT_NE(outcome.errors.find(*runDiagnostic_), std::string::npos)
          << "the run reports\n" << *runDiagnostic_ << "the check reports\n" << outcome.errors;
    } else {
      EXPECT_EQ(outcome.exitCode, 0) << reasonOnlyARunFinds(script_);
      EXPECT_EQ(outcome.errors, "") << reasonOnlyARunFinds(script_);
    }
    fs::remove_all(base);
  }

 private:
  fs::path script_;
  std::optional<std::string> runDiagnostic_;  // what the check must report; none: nothing
};

// Registers the check of a case: silent for a case that runs cleanly (an entry that
// names nothing ends such a run with 1, and is no host error) or whose script error
// only a run can find; cases that end otherwise are not checked.
void registerCheck(const fs::path& script, const std::string& suite) {
  fs::path code = script;
  const int exitCode = std::stoi(readFile(code.replace_extension(".code")).value_or("0"));
  fs::path errors = script;
  const std::string errorText = readFile(errors.replace_extension(".err")).value_or("(no .err file)");
  const bool ranCleanly = exitCode == 0 || (exitCode == 1 && errorText.find("Tarnwell Error") == std::string::npos);
  std::optional<std::string> runDiagnostic;
  if (exitCode == 100 && reasonOnlyARunFinds(script).empty()) {
    runDiagnostic = errorText;
  } else if (!ranCleanly && exitCode != 100) {
    return;
  }
  testing::RegisterTest(suite.c_str(), script.stem().string().c_str(), nullptr, nullptr, __FILE__, __LINE__,
                        [script, runDiagnostic]() -> testing::Test* { return new CheckCase(script, runDiagnostic); });
}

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
    for (const Engine engine : {Engine::Planned, Engine::Reader}) {
      const std::string suite = engine == Engine::Planned ? group : "reader_" + group;
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [script, engine]() -> testing::Test* { return new ScriptCase(script, engine); });
    }
    registerCheck(script, "check_" + group);
  }
  for (const char* directory : {SHIPPED_DIRECTORIES}) {
    for (const auto& entry : fs::directory_iterator(directory)) {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (extension == ".twl") registerCheck(entry.path(), "check_shipped");
    }
  }
  return RUN_ALL_TESTS();
}
