// Day numbers, the date check and clock-text arithmetic against known dates and times.
#include "hostkit/util/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace hostkit::util;

struct Date {
  int16_t month;
  int16_t day;
  int16_t year;
};

TEST(Calendar, LeapYearsFollowTheGregorianRule) {
  const struct {
    int16_t year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true}, {1996, true}, {1995, false},
               {2100, false}, {2400, true}, {1904, true}, {1899, false}};
  for (const auto& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(Calendar, DayNumbersOfKnownDates) {
  const struct {
    Date date;
    int32_t number;
  } cases[] = {
      {{1, 1, 1899}, 0},      {{12, 31, 1899}, 364},   {{1, 1, 1900}, 365},
      {{3, 1, 1900}, 424},    {{1, 1, 2000}, 36889},   {{2, 29, 2000}, 36948},
      {{3, 1, 2000}, 36949},  {{12, 21, 1994}, 35052}, {{12, 31, 5000}, 1132981},
      {{12, 31, 1904}, 2190}, {{1, 1, 95}, 35063},     {{1, 1, 1995}, 35063},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.date.month, c.date.day, c.date.year), c.number)
        << c.date.month << "/" << c.date.day << "/" << c.date.year;
  }
}

TEST(Calendar, DatesOfKnownDayNumbers) {
  const struct {
    int32_t number;
    Date date;
  } cases[] = {
      {365, {1, 1, 1900}},
      {364, {12, 31, 1899}},
      {36948, {2, 29, 2000}},
      {-5, {12, 31, 1898}},
      {-1, {12, 31, 1898}},
      {0, {1, 1, 1899}},
      // 31 December of a leap year is day 365 of it: the whole-year step overshoots there.
      {2190, {12, 31, 1904}},
      {37254, {12, 31, 2000}},
      {37255, {1, 1, 2001}},
      {1132981, {12, 31, 5000}},
  };
  for (const auto& c : cases) {
    Date got{};
    DateFromDayNumber(c.number, got.month, got.day, got.year);
    EXPECT_EQ(got.month, c.date.month) << c.number;
    EXPECT_EQ(got.day, c.date.day) << c.number;
    EXPECT_EQ(got.year, c.date.year) << c.number;
  }
}

// Walks the calendar day by day with its own month lengths: every date must get the next day
// number, and that number must give the date back.
TEST(Calendar, DayNumbersCountEveryDayAndConvertBack) {
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t expected = 0;
  for (int year = 1899; year <= 2401; ++year) {
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    for (int month = 1; month <= 12; ++month) {
      const int length = lengths[month - 1] + (leap && month == 2 ? 1 : 0);
      for (int day = 1; day <= length; ++day, ++expected) {
        const Date date{static_cast<int16_t>(month), static_cast<int16_t>(day),
                        static_cast<int16_t>(year)};
        ASSERT_EQ(DayNumber(date.month, date.day, date.year), expected)
            << month << "/" << day << "/" << year;
        Date back{};
        DateFromDayNumber(expected, back.month, back.day, back.year);
        ASSERT_TRUE(back.month == date.month && back.day == date.day && back.year == date.year)
            << expected << " gave " << back.month << "/" << back.day << "/" << back.year;
      }
    }
  }
}

TEST(Calendar, CheckDateAcceptsOnlyRealDatesInRange) {
  const struct {
    Date date;
    int16_t status;
  } cases[] = {
      {{2, 29, 1900}, -1}, {{2, 29, 2000}, 0},  {{2, 29, 1996}, 0},   {{2, 28, 1995}, 0},
      {{2, 30, 1996}, -1}, {{4, 31, 1995}, -1}, {{12, 32, 1995}, -1}, {{4, 30, 1995}, 0},
      {{13, 1, 1995}, -1}, {{0, 1, 1995}, -1},  {{1, 0, 1995}, -1},   {{1, 1, 99}, 0},
      {{1, 1, 0}, 0},      {{1, 1, 1899}, -1},  {{1, 1, 5001}, -1},   {{6, 15, 150}, -1},
      {{12, 31, 5000}, 0}, {{1, 1, 1900}, 0},   {{-1, 1, 1995}, -1},  {{1, -3, 1995}, -1},
      {{2, 29, 95}, -1},   {{2, 29, 96}, 0},
  };
  for (const auto& c : cases) {
    int16_t status = 7;
    EXPECT_EQ(CheckDate(c.date.month, c.date.day, c.date.year, status), c.status)
        << c.date.month << "/" << c.date.day << "/" << c.date.year;
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(CheckDate(c.date.month, c.date.day, c.date.year), c.status);
  }
}

TEST(Clock, ClockTextsAndSeconds) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {{"23:59:59", 86399}, {"00:00:00", 0},      {"12:30:00", 45000},
               {"01:02:05", 3725},  {"99:59:59", 359999}, {"10:00:01", 36001}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClockTextToSeconds(c.text), c.seconds) << c.text;
    EXPECT_EQ(SecondsToClockText(c.seconds), c.text) << c.seconds;
  }
}

TEST(Clock, EverySecondOfTheDayRoundTrips) {
  for (int32_t s = 0; s < 86400; ++s) {
    const std::string text = SecondsToClockText(s);
    ASSERT_EQ(ClockTextToSeconds(text), s) << text;
  }
}

TEST(Clock, SeparatorsAreNotLookedAtAndShortTextsAreSafe) {
  EXPECT_EQ(ClockTextToSeconds("12.30.15"), 45015);
  EXPECT_EQ(ClockTextToSeconds("12:30"), 45000);
  EXPECT_EQ(ClockTextToSeconds(""), 0);
}

TEST(Clock, ElapsedTimeWrapsOnceAtMidnight) {
  const struct {
    const char* start;
    const char* end;
    const char* elapsed;
  } cases[] = {
      {"23:59:00", "00:01:30", "00:02:30"}, {"10:00:00", "10:00:00", "00:00:00"},
      {"10:00:00", "11:30:15", "01:30:15"}, {"23:59:59", "00:00:00", "00:00:01"},
      {"00:00:01", "00:00:00", "23:59:59"}, {"00:00:00", "23:59:59", "23:59:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElapsedClockText(c.start, c.end), c.elapsed) << c.start << " to " << c.end;
  }
}

}  // namespace
