#include "host/walk.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/directory_handles.h"
#include "host/directory_listing.h"
#include "host/paths.h"

namespace tarnwell {

namespace {

// How far a recursive walk is with one directory. Guarded by the walk's mutex.
enum class ReadState : std::uint8_t { Waiting, Reading, Read };

// One directory of a recursive walk, from being found in its parent to being visited.
struct WalkedDirectory {
  WalkedDirectory* parent = nullptr;  // the directory it was found in; null for the start
  std::string name;                   // its name in the parent; empty for the start
  std::string path;                   // its full path, ending in "/"
  Handle handle;  // open until its subdirectories are opened (the start's: to the end); none when too many are open
  std::atomic<std::size_t> unopened{0};  // subdirectories not opened yet
  DirectoryListing listing;              // what the reading found
  std::vector<std::unique_ptr<WalkedDirectory>> subdirectories;  // in visiting order
  ReadState state = ReadState::Waiting;  // guarded by the walk's mutex
  std::exception_ptr failure;            // what went wrong reading it, rethrown at its visit
};

// The order in which directories are wanted: that of their paths, which is the order
// of the visits.
struct WantedBefore {
  bool operator()(const WalkedDirectory* a, const WalkedDirectory* b) const { return directoryBefore(a->path, b->path); }
};

// A recursive walk over a tree. The calling thread visits the directories depth first,
// in the order of their paths; a few threads of the walk read directories ahead of it,
// the nearest first, each opened relative to its parent's handle without following a
// link. The visiting thread reads a directory itself when no worker has taken it yet.
class TreeWalk {
 public:
  TreeWalk(const MaskMatcher& matcher, const FileVisitor& visitor, const std::atomic<bool>* stop)
      : matcher_(matcher), visitor_(visitor), stop_(stop) {}
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  void walk(const std::string& startPath);

 private:
  // Directories read but not yet visited, at most: a bound on the memory read ahead.
  static constexpr std::size_t readAheadDirectories = 64;
  static constexpr std::size_t readAheadFiles = 32768;
  // Directories kept open for their subdirectories, at most: far below any limit of
  // open files, however deep the tree.
  static constexpr int heldHandleLimit = 128;

  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  bool roomToReadAhead() const {
    return readAhead_ < readAheadDirectories && readAheadFilesRead_ < readAheadFiles;
  }
  void startWorkers();
  void work();
  void readAndPublish(WalkedDirectory& directory);
  void read(WalkedDirectory& directory);
  Handle open(WalkedDirectory& directory);
  Handle openFromStart(const WalkedDirectory& directory);
  void releaseParentHandle(WalkedDirectory& directory);
  void waitUntilRead(WalkedDirectory& directory);
  void visit(WalkedDirectory& directory);

  const MaskMatcher& matcher_;       // which names are collected
  const FileVisitor& visitor_;       // told of every file, on the calling thread
  const std::atomic<bool>* stop_;    // when set and true, no more directories are read
  std::unique_ptr<WalkedDirectory> start_;  // the directory the mask names

  std::mutex mutex_;                             // guards what follows
  std::condition_variable workWanted_;           // workers wait here
  std::condition_variable directoryRead_;        // the visiting thread waits here
  std::set<WalkedDirectory*, WantedBefore> waiting_;  // found, not taken yet; the nearest first
  std::size_t readAhead_ = 0;           // directories taken and not yet visited
  std::size_t readAheadFilesRead_ = 0;  // files of the directories read and not yet visited
  bool visitorWaits_ = false;           // the visiting thread waits for a directory
  bool ending_ = false;                 // the workers are to end
  std::atomic<int> heldHandles_{0};     // directory handles kept for subdirectories
  std::vector<std::thread> workers_;    // the reading threads
};

TreeWalk::~TreeWalk() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  workWanted_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// The processors the program may run on, which may be fewer than the machine has.
unsigned usableProcessors() {
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) == 0) return static_cast<unsigned>(CPU_COUNT(&processors));
  return std::thread::hardware_concurrency();
}

void TreeWalk::startWorkers() {
  const unsigned threads = std::min(4u, usableProcessors());
  if (threads < 2) return;
  // The workers block every signal, so that Ctrl-C reaches the thread that runs the
  // program, as it does without them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  for (unsigned index = 0; index < threads; ++index) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads: the visiting thread reads what they would have
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TreeWalk::work() {
  for (;;) {
    WalkedDirectory* next = nullptr;
    {
      std::unique_lock lock(mutex_);
      workWanted_.wait(lock, [this] { return ending_ || (!waiting_.empty() && (visitorWaits_ || roomToReadAhead())); });
      if (ending_) return;
      next = *waiting_.begin();
      waiting_.erase(waiting_.begin());
      next->state = ReadState::Reading;
      ++readAhead_;
    }
    readAndPublish(*next);
  }
}

void TreeWalk::readAndPublish(WalkedDirectory& directory) {
  try {
    read(directory);
  } catch (...) {
    directory.failure = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    directory.state = ReadState::Read;
    readAheadFilesRead_ += directory.listing.files.size();
    try {
      for (const auto& subdirectory : directory.subdirectories) waiting_.insert(subdirectory.get());
    } catch (const std::bad_alloc&) {
      // Those not queued are still Waiting: the visiting thread reads them itself.
    }
  }
  directoryRead_.notify_one();
  workWanted_.notify_all();
}

void TreeWalk::read(WalkedDirectory& directory) {
  Handle handle = open(directory);
  releaseParentHandle(directory);
  if (!handle.valid() || stopped()) return;
  readListing(handle, matcher_, Recursion::Yes, directory.listing);
  std::vector<std::string>& names = directory.listing.subdirectories;
  if (names.empty()) return;
  directory.subdirectories.reserve(names.size());
  for (std::string& name : names) {
    auto subdirectory = std::make_unique<WalkedDirectory>();
    subdirectory->parent = &directory;
    subdirectory->path = directory.path + name + '/';
    subdirectory->name = std::move(name);
    directory.subdirectories.push_back(std::move(subdirectory));
  }
  names.clear();
  names.shrink_to_fit();
  directory.unopened.store(directory.subdirectories.size(), std::memory_order_relaxed);
  if (directory.parent == nullptr || heldHandles_.fetch_add(1) < heldHandleLimit) {
    directory.handle = std::move(handle);
  } else {
    heldHandles_.fetch_sub(1);
  }
}

Handle TreeWalk::open(WalkedDirectory& directory) {
  if (directory.parent == nullptr) return openDirectoryPath(directory.path, directory.path.size(), Access::Read);
  if (stopped()) return {};
  const WalkedDirectory& parent = *directory.parent;
  if (parent.handle.valid()) {
    return openChild(parent.handle.get(), directory.name.c_str(), Links::NotFollowed, Access::Read);
  }
  return openFromStart(directory);
}

// Opens a directory whose parent kept no handle: by its names from the start, each
// directory on the way checked to be the one read before.
Handle TreeWalk::openFromStart(const WalkedDirectory& directory) {
  std::vector<const WalkedDirectory*> chain;
  for (const WalkedDirectory* step = &directory; step->parent != nullptr; step = step->parent) chain.push_back(step);
  std::reverse(chain.begin(), chain.end());
  Handle current = openChild(start_->handle.get(), ".", Links::Followed, Access::Place);
  for (const WalkedDirectory* step : chain) {
    if (!current.valid()) return current;
    const Access access = step == &directory ? Access::Read : Access::Place;
    current = openChild(current.get(), step->name.c_str(), Links::NotFollowed, access);
    struct stat status {};
    if (step != &directory && current.valid() &&
        (fstat(current.get(), &status) != 0 || identityOf(status) != step->listing.identity)) {
      return {};
    }
  }
  return current;
}

// The parent's handle is closed once its last subdirectory has been opened; the start's
// stays open until the walk ends.
void TreeWalk::releaseParentHandle(WalkedDirectory& directory) {
  WalkedDirectory* parent = directory.parent;
  if (parent == nullptr || parent->parent == nullptr) return;
  if (parent->unopened.fetch_sub(1, std::memory_order_acq_rel) == 1 && parent->handle.valid()) {
    parent->handle.reset();
    heldHandles_.fetch_sub(1);
  }
}

void TreeWalk::waitUntilRead(WalkedDirectory& directory) {
  std::unique_lock lock(mutex_);
  if (directory.state == ReadState::Waiting) {
    waiting_.erase(&directory);
    directory.state = ReadState::Reading;
    ++readAhead_;
    lock.unlock();
    readAndPublish(directory);
    return;
  }
  visitorWaits_ = true;
  workWanted_.notify_all();
  directoryRead_.wait(lock, [&directory] { return directory.state == ReadState::Read; });
  visitorWaits_ = false;
}

// Visits the directory's files; the directory no longer counts as read ahead.
void TreeWalk::visit(WalkedDirectory& directory) {
  if (directory.failure) std::rethrow_exception(directory.failure);
  visitListing(directory.path, start_->path.size(), directory.listing, visitor_);
  bool wasFull = false;
  {
    const std::lock_guard lock(mutex_);
    wasFull = !roomToReadAhead();
    --readAhead_;
    readAheadFilesRead_ -= directory.listing.files.size();
  }
  directory.listing.files = {};
  directory.listing.names = {};
  if (wasFull) workWanted_.notify_all();
}

void TreeWalk::walk(const std::string& startPath) {
  start_ = std::make_unique<WalkedDirectory>();
  start_->path = startPath;
  start_->state = ReadState::Reading;
  readAhead_ = 1;
  readAndPublish(*start_);
  visit(*start_);
  if (start_->subdirectories.empty()) return;
  startWorkers();
  // Depth first without recursion, so that the depth of the tree is no limit.
  std::vector<std::pair<WalkedDirectory*, std::size_t>> path{{start_.get(), 0}};
  while (!path.empty() && !stopped()) {
    auto& [directory, next] = path.back();
    if (next == directory->subdirectories.size()) {
      // Every subdirectory has been visited: none is needed any more.
      std::vector<std::unique_ptr<WalkedDirectory>>().swap(directory->subdirectories);
      path.pop_back();
      continue;
    }
    WalkedDirectory& subdirectory = *directory->subdirectories[next++];
    waitUntilRead(subdirectory);
    visit(subdirectory);
    path.emplace_back(&subdirectory, 0);
  }
}

// A mask without wildcards names one file: that name, byte for byte (a name in other
// case is another file). It is looked up by name instead of by reading the whole
// directory: a shell expands "*.log" into one entry per file, and reading the directory
// for each of them would take time growing with the square of its size.
void visitNamedFile(const std::string& directory, const std::string& name, const FileVisitor& visitor) {
  if (name.empty()) return;
  const Handle handle = openDirectoryPath(directory, directory.size(), Access::Place);
  if (!handle.valid()) return;
  DirectoryListing listing;
  struct stat status {};
  if (fstat(handle.get(), &status) == 0) listing.identity = identityOf(status);
  addFile(handle.get(), name.c_str(), listing);
  visitListing(directory, directory.size(), listing, visitor);
}

// Visits the files of one directory, read on the calling thread.
void walkOneDirectory(const std::string& directory, const MaskMatcher& matcher, const FileVisitor& visitor,
                      const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load()) return;
  const Handle handle = openDirectoryPath(directory, directory.size(), Access::Read);
  if (!handle.valid()) return;
  DirectoryListing listing;
  readListing(handle, matcher, Recursion::No, listing);
  visitListing(directory, directory.size(), listing, visitor);
}

