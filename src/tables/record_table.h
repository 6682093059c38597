#pragma once

// The record table: a named, sorted set of fixed-size records (labels, routines, reserved
// words, parameters, file masks, collected files...). Callers never touch stored records:
// they fill `current` and insert, or fill its key fields and find, and walk the table with
// first / next / atEnd / shift, reading `current` (and `previous` / `lookahead`).
//
// Every walker uses one order, which visits each record once, in key order:
//   countRecords(); if recordCount() == 0 stop;
//   first(); [clearLookahead();] next();
//   while (!atEnd()) { next(); visit current(); }
//   shift(); [clearLookahead();] visit current();
// With the two clearLookahead calls, `previous` holds the record visited before (all zero
// at the first visit) and `lookahead` the one visited next (all zero at the last visit);
// the file pass relies on this to find the first and last file of each directory.
//
// The records lie by value in one array; lookups are binary searches. Inserts out of key
// order into a large table wait in a pending list, sorted and merged in once before the
// table is next used, so filling the file table with a million files is not quadratic;
// the result is always that of inserting one by one. Counts and cursors are 32-bit; a
// table that cannot grow ends the program with run-time error 214.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tables/date_converter.h"
#include "tables/program_exit.h"

namespace tarnwell {

template <class Record>
class RecordTable {
  static_assert(std::is_trivially_copyable_v<Record>, "records are copied as byte images");

 public:
  explicit RecordTable(std::string_view name);

  std::string_view name() const { return {name_.data(), nameLength_}; }

  // The buffers. current, previous and lookahead trade roles on shift; transfer receives
  // every record that enters or leaves the table.
  Record& current() { return buffers_[currentSlot_]; }
  const Record& current() const { return buffers_[currentSlot_]; }
  Record& previous() { return buffers_[previousSlot_]; }
  const Record& previous() const { return buffers_[previousSlot_]; }
  Record& lookahead() { return buffers_[lookaheadSlot_]; }
  const Record& lookahead() const { return buffers_[lookaheadSlot_]; }
  Record& transfer() { return transfer_; }
  const Record& transfer() const { return transfer_; }

  // The walk. The cursor is an index: a record inserted or removed below it during a walk
  // moves the later records by one.
  void clearLookahead() { zeroFill(lookahead()); }
  // New previous = old current, new current = old lookahead, new lookahead = old previous.
  void shift();
  // Shifts, advances the cursor and reads the record at position() into lookahead. Ends
  // the program with exit code 8 when it reaches the end a second time since first, and
  // with run-time error 213 when there is no record at position().
  void next();
  void first() { endReached_ = false; cursor_ = 0; }
  bool atEnd() const { return cursor_ >= size(); }
  // Index of the record the last next read.
  std::int32_t position() const { return cursor_ - 1; }
  void countRecords() { recordCount_ = size(); }
  // The number of records at the last countRecords.
  std::int32_t recordCount() const { return recordCount_; }
  // The number of records now.
  std::int32_t size() const;

  // Keyed access: the key is taken from current, whose marker becomes -1. find leaves the
  // stored record in current when it succeeds, the probe otherwise. insertRecord stores
  // current, replacing every field of a stored record of the same key. remove leaves
  // current as it was.
  bool find();
  void insertRecord();
  bool remove();
  // Stores current as insertRecord does, always through the pending list, which the
  // next use of the table sorts once: for filling a table with many records at once.
  void insertRecordLater();
  // Makes room for `count` more inserts through the pending list, so that filling a table
  // with them allocates once rather than at every doubling.
  void reserveLater(std::size_t count) { reserveFor(pending_, count); }
  // The inserts waiting in the pending list.
  std::size_t pendingCount() const { return pending_.size(); }

  // Removes every record; the cursor and recordCount stay as they were.
  void clear();
  // Replaces the record at position() by current, where it stands (run-time error 213 when
  // there is none); appendRecord adds transfer at the end. Neither searches nor sorts.
  void update();
  void appendRecord();

  // Counts every change of the stored records, so that a reader may keep what it
  // found for as long as the count stays the same.
  std::uint64_t version() const { return version_; }

