#include "host/host_run.h"

#include <algorithm>

#include "engine/text/words.h"
#include "host/paths.h"

namespace tarnwell {

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmedRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

constexpr std::array<std::string_view, 5> hookNameList{
    "beforeFilePass", "beforeNewDir", "processFile", "afterDir", "afterFilePass"};

}  // namespace

std::string_view hookName(Hook hook) { return hookNameList[static_cast<std::size_t>(hook)]; }

std::span<const std::string_view> hookNames() { return hookNameList; }

HookSet::HookSet(Engine& engine) {
  for (std::size_t hook = 0; hook < hookNameList.size(); ++hook) {
    present_[hook] = engine.hasRoutine(hookNameList[hook]);
  }
}

bool isRecursionWord(std::string_view word) { return upperCase(word) == recursionWord; }

MaskEntry splitEntry(std::string_view entry) {
  const std::size_t blank = entry.find_last_of(blanks);
  if (blank != std::string_view::npos && isRecursionWord(entry.substr(blank + 1))) {
    return {std::string(trimmedRight(entry.substr(0, blank))), Recursion::Yes};
  }
  return {std::string(entry), Recursion::No};
}

Run::Run(ProgramState& program, HostState& state, HostFrontEnd& frontEnd)
    : program_(program), state_(state), frontEnd_(frontEnd) {
  // What the hooks see before anything was stored: the all-empty record.
  files_.current() = FileRecord{};
  files_.previous() = FileRecord{};
  files_.lookahead() = FileRecord{};
}

Run::~Run() = default;

Engine& Run::loadCommandFile(const std::string& path) {
  engine_.emplace(program_, *this);
  engine_->loadCommandFile(path);
  return *engine_;
}

Engine& Run::loadCommandText(const CommandText& text) {
  engine_.emplace(program_, *this);
  engine_->loadCommandText(text.contents, text.name, text.places);
  return *engine_;
}

void Run::addEntries(std::span<const std::string> entries) {
  for (const std::string& entry : entries) {
    const MaskEntry split = splitEntry(entry);
    const std::uint16_t number = addMask(split.mask);
    if (split.recursion == Recursion::Yes && masks_.findByNumber(number)) {
      masks_.current().recursive = 1;
      masks_.insertRecord();
    }
  }
}

std::uint16_t Run::addMask(std::string_view mask) {
  ++state_.maskCounter;
  std::string normalised(mask);
  if (!hasWildcards(mask) && isDirectory(normalised)) {
    normalised += normalised.ends_with('/') ? "*.*" : "/*.*";
  }
  masks_.current() = MaskRecord{};
  masks_.current().mask = TextRef(names_.keep(normalised));
  masks_.current().recursive = 0;
  masks_.insertWithNumber(state_.maskCounter);
  return state_.maskCounter;
}

// An entry without wildcards that names nothing is most likely mistyped, and is told
// of; a mask that matches nothing is not (a directory without such files is common).
void Run::walkCurrentMask() {
  const MaskRecord& mask = masks_.current();
  const Recursion recursion = mask.recursive != 0 ? Recursion::Yes : Recursion::No;
  std::size_t found = 0;
  walkFiles(
      mask.mask.view(),
      [this, &found](const std::string& directory, const FoundEntry& entry) {
        ++found;
        storeFoundFile(directory, entry);
      },
      recursion, &state_.stopFlag);
  const std::string_view text = mask.mask.view();
  if (found == 0 && !hasWildcards(text) && namesNothing(expandPath(text))) {
    state_.entryMissing = true;
    frontEnd_.showMissingEntry(text);
  }
}

void Run::collectFiles() {
  masks_.countRecords();
  if (masks_.recordCount() == 0) return;
  masks_.first();
  masks_.next();
  while (!masks_.atEnd() && !state_.stopFlag) {
    masks_.next();
    walkCurrentMask();
  }
  // A stop ends the collection here: the user does not wait for the rest of the tree.
  if (state_.stopFlag) return;
  masks_.shift();
  walkCurrentMask();
}

