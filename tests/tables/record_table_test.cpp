// The record table's walk, keyed operations and fatal errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "tables/catalogue.h"
#include "table_walk.h"

namespace tarnwell {
namespace {

// The test covers the raw bytes, so any padding in the record counts as well. The memcpy needs a
// Record that is trivially copyable.
template <class Record>
bool isAllZero(const Record& record) {
  unsigned char bytes[sizeof(Record)];
  std::memcpy(bytes, &record, sizeof(Record));
  for (unsigned char byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// Both fields are set on each call because current is also the probe and result buffer of the
// finds, and may hold values left by an earlier one. Fields not set here go into the table as
// current has them.
void insertLoop(LoopTable& table, std::int16_t key, std::int32_t startLine = 0) {
  table.current().loopKey = key;
  table.current().startLine = startLine;
  table.insertRecord();
}

// What one visit of a walk saw: the loop key of current, previous and lookahead, or
// nothing where that buffer was all zero bytes.
struct Visit {
  std::int16_t current;
  std::optional<std::int16_t> previous;
  std::optional<std::int16_t> lookahead;
  bool operator==(const Visit&) const = default;
};

// Key 0 is a legal loop key, so a zero loopKey alone cannot tell an empty buffer from a record;
// the whole record has to be zero.
std::optional<std::int16_t> keyOrZero(const LoopRecord& record) {
  if (isAllZero(record)) return std::nullopt;
  return record.loopKey;
}

// The walk as the file pass does it, with both clearLookahead calls.
std::vector<Visit> walkWithNeighbours(LoopTable& table) {
  std::vector<Visit> visits;
  walkTable(
      table,
      [&](const LoopRecord& current) {
        // The keys are copied during the visit because the buffers change roles with the next
        // shift, so references kept from here would later show other records.
        visits.push_back({current.loopKey, keyOrZero(table.previous()), keyOrZero(table.lookahead())});
      },
      ClearLookahead::Yes);
  return visits;
}

TEST(RecordTableWalk, VisitsEachRecordOnceWithItsNeighbours) {
  struct Case {
    std::vector<std::int16_t> inserted;
    std::vector<Visit> expected;
  };
  // The lookahead buffer cleared after first moves through current into previous by the time of
  // the first visit, which gives 10 no previous. With 30, 10, 20 inserted, the last visit comes
  // after the loop, from the final shift: 30 is current, 20 previous, and the second clear empties
  // lookahead.
  const Case cases[] = {
      {{}, {}},
      {{7}, {{7, std::nullopt, std::nullopt}}},
      {{30, 10, 20}, {{10, std::nullopt, 20}, {20, 10, 30}, {30, 20, std::nullopt}}},
  };
  for (const Case& c : cases) {
    LoopTable table;
    for (std::int16_t key : c.inserted) insertLoop(table, key);
    EXPECT_EQ(walkWithNeighbours(table), c.expected) << c.inserted.size() << " records";
    EXPECT_EQ(table.recordCount(), static_cast<std::int32_t>(c.inserted.size()));
  }
}

TEST(RecordTableWalk, ShiftRotatesTheBuffersNotTheirContents) {
  LoopTable table;
  // The addresses are kept in the order current, previous, lookahead. After one shift, the old
  // current serves as previous, the old lookahead as current, and the old previous is reused as
  // lookahead. A reference taken before a shift therefore names a buffer in another role
  // afterwards.
  LoopRecord* const buffers[] = {&table.current(), &table.previous(), &table.lookahead()};
  table.shift();
  EXPECT_EQ(&table.previous(), buffers[0]);
  EXPECT_EQ(&table.current(), buffers[2]);
  EXPECT_EQ(&table.lookahead(), buffers[1]);
  EXPECT_TRUE(isAllZero(table.transfer()));
}

TEST(RecordTableKeys, EqualKeyReplacesTheWholeRecord) {
  RoutineTable table;
  // Both calls use the same key but different values in the other fields, so a field that was
  // merged or left over from the first record would show. The column is derived from the line: 40
  // gives 41.
  auto store = [&](std::int16_t count, std::int32_t line, RoutineKind kind, std::string_view reserved) {
    table.current().name.assign("WRITELN");
    table.current().parameterCount = count;
    table.current().line = line;
    table.current().column = static_cast<std::uint16_t>(line + 1);
    table.current().resultType = count;
    table.current().kind = kind;
    table.current().reserved.assign(reserved);
    table.current().procedureNumber = count;
    table.insertRecord();
  };
  store(2, 10, RoutineKind::Native, "first");
  store(5, 40, RoutineKind::SystemProcedure, "second");
  EXPECT_EQ(table.size(), 1);

  // Current still holds the values of the second store, so it is reset first; otherwise the checks
  // below could pass without the find having loaded anything.
  table.current() = RoutineRecord{};
  ASSERT_TRUE(table.findByName("WRITELN"));
  const RoutineRecord& found = table.current();
  EXPECT_EQ(found.marker, -1);
  EXPECT_EQ(found.parameterCount, 5);
  EXPECT_EQ(found.line, 40);
  EXPECT_EQ(found.column, 41);
  EXPECT_EQ(found.resultType, 5);
  EXPECT_EQ(found.kind, RoutineKind::SystemProcedure);
  EXPECT_EQ(found.reserved.view(), "second");
  EXPECT_EQ(found.procedureNumber, 5);
}

// A failed find still writes the marker and the key into current, but leaves the other fields,
// here startLine 12, as they were.
TEST(RecordTableKeys, FindOnAnEmptyTableKeepsTheProbe) {
  LoopTable table;
  table.current().startLine = 12;
  EXPECT_FALSE(table.findByKey(4));
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.current().marker, -1);
  EXPECT_EQ(table.current().loopKey, 4);
  EXPECT_EQ(table.current().startLine, 12);
}

TEST(RecordTableKeys, RemoveTakesOutOnlyTheEqualKey) {
  VariableTable table;
  // The records share a level or a name with X at -1, so a removal that compared only one part of
  // the key would take out the wrong one or too many.
  for (auto [level, name] : {std::pair<std::int16_t, const char*>{-1, "X"}, {0, "X"}, {-1, "Y"}}) {
    table.current().level = level;
    table.current().name.assign(name);
    table.insertRecord();
  }
  EXPECT_FALSE(table.removeVariable(1, "X"));
  EXPECT_TRUE(table.removeVariable(-1, "X"));
  EXPECT_EQ(table.current().name.view(), "X");  // the probe stays current
  EXPECT_FALSE(table.removeVariable(-1, "X"));
  EXPECT_EQ(table.size(), 2);
  EXPECT_FALSE(table.findVariable(-1, "X"));
  EXPECT_TRUE(table.findVariable(0, "X"));
  EXPECT_TRUE(table.findVariable(-1, "Y"));
}

TEST(RecordTableFaults, WalkPastItsEndEndsTheProgram) {
  struct Case {
    const char* what;
    std::function<void(LoopTable&)> run;
    int exitCode;
    const char* message;
  };
  // With the three records used below, this leaves the cursor at position 2, on the last record,
  // where atEnd is true.
  auto walkToEnd = [](LoopTable& table) {
    table.first();
    while (!table.atEnd()) table.next();
  };
  // In the first case, 99 becomes a fourth record, so next has somewhere to go but arrives at the
  // end a second time, which exits with 8 and no message. The others have no record to work on and
  // give 213. In the last one, removing key 3 leaves records 0 and 1 while the cursor still stands
  // at 2.
  const Case cases[] = {
      {"end reached twice after a record was added behind the walk",
       [&](LoopTable& t) { walkToEnd(t); insertLoop(t, 99); t.next(); }, 8, ""},
      {"next while atEnd", [&](LoopTable& t) { walkToEnd(t); t.next(); }, 213, "Runtime error 213"},
      {"table emptied during a walk", [](LoopTable& t) { t.first(); t.next(); t.clear(); t.next(); }, 213,
       "Runtime error 213"},
      {"update before the first next", [](LoopTable& t) { t.first(); t.update(); }, 213, "Runtime error 213"},
      {"update past the end", [&](LoopTable& t) { walkToEnd(t); t.removeByKey(3); t.update(); }, 213,
       "Runtime error 213"},
  };
  for (const Case& c : cases) {
    LoopTable table;
    for (std::int16_t key : {1, 2, 3}) insertLoop(table, key);
    try {
      c.run(table);
      ADD_FAILURE() << c.what << ": no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(toInt(exit.exitCode()), c.exitCode) << c.what;
      EXPECT_EQ(exit.message(), c.message) << c.what;
    }
  }
}

TEST(RecordTableWalk, RecordsAddedBelowTheCursorShiftTheWalk) {
  LoopTable table;
  for (std::int16_t key : {10, 20, 30}) insertLoop(table, key);
  table.first();
  table.next();
  table.shift();
  EXPECT_EQ(table.current().loopKey, 10);
  // The insert puts 5 at index 0 and moves 10 to index 1. The cursor is an index and is not
  // adjusted, so the following next reads 10 again.
  insertLoop(table, 5);
  table.next();
  table.shift();
  EXPECT_EQ(table.current().loopKey, 10);  // index 1 now holds the record visited before
  EXPECT_EQ(table.position(), 1);
}

TEST(RecordTableUnsorted, UpdateAndAppendStoreWithoutSorting) {
  LoopTable table;
  for (std::int16_t key : {10, 20, 30}) insertLoop(table, key);
  table.first();
  table.next();
  table.shift();
  table.current().loopKey = 40;  // record 0 becomes 40: the table is out of order
  table.update();
  // The appended record is taken from the transfer buffer, not from current, and goes behind 30
  // although its key is 25.
  table.transfer().loopKey = 25;
  table.transfer().marker = -1;
  table.appendRecord();
  std::vector<std::int16_t> keys;
  for (const Visit& visit : walkWithNeighbours(table)) keys.push_back(visit.current);
  EXPECT_EQ(keys, (std::vector<std::int16_t>{40, 20, 30, 25}));
  // Keyed operations search the array as it stands: 40 lies where the search does not look.
  EXPECT_FALSE(table.findByKey(40));
  EXPECT_TRUE(table.findByKey(20));
  // The insert places 22 between 20 and 30, where the search ends, and leaves 40 and 25 out of
  // order: inserting does not sort the table again.
  insertLoop(table, 22);
  keys.clear();
  for (const Visit& visit : walkWithNeighbours(table)) keys.push_back(visit.current);
  EXPECT_EQ(keys, (std::vector<std::int16_t>{40, 20, 22, 30, 25}));
}

// Inserts in random order, with repeated keys and finds in between, must leave the table
// exactly as inserting one by one into a sorted set does: later inserts win.
TEST(RecordTableBulkInsert, EqualsOneByOneInserts) {
  struct Case {
    int inserts;
    int keyRange;      // keys are drawn from -keyRange to keyRange
    int findInterval;  // a find after every this many inserts; 0 for none
  };
  // A range of 800 allows only 1601 different keys, so 30000 inserts replace records many times
  // over, while a range of 20000 makes repeats rare. The intervals vary how many inserts come
  // between two finds, from 7 to none at all. Every range must fit a 16-bit key.
  const Case cases[] = {{30000, 16000, 0}, {30000, 800, 7}, {30000, 3000, 61}, {3000, 20000, 1000}};
  // The fixed seed makes a failure repeatable. The cases share one generator, so changing a case
  // also changes the keys drawn in those after it.
  std::mt19937 random(20240611);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inserts << " inserts, keys +-" << c.keyRange << ", find every "
                                    << c.findInterval);
    std::uniform_int_distribution<int> keys(-c.keyRange, c.keyRange);
    LoopTable table;
    std::map<std::int16_t, std::int32_t> model;
    for (int sequence = 1; sequence <= c.inserts; ++sequence) {
      const auto key = static_cast<std::int16_t>(keys(random));
      insertLoop(table, key, sequence);
      // The sequence number is stored as the line, so a record tells which insert it came from. If
      // a key is drawn at inserts 5 and 90, both model and table must hold 90.
      model[key] = sequence;
      if (c.findInterval != 0 && sequence % c.findInterval == 0) {
        const auto probe = static_cast<std::int16_t>(keys(random));
        const auto expected = model.find(probe);
        ASSERT_EQ(table.findByKey(probe), expected != model.end());
        if (expected != model.end()) {
          ASSERT_EQ(table.current().startLine, expected->second);
        }
      }
    }
    std::vector<std::pair<std::int16_t, std::int32_t>> walked;
    walkTable(table, [&](const LoopRecord& record) { walked.emplace_back(record.loopKey, record.startLine); });
    const std::vector<std::pair<std::int16_t, std::int32_t>> expected(model.begin(), model.end());
    // The sizes must be equal before the mismatch call, which reads as many elements from expected
    // as walked has. The message further down is built only on failure, when both iterators point
    // at real elements.
    ASSERT_EQ(walked.size(), expected.size());
    const auto difference = std::mismatch(walked.begin(), walked.end(), expected.begin());
    EXPECT_TRUE(difference.first == walked.end())
        << "record " << (difference.first - walked.begin()) << ": key " << difference.first->first << " line "
        << difference.first->second << ", expected key " << difference.second->first << " line "
        << difference.second->second;
  }
}

}  // namespace
}  // namespace tarnwell
