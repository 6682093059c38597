// The record table's two costs that matter: the lookup every word of a running script
// makes, and filling the file table with a million files in no particular order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tables/catalogue.h"

namespace tarnwell {
namespace {

// Sixty upper-case names of the length of routine names, in no order.
std::vector<std::string> routineNames() {
  std::vector<std::string> names;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::uniform_int_distribution<int> length(3, 14);
  while (names.size() < 60) {
    std::string name(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : name) c = static_cast<char>(letter(random));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// A lookup in a table of sixty routines, by a name that is there (state.range(0) == 1) or
// by one that is not, as every variable name is looked up among the routines first.
void findInRoutineTable(benchmark::State& state) {
  const std::vector<std::string> names = routineNames();
  RoutineTable table;
  for (const std::string& name : names) {
    table.current().name.assign(name);
    table.insertRecord();
  }
  std::vector<std::string> probes = names;
  if (state.range(0) == 0) {
    for (std::string& probe : probes) probe += "X";
  }
  std::size_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.findByName(probes[index]));
    index = index + 1 == probes.size() ? 0 : index + 1;
  }
}
BENCHMARK(findInRoutineTable)->ArgName("found")->Arg(1)->Arg(0);

// A million files in a thousand directories, inserted in shuffled order and then walked
// the way the file pass walks them.
void insertShuffledFilesThenWalk(benchmark::State& state) {
  constexpr int directoryCount = 1000;
  constexpr int filesPerDirectory = 1000;
  std::vector<std::string> directories;
  std::vector<std::string> baseNames;
  for (int i = 0; i < directoryCount; ++i) directories.push_back("/data/archive/part" + std::to_string(i * 7919 % 100003) + "/");
  for (int i = 0; i < filesPerDirectory; ++i) baseNames.push_back("report-" + std::to_string(i * 104729 % 1000003));
  const std::string extension = "txt";
  std::vector<FileRecord> files;
  for (const std::string& directory : directories) {
    for (const std::string& baseName : baseNames) {
      FileRecord file{};
      file.directory = TextRef(directory);
      file.baseName = TextRef(baseName);
      file.extension = TextRef(extension);
      file.size = static_cast<std::int32_t>(files.size());
      files.push_back(file);
    }
  }
  std::shuffle(files.begin(), files.end(), std::mt19937(11));

  for (auto _ : state) {
    FileTable table;
    for (const FileRecord& file : files) {
      table.current() = file;
      table.insertRecord();
    }
    std::int64_t sizes = 0;
    table.countRecords();
    table.first();
    table.next();
    while (!table.atEnd()) {
      table.next();
      sizes += table.current().size;
    }
    table.shift();
    sizes += table.current().size;
    benchmark::DoNotOptimize(sizes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(insertShuffledFilesThenWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwell
