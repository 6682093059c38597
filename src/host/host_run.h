#pragma once

// One run of a command file: the masks, the collected files and the hook pass, and the
// host library through which the command file's host functions reach them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/host_library.h"
#include "engine/run/program_state.h"
#include "host/directory_handles.h"
#include "host/run.h"
#include "host/text_pool.h"
#include "host/walk.h"
#include "tables/catalogue.h"

namespace tarnwell {

// An entry of the file list taken apart: the mask and whether it is recursive.
struct MaskEntry {
  std::string mask;       // a mask, a directory or a file
  Recursion recursion{};  // Yes when the entry ends with the word /R
};

// The option word that makes an entry recursive, taken in any case.
constexpr std::string_view recursionWord = "/R";
bool isRecursionWord(std::string_view word);

// Splits an entry into its mask and whether it is recursive. The entry is the name it
// names, byte for byte: blanks that begin or end it belong to the name, and so does
// every other word in it. Only a last word "/R" (in any case) is taken off, with the
// blanks before it, and makes the entry recursive.
MaskEntry splitEntry(std::string_view entry);

// The hook routines the host calls, in the order of a pass.
enum class Hook { BeforeFilePass, BeforeNewDir, ProcessFile, AfterDir, AfterFilePass };

// The routine name of a hook, as the host asks for it.
std::string_view hookName(Hook hook);
// The names of all hooks, in the order of a pass.
std::span<const std::string_view> hookNames();

// The host function that ends the program.
constexpr std::string_view haltName = "HALT";

// Which hooks the loaded command file has; asked once per run.
class HookSet {
 public:
  HookSet() = default;
  explicit HookSet(Engine& engine);
  bool has(Hook hook) const { return present_[static_cast<std::size_t>(hook)]; }

 private:
  std::array<bool, 5> present_{};  // by Hook: whether the command file has that routine
};

class Run : public HostLibrary {
 public:
  Run(ProgramState& program, HostState& state, HostFrontEnd& frontEnd);
  ~Run() override;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Creates the engine for the command file at `path` (loading it).
  Engine& loadCommandFile(const std::string& path);
  // Creates the engine for a command file given as its text (loading it).
  Engine& loadCommandText(const CommandText& text);
  // Registers the host functions (host_functions.cpp).
  void registerFunctions(NativeRegistry& natives) override;
  // The table of host functions: the same for every run.
  const void* nativesKey() const override;

  // Stores the masks of (a part of) the file list, in list order.
  void addEntries(std::span<const std::string> entries);
  // Normalises one mask and stores it; gives the number it was stored under.
  std::uint16_t addMask(std::string_view mask);
  // Walks every mask and stores the files found; a stop ends it after the directory
  // being read.
  void collectFiles();
  // Stores the masks of the file list and collects their files; no entries give "*.*",
  // unless the entries come from a list of files.
  void collectEntries(const std::vector<std::string>& entries);
  // Writes "Collected N files to process." on the console.
  void reportCount();
  // Calls the hooks over the collected files; after a stop, no further hook.
  void runFilePass();
  // The whole run after loading: masks, stop flag cleared, collection, count (unless
  // left out), pass. A stop during the collection ends the run before any hook.
  void execute(const std::vector<std::string>& entries);

  // --- For the host functions ----------------------------------------------------------
  ProgramState& program() { return program_; }
  // The file the hooks see as current.
  const FileRecord& currentFile() { return files_.current(); }
  // The current file's full path, never cut.
  std::string currentPath();
  // Number of files collected (valid after collectFiles).
  std::int32_t fileCount() { files_.countRecords(); return files_.recordCount(); }
  // Whether the run is a dry run, and where the host's notes of it go.
  DryRun dryRun() const { return state_.dryRun; }
  bool diskFiguresFixed() const { return state_.diskFiguresFixed; }
  void showNote(std::string_view note) { frontEnd_.showNote(note); }
  // Where the current file was collected, for deleting it there; empty path when there
  // is no current file.
  CollectedDirectory currentDirectory();

 private:
  // How a collected directory was reached: kept once per directory, for all its files.
  struct DirectoryOrigin {
    DirectoryIdentity identity;  // the directory that was read
    std::size_t givenLength;     // characters of its path that the mask gave
  };

  void storeFoundFile(const std::string& directory, const FoundEntry& entry);
  std::string_view internDirectory(const std::string& directory, const FoundEntry& entry);
  void walkCurrentMask();
  void fileStep();
  void callHook(Hook hook, bool wanted = true);

  ProgramState& program_;       // what exists once for the whole program
  HostState& state_;            // the stop flag and the mask counter
  HostFrontEnd& frontEnd_;      // the progress meter and the host's notes
  TextPool names_;              // file names and masks of the run
  std::unordered_map<std::string, DirectoryOrigin> directories_;  // every directory path, stored once
  std::string_view lastDirectory_;  // the directory path the last file was stored under
  std::optional<Engine> engine_;  // the loaded command file
  FileTable files_;             // the collected files, in key order
  MaskTable masks_;             // the masks, in the order they were added
  HookSet hooks_;               // the optional hooks present
  std::int32_t fileCounter_ = 0;  // files handed to fileStep in this pass
  std::int32_t passSize_ = 0;     // files in FILE when the pass began
};

}  // namespace tarnwell
