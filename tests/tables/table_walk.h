#pragma once

// The one walk every walker of a table uses, for the tests.

namespace tarnwell {

// Whether the walk clears lookahead after first and before the last visit, so that
// previous and lookahead read as all-zero records at the ends.
enum class ClearLookahead { No, Yes };

// Visits every record of `table` once, in key order, with the record in current.
template <class Table, class Visit>
void walkTable(Table& table, Visit visit, ClearLookahead clear = ClearLookahead::No) {
  table.countRecords();
  if (table.recordCount() == 0) return;
  table.first();
  if (clear == ClearLookahead::Yes) table.clearLookahead();
  table.next();
  while (!table.atEnd()) {
    table.next();
    visit(table.current());
  }
  table.shift();
  if (clear == ClearLookahead::Yes) table.clearLookahead();
  visit(table.current());
}

}  // namespace tarnwell
