/*
 * Converts a Unix time to a 32-bit stamp of local time and back. packDosTime clamps the year to
 * what seven bits can hold before packing; unpackDosTime only splits the fields and does not check
 * their ranges.
 */
#include "host/dos_time.h"

namespace tarnwell {

namespace {

constexpr int firstYear = 1980;
constexpr int lastYear = 2107;

// 2024-03-05 14:30:07 gives the date 44 << 9 | 3 << 5 | 5 = 0x5865 and the time 0x73C3. The odd
// second is lost and comes back as 6.
std::int32_t pack(const DosDateTime& parts) {
  const auto date = static_cast<std::uint32_t>(((parts.year - firstYear) << 9) |
                                               (parts.month << 5) | parts.day);
  const auto time = static_cast<std::uint32_t>((parts.hour << 11) | (parts.minute << 5) |
                                               (parts.second / 2));
  return static_cast<std::int32_t>((date << 16) | time);
}

}  // namespace

std::int32_t packDosTime(std::time_t modified) {
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return pack(DosDateTime{});
  const int year = local.tm_year + 1900;
  if (year < firstYear) return pack(DosDateTime{});
  if (year > lastYear) return pack(DosDateTime{lastYear, 12, 31, 23, 59, 58});
  // A leap second (tm_sec 60) is kept inside the packed field's range.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return pack(DosDateTime{year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          second});
}

DosDateTime unpackDosTime(std::int32_t timestamp) {
  // Stamps from 2044 on are negative; shifting them unsigned keeps the sign bit out of the year.
  const auto stamp = static_cast<std::uint32_t>(timestamp);
  const std::uint32_t date = stamp >> 16;
  const std::uint32_t time = stamp & 0xFFFFu;
  return DosDateTime{
      firstYear + static_cast<int>(date >> 9),     static_cast<int>((date >> 5) & 0x0Fu),
      static_cast<int>(date & 0x1Fu),              static_cast<int>(time >> 11),
      static_cast<int>((time >> 5) & 0x3Fu),       static_cast<int>(2 * (time & 0x1Fu))};
}

}  // namespace tarnwell
