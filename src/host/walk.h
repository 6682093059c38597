#pragma once

// The directory walk of the collection: every regular file that a mask names, in one
// directory or in a whole tree.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/directory_handles.h"

namespace tarnwell {

// Attribute bits of a collected file.
inline constexpr std::uint8_t readOnlyAttribute = 0x01;
inline constexpr std::uint8_t hiddenAttribute = 0x02;
inline constexpr std::uint8_t archiveAttribute = 0x20;

// What the walk tells about one file it found.
struct FoundEntry {
  std::string_view name;    // the file's name in its directory; valid during the visit
  std::uint8_t attributes;  // read-only, hidden and archive bits
  std::int32_t timestamp;   // packed date and time of the last change, local time
  std::int64_t size;        // size in bytes
  DirectoryIdentity directory;  // the directory the file was read from
  std::size_t givenLength;      // length of the directory part the mask gave (links followed there, none below)
};

// Called with the directory (absolute, ending in "/") and the entry of each file found.
using FileVisitor = std::function<void(const std::string& directory, const FoundEntry& entry)>;

enum class Recursion : bool { No = false, Yes = true };

// Whether a mask holds a wildcard ("*" or "?"); without one it names a single file or
// a directory.
bool hasWildcards(std::string_view mask);

// Whether a file name matches a mask: "*" any run of characters, "?" one character,
// letters in any case, and "*.*" every name, with or without a dot. A mask without
// wildcards is a name and matches that name alone, byte for byte.
class MaskMatcher {
 public:
  explicit MaskMatcher(std::string_view mask);
  bool matches(const char* name) const;

 private:
  bool matchesEverything_ = false;  // the mask is "*.*" or "*"
  bool exactName_ = false;          // the mask has no wildcards: a name, compared byte for byte
  std::string pattern_;             // the mask as an fnmatch pattern; the name itself for a name
};

// Visits the regular files that `pathMask` (a path whose last part may hold wildcards)
// names, then, when recursive, those of every directory below, depth first: the files
// of a directory before its subdirectories. Files of a directory come in the order of
// their name and extension, subdirectories in the order of their paths, so that one
// mask yields its files in the order in which they are stored. Symbolic links to
// directories are not followed; unreadable directories are passed over. When `stop` is
// given and becomes true, no further directory is read (an interrupted run does not
// wait for the rest of a large tree).
//
// Directories are opened by handle, each relative to the one above it, so that paths
// of any length are walked. A recursive walk reads directories ahead of the visits on
// a few threads of its own; the visitor is always called on the calling thread, in the
// order above.
void walkFiles(std::string_view pathMask, const FileVisitor& visitor, Recursion recursion,
               const std::atomic<bool>* stop = nullptr);

}  // namespace tarnwell
