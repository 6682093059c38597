// Table files: the records of a table byte for byte, written in key order and appended
// back as they stand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tables/catalogue.h"
#include "table_walk.h"

namespace tarnwell {
namespace {

namespace fs = std::filesystem;

// Each test gets a new directory of its own, so file names such as old.tbl cannot clash between
// tests or runs.
class TableFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarnwell-tables-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const char* name) const { return (directory_ / name).string(); }

  fs::path directory_;
};

void insertMask(MaskTable& table, std::uint16_t number, std::uint8_t recursive) {
  // The flag must be in current before the insert, which stores that buffer.
  table.current().recursive = recursive;
  table.insertWithNumber(number);
}

// The number and recursive flag of each record, in the table's own order.
std::vector<std::pair<int, int>> contents(MaskTable& table) {
  std::vector<std::pair<int, int>> records;
  walkTable(table, [&](const MaskRecord& record) { records.emplace_back(record.number, record.recursive); });
  return records;
}

TEST_F(TableFile, RoundTripAndDoubleLoad) {
  MaskTable saved;
  insertMask(saved, 7, 1);
  insertMask(saved, 2, 0);
  insertMask(saved, 40000, 1);
  saved.saveToFile(path("masks.tbl"));
  // The file is exactly the records, with no header or count in front.
  EXPECT_EQ(fs::file_size(path("masks.tbl")), 3 * sizeof(MaskRecord));
  // Saving walks the table: the cursor ends behind the last record, which is current.
  EXPECT_EQ(saved.position(), 2);
  EXPECT_EQ(saved.current().number, 40000);

  const std::vector<std::pair<int, int>> sorted = {{2, 0}, {7, 1}, {40000, 1}};
  MaskTable loaded;
  loaded.loadFromFile(path("masks.tbl"));
  EXPECT_EQ(contents(loaded), sorted);
  EXPECT_TRUE(loaded.findByNumber(7));

  loaded.loadFromFile(path("masks.tbl"));
  // Loading appends without sorting or replacing equal keys, so a second load gives 2, 7, 40000,
  // 2, 7, 40000: six records with each key twice.
  std::vector<std::pair<int, int>> doubled = sorted;
  doubled.insert(doubled.end(), sorted.begin(), sorted.end());
  EXPECT_EQ(contents(loaded), doubled);
}

TEST_F(TableFile, EmptyTableWritesAnEmptyFile) {
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the save has to truncate it.
  std::ofstream(path("old.tbl")) << "previous contents";
  MaskTable table;
  table.saveToFile(path("old.tbl"));
  EXPECT_EQ(fs::file_size(path("old.tbl")), 0u);
  table.loadFromFile(path("old.tbl"));
  EXPECT_EQ(table.size(), 0);
}

TEST_F(TableFile, TrailingPartRecordIsPassedOver) {
  MaskTable saved;
  insertMask(saved, 1, 1);
  saved.saveToFile(path("cut.tbl"));
  // The three added bytes stand for a record cut short, which holds only while a MaskRecord is
  // larger than three bytes.
  std::ofstream(path("cut.tbl"), std::ios::app | std::ios::binary) << "xyz";
  MaskTable loaded;
  loaded.loadFromFile(path("cut.tbl"));
  EXPECT_EQ(contents(loaded), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(TableFile, UnusableFilesThrowAndLeaveTheTableAlone) {
  MaskTable table;
  insertMask(table, 5, 0);
  EXPECT_THROW(table.loadFromFile(path("missing.tbl")), std::runtime_error);
  // A directory exists and on some systems can even be opened for reading, so it tests a different
  // failure from the missing file.
  EXPECT_THROW(table.loadFromFile(directory_.string()), std::runtime_error);
  EXPECT_THROW(table.saveToFile(path("no/such/dir.tbl")), std::runtime_error);
  // Neither the failed loads nor the failed save may add, drop or change a record.
  EXPECT_EQ(contents(table), (std::vector<std::pair<int, int>>{{5, 0}}));
}

}  // namespace
}  // namespace tarnwell
