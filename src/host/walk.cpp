#include "host/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

#include "host/dos_time.h"
#include "host/paths.h"

namespace tarnwell {

namespace {

// An open file descriptor, closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int descriptor) : descriptor_(descriptor) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  void reset() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_ = -1;  // the descriptor, or -1
};

enum class Links : bool { NotFollowed, Followed };

// What a directory is opened for: reading its entries, or only as the place that
// names are looked up and deleted in (which needs no read permission).
enum class Access : bool { Place, Read };

Handle openChild(int parent, const char* name, Links links, Access access) {
  int flags = O_DIRECTORY | O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_PATH);
  if (links == Links::NotFollowed) flags |= O_NOFOLLOW;
  return Handle(::openat(parent, name, flags));
}

// Opens the directory at the absolute `path`: the first `followedLength` characters as
// a path is resolved anywhere (symbolic links followed), every component after them
// without following a link. Components are opened one at a time, so the path may be of
// any length. Errors are left in errno.
Handle openDirectoryPath(std::string_view path, std::size_t followedLength, Access access) {
  std::size_t start = 0;
  Handle current;
  if (followedLength > 1 && followedLength < PATH_MAX) {
    current = Handle(::open(std::string(path.substr(0, followedLength)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    start = followedLength;
  } else {
    current = Handle(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  std::string component;
  while (current.valid()) {
    start = path.find_first_not_of('/', start);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(path.find('/', start), path.size());
    component.assign(path.substr(start, end - start));
    const Links links = end <= followedLength ? Links::Followed : Links::NotFollowed;
    current = openChild(current.get(), component.c_str(), links, Access::Place);
    start = end;
  }
  if (!current.valid() || access == Access::Place) return current;
  return openChild(current.get(), ".", Links::Followed, Access::Read);
}

DirectoryIdentity identityOf(const struct stat& status) {
  return DirectoryIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// One file of a directory, kept until the directory has been read and sorted. Its name
// lies in the listing's names, so that a file costs no allocation of its own.
struct DirectoryFile {
  std::size_t nameStart;     // where the name begins in DirectoryListing::names
  std::uint16_t nameLength;  // length of the whole name
  std::uint16_t baseLength;  // length of the part before the extension's dot
  std::uint8_t attributes;   // read-only, hidden and archive bits
  std::int32_t timestamp;    // packed date and time of the last change
  std::int64_t size;         // size in bytes
};

// What one reading of a directory gives: its matching files and its subdirectories.
struct DirectoryListing {
  std::string names;                         // the files' names, one after another
  std::vector<DirectoryFile> files;          // in stored order once sorted
  std::vector<std::string> subdirectories;   // names, in the order of their paths once sorted
  DirectoryIdentity identity;                // the directory read
};

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

std::uint8_t attributesOf(std::string_view name, const struct stat& status) {
  std::uint8_t attributes = archiveAttribute;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= readOnlyAttribute;
  if (name.front() == '.') attributes |= hiddenAttribute;
  return attributes;
}

// The entry's kind without following a symbolic link; DT_UNKNOWN when it is gone.
unsigned char entryType(int directoryHandle, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat status {};
  if (fstatat(directoryHandle, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(status.st_mode)) return DT_DIR;
  if (S_ISLNK(status.st_mode)) return DT_LNK;
  return S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Adds the entry to the listing's files when it is (or links to) a regular file.
void addFile(int directoryHandle, const char* fileName, DirectoryListing& listing) {
  struct stat status {};
  if (fstatat(directoryHandle, fileName, &status, 0) != 0 || !S_ISREG(status.st_mode)) return;
  const std::string_view name = fileName;
  const std::size_t start = listing.names.size();
  listing.names.append(name);
  const auto baseLength = static_cast<std::uint16_t>(std::min(extensionDot(name), name.size()));
  listing.files.push_back(DirectoryFile{start, static_cast<std::uint16_t>(name.size()), baseLength,
                                        attributesOf(name, status), packDosTime(status.st_mtim.tv_sec),
                                        static_cast<std::int64_t>(status.st_size)});
}

std::string_view nameOf(const DirectoryListing& listing, const DirectoryFile& file) {
  return std::string_view(listing.names).substr(file.nameStart, file.nameLength);
}

// The order of the stored files: name first, then extension, byte by byte.
bool storedBefore(const DirectoryListing& listing, const DirectoryFile& a, const DirectoryFile& b) {
  const std::string_view nameA = nameOf(listing, a);
  const std::string_view nameB = nameOf(listing, b);
  const std::string_view baseA = nameA.substr(0, a.baseLength);
  const std::string_view baseB = nameB.substr(0, b.baseLength);
  if (baseA != baseB) return baseA < baseB;
  return nameA.substr(std::min<std::size_t>(a.baseLength + 1u, a.nameLength)) <
         nameB.substr(std::min<std::size_t>(b.baseLength + 1u, b.nameLength));
}

// The order of directory paths, which end in "/": "a-b/" comes before "a/".
bool directoryBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int order = a.compare(0, common, b, 0, common);
  if (order != 0) return order < 0;
  const auto after = [common](const std::string& s) {
    return static_cast<unsigned char>(common < s.size() ? s[common] : '/');
  };
  return after(a) < after(b) || (after(a) == after(b) && a.size() < b.size());
}

// Reads the open directory: its files that the mask matches, and its subdirectories
// when the walk is recursive, each sorted. The handle stays open.
void readListing(const Handle& directory, const MaskMatcher& matcher, Recursion recursion,
                 DirectoryListing& listing) {
  struct stat status {};
  if (fstat(directory.get(), &status) == 0) listing.identity = identityOf(status);
  const int copy = fcntl(directory.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  std::unique_ptr<DIR, DirectoryCloser> entries(fdopendir(copy));
  if (!entries) {
    ::close(copy);
    return;
  }
  while (const dirent* entry = readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const unsigned char type = entryType(directory.get(), *entry);
    if (type == DT_DIR) {
      if (recursion == Recursion::Yes) listing.subdirectories.emplace_back(name);
    } else if ((type == DT_REG || type == DT_LNK) && matcher.matches(entry->d_name)) {
      addFile(directory.get(), entry->d_name, listing);
    }
  }
  std::sort(listing.files.begin(), listing.files.end(),
            [&listing](const DirectoryFile& a, const DirectoryFile& b) { return storedBefore(listing, a, b); });
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end(), directoryBefore);
}

void visitListing(const std::string& path, std::size_t givenLength, const DirectoryListing& listing,
                  const FileVisitor& visitor) {
  for (const DirectoryFile& file : listing.files) {
    visitor(path, FoundEntry{nameOf(listing, file), file.attributes, file.timestamp, file.size,
                             listing.identity, givenLength});
  }
}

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

// A mask without wildcards names one file. When the directory holds a file of exactly
// that name, it is looked up by name instead of by reading the whole directory: a shell
// expands "*.log" into one entry per file, and reading the directory for each of them
// would take time growing with the square of its size. False when there is no entry of
// that name (a name in other case is then searched for by reading the directory).
bool visitNamedFile(const std::string& directory, const std::string& name, const FileVisitor& visitor) {
  const Handle handle = openDirectoryPath(directory, directory.size(), Access::Place);
  if (!handle.valid()) return false;
  struct stat status {};
  const bool named = !name.empty() && fstatat(handle.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                     !S_ISDIR(status.st_mode);
  if (!named) return false;
  DirectoryListing listing;
  if (fstat(handle.get(), &status) == 0) listing.identity = identityOf(status);
  addFile(handle.get(), name.c_str(), listing);
  visitListing(directory, directory.size(), listing, visitor);
  return true;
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
    : matchesEverything_(mask == "*.*" || mask == "*"), pattern_(fnmatchPattern(mask)) {}

bool MaskMatcher::matches(const char* name) const {
  return matchesEverything_ || fnmatch(pattern_.c_str(), name, FNM_CASEFOLD) == 0;
}

void walkFiles(std::string_view pathMask, const FileVisitor& visitor, Recursion recursion,
               const std::atomic<bool>* stop) {
  const std::string spec = expandPath(pathMask);
  const std::string directory = directoryOf(spec);
  const std::string pattern = nameAndExtensionOf(spec);
  if (recursion == Recursion::No && !hasWildcards(pattern) && visitNamedFile(directory, pattern, visitor)) {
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

int eraseCollectedFile(const CollectedDirectory& directory, std::string_view name) {
  const Handle handle = openDirectoryPath(directory.path, directory.givenLength, Access::Place);
  struct stat status {};
  if (!handle.valid() || fstat(handle.get(), &status) != 0 || identityOf(status) != directory.identity) {
    return ESTALE;
  }
  const std::string fileName(name);
  return ::unlinkat(handle.get(), fileName.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace tarnwell