// FMSK numbers its masks with 16 bits, so a list of more entries is collected in parts
// of as many masks as there are numbers: no mask takes the place of another.
void Run::collectEntries(const std::vector<std::string>& entries) {
  constexpr std::size_t masksAtOnce = 65536;
  if (entries.empty()) {
    if (state_.emptyFileList == EmptyFileList::NoFiles) return;
    addMask("*.*");
    collectFiles();
    return;
  }
  const std::span<const std::string> all(entries);
  for (std::size_t start = 0; start < all.size() && !state_.stopFlag; start += masksAtOnce) {
    masks_.clear();
    addEntries(all.subspan(start, std::min(masksAtOnce, all.size() - start)));
    collectFiles();
  }
}

std::string_view Run::internDirectory(const std::string& directory, const FoundEntry& entry) {
  if (lastDirectory_ != directory) {
    lastDirectory_ = directories_.try_emplace(directory, DirectoryOrigin{entry.directory, entry.givenLength}).first->first;
  }
  return lastDirectory_;
}

CollectedDirectory Run::currentDirectory() {
  const std::string_view path = files_.current().directory.view();
  const auto found = directories_.find(std::string(path));
  if (found == directories_.end()) return {};
  return CollectedDirectory{found->first, found->second.givenLength, found->second.identity};
}

void Run::storeFoundFile(const std::string& directory, const FoundEntry& entry) {
  const std::string_view name = names_.keep(entry.name);
  const std::size_t dot = std::min(extensionDot(name), name.size());
  FileRecord& file = files_.current();
  file = FileRecord{};
  file.directory = TextRef(internDirectory(directory, entry));
  file.baseName = TextRef(name.substr(0, dot));
  file.extension = TextRef(name.substr(std::min(dot + 1, name.size())));
  file.attributes = entry.attributes;
  file.timestamp = entry.timestamp;
  file.size = entry.size;
  files_.insertRecord();
}

void Run::reportCount() {
  // The engine's own report: written even while an I/O error code is pending.
  program_.console.write("Collected " + std::to_string(fileCount()) + " files to process.\n");
}

std::string Run::currentPath() {
  const FileRecord& file = files_.current();
  std::string path(file.directory.view());
  path.append(file.baseName.view());
  if (file.extension.length != 0) {
    path += '.';
    path.append(file.extension.view());
  }
  return path;
}

// After a stop no hook is called any more; the one that was running has ended. A
// destructive command file must not act on one more file the user tried to keep.
void Run::callHook(Hook hook, bool wanted) {
  if (wanted && !state_.stopFlag && hooks_.has(hook)) engine_->callRoutine(hookName(hook));
}

void Run::runFilePass() {
  callHook(Hook::BeforeFilePass);
  fileCounter_ = 0;
  files_.countRecords();
  passSize_ = files_.recordCount();
  if (passSize_ == 0) return;
  files_.first();
  files_.clearLookahead();
  files_.next();
  while (!files_.atEnd() && !state_.stopFlag) {
    files_.next();
    fileStep();
  }
  // A stopped pass hands on no further file, not even the one already read ahead.
  if (state_.stopFlag) return;
  files_.shift();
  files_.clearLookahead();
  fileStep();
  callHook(Hook::AfterFilePass);
}

void Run::fileStep() {
  ++fileCounter_;
  const auto percent = static_cast<std::int64_t>(fileCounter_) * 100 / passSize_;
  frontEnd_.showProgress(static_cast<int>(percent & 0xFF));
  const std::string_view directory = files_.current().directory.view();
  callHook(Hook::BeforeNewDir, directory != files_.previous().directory.view());
  callHook(Hook::ProcessFile);
  callHook(Hook::AfterDir, files_.current().directory.view() != files_.lookahead().directory.view());
}

void Run::execute(const std::vector<std::string>& entries) {
  hooks_ = HookSet(*engine_);
  state_.stopFlag = false;
  state_.entryMissing = false;
  state_.runActive = true;
  // Also when a hook ends the program (HALT, a script error), the run is over.
  struct ActiveRun {
    std::atomic<bool>& active;
    ~ActiveRun() { active = false; }
  } activeRun{state_.runActive};
  collectEntries(entries);
  // An interrupted collection ends the run: its count would be wrong, and no hook runs.
  if (state_.stopFlag) return;
  if (state_.countReport == CountReport::Written) reportCount();
  runFilePass();
}

}  // namespace tarnwell
