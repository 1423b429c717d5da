// The calendar and clock arithmetic on any numbers and texts: 6 bytes give a month, a day and a
// year, 4 a day number, 4 and 4 two second counts, and the rest a clock text. A day number and
// the date it stands for go back and forth unchanged (a date the check calls real, and a day
// number from 1 January 1900 to 31 December 5000); the date check agrees with the calendar
// worked out here; a second count and its HH:MM:SS text go back and forth; elapsed time wraps
// once at midnight; no clock text, however ill-formed, breaks the reader.
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/util/calendar.h"

namespace {

using fuzz_support::Check;
namespace util = hostkit::util;

constexpr int32_t kDay1900 = 365;  // 1899 is no leap year
constexpr int32_t kSecondsPerDay = 86400;

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(sizeof value, size);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// The days of a month, by the Gregorian rule stated afresh.
int DaysIn(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool RealDate(int month, int day, int year) {
  if (year <= 99 && year >= 0) year += 1900;
  return year >= 1900 && year <= 5000 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysIn(month, year);
}

void CheckDates(int16_t month, int16_t day, int16_t year, int32_t day_number) {
  int16_t status = 7;
  const int16_t checked = util::CheckDate(month, day, year, status);
  Check(checked == status, "the check's result and its status agree");
  Check((checked == 0) == RealDate(month, day, year), "the check knows the calendar");
  if (checked == 0) {
    const int32_t n = util::DayNumber(month, day, year);
    int16_t m = 0, d = 0, y = 0;
    util::DateFromDayNumber(n, m, d, y);
    const int16_t full_year = year <= 99 ? static_cast<int16_t>(year + 1900) : year;
    Check(m == month && d == day && y == full_year, "a real date comes back from its number");
  }
  // Day numbers of the years the check accepts, and the one before the first.
  const int32_t last = util::DayNumber(12, 31, 5000);
  const int32_t n = kDay1900 + static_cast<int32_t>(static_cast<uint32_t>(day_number) %
                                                    static_cast<uint32_t>(last - kDay1900 + 1));
  int16_t m = 0, d = 0, y = 0;
  util::DateFromDayNumber(n, m, d, y);
  Check(util::CheckDate(m, d, y) == 0, "a day number gives a real date");
  Check(util::DayNumber(m, d, y) == n, "a day number comes back from its date");
  util::DateFromDayNumber(-1 - (day_number & 0x7fff), m, d, y);
  Check(m == 12 && d == 31 && y == 1898, "a negative day number is 31 December 1898");
  // Any numbers at all give some day number without failing.
  (void)util::DayNumber(month, day, year);
}

void CheckClock(int32_t first, int32_t second, std::string_view text) {
  const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(first) % 360000u);
  const std::string shown = util::SecondsToClockText(s);
  Check(shown.size() == 8 && shown[2] == ':' && shown[5] == ':', "HH:MM:SS", shown);
  Check(util::ClockTextToSeconds(shown) == s, "seconds come back from their clock text", shown);
  const int32_t a = s % kSecondsPerDay;
  const int32_t b = static_cast<int32_t>(static_cast<uint32_t>(second) % kSecondsPerDay);
  const std::string elapsed =
      util::ElapsedClockText(util::SecondsToClockText(a), util::SecondsToClockText(b));
  Check(elapsed == util::SecondsToClockText(b >= a ? b - a : b - a + kSecondsPerDay),
        "elapsed time wraps once at midnight", elapsed);
  (void)util::ClockTextToSeconds(text);
  (void)util::ElapsedClockText(text, shown);
  (void)util::ElapsedClockText(shown, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto month = Take<int16_t>(data, size);
  const auto day = Take<int16_t>(data, size);
  const auto year = Take<int16_t>(data, size);
  const auto day_number = Take<int32_t>(data, size);
  const auto first = Take<int32_t>(data, size);
  const auto second = Take<int32_t>(data, size);
  CheckDates(month, day, year, day_number);
  CheckClock(first, second, fuzz_support::AsText(data, size));
  return 0;
}