  // Table files: the records byte for byte in the table's order, no header. Saving walks
  // the table (current ends as the last record); loading appends the file's records as
  // they stand, without sorting. A file that cannot be opened, read or written throws
  // std::runtime_error.
  void saveToFile(const std::string& path);
  void loadFromFile(const std::string& path);

  // Day numbers of the proleptic Gregorian calendar and back (see DateConverter).
  void dateToDay(std::int16_t month, std::int16_t day, std::int16_t year, std::int32_t& dayNumber) const {
    dateConverter_.dateToDay(month, day, year, dayNumber);
  }
  void dayToDate(std::int32_t& dayNumber, std::int16_t& month, std::int16_t& day, std::int16_t& year) const {
    dateConverter_.dayToDate(dayNumber, month, day, year);
  }

 private:
  // Below this many records an out-of-order insert goes straight into place; above it, it
  // waits in the pending list so that a large table filled in random order is sorted once.
  static constexpr std::size_t directInsertLimit = 1024;
  // Up to this many pending records are settled by single inserts rather than a merge.
  static constexpr std::size_t singleSettleLimit = 8;

  struct SearchResult {
    bool found;
    std::size_t index;  // the equal record, or where the key would be inserted
  };

  static void zeroFill(Record& record) { std::memset(static_cast<void*>(&record), 0, sizeof(Record)); }
  static void copyRecord(Record& target, const Record& source) {
    std::memcpy(static_cast<void*>(&target), &source, sizeof(Record));
  }
  // Run-time error 214: the table cannot grow.
  [[noreturn]] static void failTableFull() {
    throw ProgramExit(ExitCode::OutOfMemory, runtimeErrorReport(ExitCode::OutOfMemory));
  }
  // Run-time error 213: a record was read at an index outside the table.
  [[noreturn]] static void failRecordIndex() {
    throw ProgramExit(ExitCode::RecordIndexFault, runtimeErrorReport(ExitCode::RecordIndexFault));
  }
  static bool keyLess(const Record& left, const Record& right) {
    return Record::compareKeys(left, right) < 0;
  }

  SearchResult search(const Record& probe) const;
  void storeSorted(const Record& record) const;
  void settle() const;
  void mergePending() const;
  void reserveFor(std::vector<Record>& target, std::size_t count) const;
  const Record& recordAt(std::int32_t index) const;

  std::array<char, 39> name_{};  // the name given at creation, at most 38 characters
  std::size_t nameLength_ = 0;   // characters of name_ in use
  [[no_unique_address]] DateConverter dateConverter_;  // serves dateToDay and dayToDate
  std::uint64_t version_ = 0;    // changes of the stored records so far
  bool endReached_ = false;      // next has reached the record count since the last first
  std::int32_t recordCount_ = 0; // the number of records at the last countRecords
  std::int32_t cursor_ = 0;      // next steps since first; record cursor_ - 1 was read last
  // The stored records in ascending key order, one per key. Only appendRecord,
  // loadFromFile and update can break the order; `sorted_` then goes false and keyed
  // operations work on the array exactly as it stands.
  mutable std::vector<Record> records_;
  // Inserts not yet placed, in the order they were made; settled before any other use.
  mutable std::vector<Record> pending_;
  mutable bool sorted_ = true;
  std::array<Record, 3> buffers_;  // current, previous and lookahead, by the slots below
  Record transfer_;                // every record in or out passes through it
  std::uint8_t currentSlot_ = 0;
  std::uint8_t previousSlot_ = 1;
  std::uint8_t lookaheadSlot_ = 2;
};

template <class Record>
RecordTable<Record>::RecordTable(std::string_view name) {
  nameLength_ = std::min(name.size(), name_.size() - 1);
  std::copy_n(name.data(), nameLength_, name_.data());
  for (Record& buffer : buffers_) zeroFill(buffer);
  zeroFill(transfer_);
}

template <class Record>
void RecordTable<Record>::shift() {
  const std::uint8_t oldPrevious = previousSlot_;
  previousSlot_ = currentSlot_;
  currentSlot_ = lookaheadSlot_;
  lookaheadSlot_ = oldPrevious;
}

template <class Record>
void RecordTable<Record>::next() {
  shift();
  ++cursor_;
  // Reaching the end a second time without a first means records were added behind a
  // walk that already ended: the walk can no longer be trusted.
  if (cursor_ == size()) {
    if (endReached_) throw ProgramExit(ExitCode::TableWalkPastEnd);
    endReached_ = true;
  }
  copyRecord(transfer_, recordAt(cursor_ - 1));
  copyRecord(lookahead(), transfer_);
}

template <class Record>
std::int32_t RecordTable<Record>::size() const {
  settle();
  return static_cast<std::int32_t>(records_.size());
}

template <class Record>
bool RecordTable<Record>::find() {
  copyRecord(transfer_, current());
  current().marker = -1;
  settle();
  const SearchResult result = search(current());
  if (result.found) copyRecord(current(), records_[result.index]);
  return result.found;
}

template <class Record>
void RecordTable<Record>::insertRecord() {
  ++version_;
  current().marker = -1;
  copyRecord(transfer_, current());
  // Records arriving in key order, and any insert into a small table, go straight into
  // place; the rest wait until the table is next used.
  if (sorted_ && pending_.empty() && (records_.empty() || keyLess(records_.back(), transfer_))) {
    reserveFor(records_, 1);
    records_.push_back(transfer_);
  } else if (!sorted_ || (pending_.empty() && records_.size() < directInsertLimit)) {
    storeSorted(transfer_);
  } else {
    reserveFor(pending_, 1);
    pending_.push_back(transfer_);
  }
}

template <class Record>
void RecordTable<Record>::insertRecordLater() {
  if (!sorted_) return insertRecord();
  ++version_;
  current().marker = -1;
  copyRecord(transfer_, current());
  reserveFor(pending_, 1);
  pending_.push_back(transfer_);
}

template <class Record>
bool RecordTable<Record>::remove() {
  ++version_;
  current().marker = -1;
  copyRecord(transfer_, current());
  settle();
  const SearchResult result = search(current());
  if (result.found) records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(result.index));
  return result.found;
}

