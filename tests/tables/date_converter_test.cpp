// Day numbers of calendar dates and back, checked against the standard calendar.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "tables/catalogue.h"

namespace tarnwell {
namespace {

namespace chrono = std::chrono;

// The Julian day number of 1 January 1970, the standard calendar's day 0.
constexpr std::int32_t unixEpochDay = 2440588;

template <class Table>
std::int32_t dayNumberOf(const Table& table, int year, int month, int day) {
  std::int32_t dayNumber = 0;
  table.dateToDay(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                  static_cast<std::int16_t>(year), dayNumber);
  return dayNumber;
}

// Every day from 1600 to 2400, and every 37th day back to day 0 (24 November 4714 BC) and
// on to the last year a 16-bit year holds, against the standard calendar, there and back.
TEST(DateConversion, AgreesWithTheStandardCalendar) {
  const CodeTable table;
  auto check = [&](chrono::sys_days date) {
    const chrono::year_month_day ymd(date);
    const int year = static_cast<int>(ymd.year());
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    std::int32_t dayNumber = dayNumberOf(table, year, month, day);
    std::int16_t backMonth = 0, backDay = 0, backYear = 0;
    table.dayToDate(dayNumber, backMonth, backDay, backYear);
    const bool agrees = dayNumber == date.time_since_epoch().count() + unixEpochDay &&
                        backYear == year && backMonth == month && backDay == day;
    EXPECT_TRUE(agrees) << year << "-" << month << "-" << day << " gave day " << dayNumber << ", back "
                        << backYear << "-" << backMonth << "-" << backDay;
    return agrees;
  };
  const chrono::sys_days denseFirst = chrono::year{1600} / 1 / 1;
  const chrono::sys_days denseLast = chrono::year{2400} / 12 / 31;
  for (chrono::sys_days date = denseFirst; date <= denseLast; date += chrono::days{1}) {
    if (!check(date)) return;
  }
  const chrono::sys_days sparseFirst = chrono::year{-4713} / 11 / 24;
  const chrono::sys_days sparseLast = chrono::year{32767} / 12 / 31;
  EXPECT_EQ(dayNumberOf(table, -4713, 11, 24), 0);
  for (chrono::sys_days date = sparseFirst; date <= sparseLast; date += chrono::days{37}) {
    if (!check(date)) return;
  }
}

TEST(DateConversion, LeapDaysAndYearEnds) {
  struct Case {
    int year;
    std::int32_t februaryToMarch;  // days from 28 February to 1 March
  };
  const Case cases[] = {{2000, 2}, {1600, 2}, {2024, 2}, {1900, 1}, {2100, 1}, {2023, 1}, {1999, 1}};
  const LoopTable table;
  for (const Case& c : cases) {
    EXPECT_EQ(dayNumberOf(table, c.year, 3, 1) - dayNumberOf(table, c.year, 2, 28), c.februaryToMarch) << c.year;
    EXPECT_EQ(dayNumberOf(table, c.year + 1, 1, 1) - dayNumberOf(table, c.year, 12, 31), 1) << c.year;
  }
}

// Day numbers far outside the calendar give some date, by wrapping 32-bit arithmetic, and
// never a fault (the sanitizer build checks the overflow).
TEST(DateConversion, ExtremeDayNumbersAreHarmless) {
  const FileTable table;
  for (std::int32_t dayNumber : {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                                 -68569, 536000000}) {
    std::int32_t given = dayNumber;
    std::int16_t month = 0, day = 0, year = 0;
    table.dayToDate(given, month, day, year);
    EXPECT_EQ(given, dayNumber);
  }
}

}  // namespace
}  // namespace tarnwell
