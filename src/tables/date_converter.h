#pragma once

#include <cstdint>

namespace tarnwell {

// Turns dates of the proleptic Gregorian calendar into Julian day numbers and back, by the
// integer formulas of Fliegel and Van Flandern. Every table owns one. The arithmetic is
// that of signed 32-bit integers whose products wrap and whose division truncates toward
// zero, so a day number far outside the calendar gives the same (meaningless) date on
// every platform instead of undefined behaviour.
class DateConverter {
 public:
  // The day number of month/day/year; 1 January 2000 is day 2451545.
  void dateToDay(std::int16_t month, std::int16_t day, std::int16_t year,
                 std::int32_t& dayNumber) const;
  // The month, day and year of a day number, each cut to 16 bits. The day number is taken
  // by reference, as the table interface has it; it is not changed.
  void dayToDate(std::int32_t& dayNumber, std::int16_t& month, std::int16_t& day,
                 std::int16_t& year) const;
};

}  // namespace tarnwell
