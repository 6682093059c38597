#pragma once

// The packed date and time stamp of the collected files: low 16 bits the time (hour,
// minute, seconds / 2), high 16 bits the date (years since 1980, month, day).

#include <cstdint>
#include <ctime>

namespace tarnwell {

// The parts of a packed time stamp.
struct DosDateTime {
  int year = 1980;  // 1980 to 2107
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // even, 0 to 58
};

// The stamp of `modified` in local time; times before 1980-01-01 00:00:00 give that
// moment, times after 2107-12-31 23:59:58 give that one.
std::int32_t packDosTime(std::time_t modified);

DosDateTime unpackDosTime(std::int32_t timestamp);

}  // namespace tarnwell
