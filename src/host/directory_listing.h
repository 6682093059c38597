#pragma once

// One directory read into a listing: its matching files, sorted in the order in which
// they are stored, and its subdirectories, sorted in the order of their paths; and the
// visit of a listing's files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/directory_handles.h"
#include "host/walk.h"

namespace tarnwell {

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

// Adds the entry to the listing's files when it is (or links to) a regular file.
void addFile(int directoryHandle, const char* fileName, DirectoryListing& listing);

// The order of directory paths, which end in "/": "a-b/" comes before "a/".
bool directoryBefore(const std::string& a, const std::string& b);

// Reads the open directory: its files that the mask matches, and its subdirectories
// when the walk is recursive, each sorted. The handle stays open.
void readListing(const Handle& directory, const MaskMatcher& matcher, Recursion recursion,
                 DirectoryListing& listing);

// Tells the visitor of the listing's files, in the listing's order.
void visitListing(const std::string& path, std::size_t givenLength, const DirectoryListing& listing,
                  const FileVisitor& visitor);

}  // namespace tarnwell
