// The built program while the time of day jumps: a zone whose daylight saving begins, or ends, a
// few seconds after the call starts. The call goes on with its hour as it was, neither told its
// time is up nor that no key came for five minutes, and the bar counts the minutes gone by.
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/door_process.h"

namespace {

using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

constexpr int kChangeAfterSeconds = 3;

// A POSIX zone rule "Jn/hh:mm:ss" for the UTC moment given, shifted into local time by
// offset seconds; Jn counts the days of the year from 1 and never counts 29 February.
std::string RuleAt(time_t utc, long offset) {
  const time_t local = utc + offset;
  tm at{};
  gmtime_r(&local, &at);
  const int year = at.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int julian = at.tm_yday + (leap && at.tm_yday >= 59 ? 0 : 1);
  char rule[32];
  std::snprintf(rule, sizeof rule, "J%d/%02d:%02d:%02d", julian, at.tm_hour, at.tm_min, at.tm_sec);
  return rule;
}

enum class Change { kSummerTimeBegins, kSummerTimeEnds };

// The zone: standard time is UTC, summer time an hour ahead. Empty when the change would fall
// too near the start or the end of a day or a year for one rule to say it.
std::string ZoneChangingSoon(Change change) {
  const time_t at = time(nullptr) + kChangeAfterSeconds;
  tm utc{};
  gmtime_r(&at, &utc);
  if (utc.tm_hour == 0 || utc.tm_hour >= 22 || utc.tm_yday < 2 || utc.tm_yday > 360) return {};
  // A rule's time is the local time in force before the change: standard time for the start,
  // summer time for the end.
  if (change == Change::kSummerTimeBegins) return "XST0XDT-1," + RuleAt(at, 0) + ",J365/23:00:00";
  return "XST0XDT-1,J1/00:00:00," + RuleAt(at, 3600);
}

class ClockChange : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    zone_ = ZoneChangingSoon(GetParam());
    if (zone_.empty()) GTEST_SKIP() << "too near the end of a day or a year";
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_));
    sysop_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(sysop_.get());
  }
  void TearDown() override {
    for (int fd : {master_, slave_})
      if (fd >= 0) close(fd);
  }

  std::string zone_;
  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> sysop_;
  Session session_;
  DoorProcess door_;
};

TEST_P(ClockChange, TheCallGoesOnThroughTheChange) {
  DoorLaunch launch;
  launch.args = {"TWINCLUE.CFG", "LOCAL"};
  launch.environment = {{"TZ", zone_}};
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
  launch.controlling_tty = slave_;
  door_.Start(launch, folder_.path());
  const Screen& screen = sysop_->screen();
  ASSERT_TRUE(session_.WaitFor(*sysop_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << screen.Text();

  // The door asleep at its question through the change and a few seconds after it.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(kChangeAfterSeconds + 3);
  while (std::chrono::steady_clock::now() < until) session_.Pump(100);
  EXPECT_FALSE(door_.Reap()) << screen.Text();
  EXPECT_FALSE(Shows(screen, "Your time is up")) << screen.Text() << "\nzone " << zone_;
  EXPECT_FALSE(Shows(screen, "No key for five minutes")) << screen.Text() << "\nzone " << zone_;
  EXPECT_TRUE(screen.Row(25).ends_with(" 59")) << screen.Row(25);

  // And it still plays.
  ASSERT_TRUE(session_.TypeUntil(*sysop_, "\r", testing_support::AtGuess)) << screen.Text();
  EXPECT_NE(screen.FindRow("(59 mins. left)"), 0) << screen.Text();
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockChange,
                         ::testing::Values(Change::kSummerTimeBegins, Change::kSummerTimeEnds),
                         [](const ::testing::TestParamInfo<Change>& change) {
                           return change.param == Change::kSummerTimeBegins ? "SummerTimeBegins"
                                                                            : "SummerTimeEnds";
                         });

}  // namespace
