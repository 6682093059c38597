#pragma once

namespace tarnwell {

// Visits every record of a table once, in key order, by the walk every walker uses:
// countRecords, first, next, then next and visit while not atEnd, and a last shift
// and visit.
template <class Table, class Visit>
void forEachRecord(Table& table, Visit visit) {
  table.countRecords();
  if (table.recordCount() == 0) return;
  table.first();
  table.next();
  while (!table.atEnd()) {
    table.next();
    visit(table.current());
  }
  table.shift();
  visit(table.current());
}

}  // namespace tarnwell