template <class Record>
void RecordTable<Record>::clear() {
  ++version_;
  records_.clear();
  pending_.clear();
  sorted_ = true;
}

template <class Record>
void RecordTable<Record>::update() {
  ++version_;
  copyRecord(transfer_, current());
  recordAt(cursor_ - 1);  // an index outside the table is fatal before anything changes
  const std::size_t index = static_cast<std::size_t>(cursor_ - 1);
  // The record is replaced where it stands; the order holds only if its key still lies
  // strictly between its neighbours'.
  if (sorted_) {
    sorted_ = (index == 0 || keyLess(records_[index - 1], transfer_)) &&
              (index + 1 == records_.size() || keyLess(transfer_, records_[index + 1]));
  }
  copyRecord(records_[index], transfer_);
}

template <class Record>
void RecordTable<Record>::appendRecord() {
  ++version_;
  settle();
  if (sorted_ && !records_.empty() && !keyLess(records_.back(), transfer_)) sorted_ = false;
  reserveFor(records_, 1);
  records_.push_back(transfer_);
}

template <class Record>
void RecordTable<Record>::saveToFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot create table file " + path);
  first();
  while (!atEnd()) {
    copyRecord(transfer_, records_[static_cast<std::size_t>(cursor_)]);
    ++cursor_;
    copyRecord(current(), transfer_);
    if (std::fwrite(&current(), sizeof(Record), 1, file.get()) != 1) {
      throw std::runtime_error("cannot write table file " + path);
    }
  }
  if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write table file " + path);
}

template <class Record>
void RecordTable<Record>::loadFromFile(const std::string& path) {
  ++version_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot open table file " + path);
  // The whole file is read before any record is added, so a read error leaves the table
  // as it was. A trailing part-record is not a record and is passed over.
  std::vector<Record> loaded;
  Record record;
  try {
    while (std::fread(&record, sizeof(Record), 1, file.get()) == 1) loaded.push_back(record);
  } catch (const std::bad_alloc&) {
    failTableFull();
  }
  if (std::ferror(file.get())) throw std::runtime_error("cannot read table file " + path);
  settle();
  // Loaded reference fields mean nothing, so the records are not compared: a table that
  // ends up with more than one record is taken as unordered.
  if (records_.size() + loaded.size() > 1 && !loaded.empty()) sorted_ = false;
  reserveFor(records_, loaded.size());
  for (const Record& each : loaded) {
    copyRecord(current(), each);
    copyRecord(transfer_, current());
    records_.push_back(transfer_);
  }
}

