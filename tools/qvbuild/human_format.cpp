/*
 * Formats byte counts and FILETIME stamps for people, for `list --human`. HumanSize divides by
 * 1024 until the value fits a unit. HumanFileTime turns 100 ns steps since 1601 into whole seconds
 * since 1970 and splits them into a day number, which CivilDate turns into a calendar date, and a
 * time of day.
 */
#include "human_format.h"

#include <cinttypes>
#include <cstdio>

namespace qv::build {
namespace {

constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;  // 100 ns steps since 1601
constexpr uint64_t kFileTimeStepsPerSecond = 10000000ull;

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
void CivilDate(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  // The count is shifted to start on 0000-03-01 so that February, with its leap day, ends the
  // year. An era is 400 years of 146097 days. As a worked case, day 0 gives 719468: era 4,
  // dayOfEra 135080, yearOfEra 369, dayOfYear 306, shiftedMonth 10, which comes out as 1970-01-01.
  days += 719468;  // from 0000-03-01
  // For negative counts, the subtraction makes the division round down rather than toward zero.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  *day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  *month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0);
}

}  // namespace

std::string HumanSize(uint64_t bytes) {
  char text[32];
  // Bytes below 1024 are shown exactly, without a decimal.
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%" PRIu64 " B", bytes);
    return text;
  }
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1536 bytes gives "1.5 KiB". The loop stops at TiB, so 2^50 bytes shows as "1024.0 TiB".
  while (value >= 1024 && unit + 1 < sizeof units / sizeof *units) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string HumanFileTime(uint64_t fileTime) {
  // This covers 0 and every stamp before 1970.
  if (fileTime < kFileTimeOf1970) return "-";
  // Fractions of a second are dropped. The epoch value plus 864000000000 steps is exactly one day,
  // and it shows as "1970-01-02T00:00:00Z".
  const uint64_t seconds = (fileTime - kFileTimeOf1970) / kFileTimeStepsPerSecond;
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilDate(static_cast<int64_t>(seconds / 86400), &year, &month, &day);
  const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
  char text[48];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02u-%02uT%02u:%02u:%02uZ", year, month, day, secondOfDay / 3600,
                secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

}  // namespace qv::build
