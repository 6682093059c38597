#include "tables/date_converter.h"

namespace tarnwell {

namespace {

// Products and sums that wrap at 32 bits as the converter's integer arithmetic does; the
// conversion back from unsigned is modular.
std::int32_t wrapMultiply(std::int32_t left, std::int32_t right) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(right));
}

std::int32_t wrapAdd(std::int32_t left, std::int32_t right) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right));
}

}  // namespace

void DateConverter::dateToDay(std::int16_t month, std::int16_t day, std::int16_t year,
                              std::int32_t& dayNumber) const {
  // January and February count as the 13th and 14th months of the year before, so that
  // the leap day falls at the end of the counting year. No term can overflow for 16-bit
  // arguments.
  const std::int32_t a = month < 3 ? -1 : 0;
  dayNumber = 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
              3 * ((year + 4900 + a) / 100) / 4 + day - 32075;
}

void DateConverter::dayToDate(std::int32_t& dayNumber, std::int16_t& month, std::int16_t& day,
                              std::int16_t& year) const {
  std::int32_t l = wrapAdd(dayNumber, 68569);
  const std::int32_t n = wrapMultiply(4, l) / 146097;
  l = wrapAdd(l, -(wrapAdd(wrapMultiply(146097, n), 3) / 4));
  const std::int32_t i = wrapMultiply(4000, wrapAdd(l, 1)) / 1461001;
  l = wrapAdd(l, wrapAdd(-(wrapMultiply(1461, i) / 4), 31));
  const std::int32_t j = wrapMultiply(80, l) / 2447;
  day = static_cast<std::int16_t>(wrapAdd(l, -(wrapMultiply(2447, j) / 80)));
  l = j / 11;
  month = static_cast<std::int16_t>(wrapAdd(j, wrapAdd(2, -wrapMultiply(12, l))));
  year = static_cast<std::int16_t>(wrapAdd(wrapMultiply(100, wrapAdd(n, -49)), wrapAdd(i, l)));
}

}  // namespace tarnwell