// The table's binary search: on success the index of the equal record, otherwise the
// index at which the key would be inserted. On records out of order (after appendRecord,
// loadFromFile or update) it gives the answer these same steps give, whatever that is.
template <class Record>
typename RecordTable<Record>::SearchResult RecordTable<Record>::search(const Record& probe) const {
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(records_.size()) - 1;
  bool found = false;
  while (low <= high) {
    const std::ptrdiff_t middle = (low + high) / 2;
    const int order = Record::compareKeys(records_[static_cast<std::size_t>(middle)], probe);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        low = middle;
      }
    }
  }
  return {found, static_cast<std::size_t>(low)};
}

// Stores one record in place: over the record of an equal key (all fields), or as a new
// record where the search puts it.
template <class Record>
void RecordTable<Record>::storeSorted(const Record& record) const {
  const SearchResult result = search(record);
  if (result.found) {
    copyRecord(records_[result.index], record);
    return;
  }
  reserveFor(records_, 1);
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(result.index), record);
}

// Places the pending inserts so that the table is what inserting them one by one would
// have made.
template <class Record>
void RecordTable<Record>::settle() const {
  if (pending_.empty()) return;
  if (pending_.size() <= singleSettleLimit) {
    for (const Record& record : pending_) storeSorted(record);
  } else {
    mergePending();
  }
  pending_.clear();
}

// Sorts the pending inserts (a later insert wins over an earlier one of the same key) and
// merges them into the records from the back, in place; a pending record replaces a stored
// one of the same key.
template <class Record>
void RecordTable<Record>::mergePending() const {
  // The stable sort keeps inserts of one key in the order they were made (it falls back to
  // a slower in-place sort rather than fail when memory is short).
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Record& left, const Record& right) { return keyLess(left, right); });
  std::size_t kept = 0;
  for (std::size_t index = 0; index < pending_.size(); ++index) {
    if (kept > 0 && !keyLess(pending_[kept - 1], pending_[index])) --kept;
    if (kept != index) copyRecord(pending_[kept], pending_[index]);
    ++kept;
  }
  pending_.resize(kept);
  std::size_t stored = records_.size();
  reserveFor(records_, kept);
  records_.resize(stored + kept);
  // Each step writes one record at `write` and consumes a pending record, a stored one or
  // both (equal keys); `write` stays at stored + kept + replaced, above every stored record
  // still unread.
  std::size_t write = stored + kept;
  std::size_t replaced = 0;
  while (kept > 0) {
    const Record& incoming = pending_[kept - 1];
    const int order = stored == 0 ? -1 : Record::compareKeys(records_[stored - 1], incoming);
    if (order > 0) {
      copyRecord(records_[--write], records_[--stored]);
      continue;
    }
    if (order == 0) {
      --stored;
      ++replaced;
    }
    copyRecord(records_[--write], incoming);
    --kept;
  }
  // Each replacement left one unused slot between the untouched front and the merged part.
  const auto gap = records_.begin() + static_cast<std::ptrdiff_t>(stored);
  records_.erase(gap, gap + static_cast<std::ptrdiff_t>(replaced));
}

// Makes room for `count` more records in `target` (the records or the pending list), or
// ends the program with run-time error 214. Counts and cursors are 32-bit, so a table holds
// at most 2^31 - 1 records.
template <class Record>
void RecordTable<Record>::reserveFor(std::vector<Record>& target, std::size_t count) const {
  constexpr std::size_t largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  if (records_.size() + pending_.size() + count > largest) failTableFull();
  if (target.capacity() - target.size() >= count) return;
  try {
    target.reserve(std::max(target.size() + count, 2 * target.capacity()));
  } catch (const std::bad_alloc&) {
    failTableFull();
  }
}

template <class Record>
const Record& RecordTable<Record>::recordAt(std::int32_t index) const {
  settle();
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) failRecordIndex();
  return records_[static_cast<std::size_t>(index)];
}

}  // namespace tarnwell