// The mask as an fnmatch pattern: "[" and "\" have no meaning of their own in a mask.
std::string fnmatchPattern(std::string_view mask) {
  std::string pattern;
  for (char character : mask) {
    if (character == '[' || character == ']' || character == '\\') pattern += '\\';
    pattern += character;
  }
  return pattern;
}

}  // namespace

bool hasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

MaskMatcher::MaskMatcher(std::string_view mask)
    : matchesEverything_(mask == "*.*" || mask == "*"),
      exactName_(!hasWildcards(mask)),
      pattern_(exactName_ ? std::string(mask) : fnmatchPattern(mask)) {}

bool MaskMatcher::matches(const char* name) const {
  if (exactName_) return pattern_ == name;
  return matchesEverything_ || fnmatch(pattern_.c_str(), name, FNM_CASEFOLD) == 0;
}

void walkFiles(std::string_view pathMask, const FileVisitor& visitor, Recursion recursion,
               const std::atomic<bool>* stop) {
  // No file name holds a NUL: the system would read the name only up to it, another name.
  if (pathMask.find('\0') != std::string_view::npos) return;
  const std::string spec = expandPath(pathMask);
  const std::string directory = directoryOf(spec);
  const std::string pattern = nameAndExtensionOf(spec);
  if (recursion == Recursion::No && !hasWildcards(pattern)) {
    visitNamedFile(directory, pattern, visitor);
    return;
  }
  const MaskMatcher matcher(pattern);
  if (recursion == Recursion::No) {
    walkOneDirectory(directory, matcher, visitor, stop);
    return;
  }
  if (stop != nullptr && stop->load()) return;
  TreeWalk(matcher, visitor, stop).walk(directory);
}

}  // namespace tarnwell
