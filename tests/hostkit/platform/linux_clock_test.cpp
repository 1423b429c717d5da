// The real clock's wait: a time-of-day end that comes early when the zone's offset changes,
// and the board's signals, which end a long sleep whether they come during it or just before.
#include "hostkit/platform/linux_clock.h"

#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "hostkit/platform/line_signals.h"

namespace {

using hostkit::platform::LinuxClock;
using hostkit::platform::WaitSet;
using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point since) {
  return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

// A zone whose summer time (an hour ahead) begins three seconds from now: a wait for the time
// of day a minute on ends at the change, where the time of day jumps by an hour.
TEST(LinuxClock, AWaitOnTheTimeOfDayEndsWhereTheZonesOffsetChanges) {
  const time_t now = time(nullptr) + 3;
  tm utc{};
  gmtime_r(&now, &utc);
  if (utc.tm_hour == 23 && utc.tm_min >= 58) GTEST_SKIP() << "too near midnight";
  // Jn counts the days of the year from 1, never counting 29 February.
  const int year = utc.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int julian = utc.tm_yday + (leap && utc.tm_yday >= 59 ? 0 : 1);
  char zone[96];
  std::snprintf(zone, sizeof zone, "XST0XDT,J%d/%02d:%02d:%02d,J%d/23:59:59", julian, utc.tm_hour,
                utc.tm_min, utc.tm_sec, julian);
  const char* saved = getenv("TZ");
  const std::string saved_zone = saved != nullptr ? saved : "";
  setenv("TZ", zone, 1);
  tzset();

  LinuxClock clock;
  const int32_t before = clock.SecondsOfDay();
  WaitSet set;
  set.wall_seconds = 60;
  const auto started = SteadyClock::now();
  clock.Wait(set);
  const double waited = SecondsSince(started);
  const int32_t after = clock.SecondsOfDay();

  if (saved != nullptr)
    setenv("TZ", saved_zone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_GT(waited, 1.0);
  EXPECT_LT(waited, 10.0);
  const int32_t moved = (after - before + 86400) % 86400;
  EXPECT_GE(moved, 3600 + 2);
  EXPECT_LE(moved, 3600 + 4);
}

// SIGTERM during a sleep of a minute ends it; one that came just before the sleep (between the
// door's look at the flags and the wait) ends it at once too.
TEST(LinuxClock, TheBoardsSignalEndsALongSleepWhenItComes) {
  hostkit::platform::InstallLineSignals();
  LinuxClock clock;
  WaitSet set;
  set.wall_seconds = 60;

  std::thread board([] {
    usleep(200'000);
    kill(getpid(), SIGTERM);
  });
  auto started = SteadyClock::now();
  clock.Wait(set);
  board.join();
  EXPECT_TRUE(hostkit::platform::TerminationRequested());
  EXPECT_LT(SecondsSince(started), 5.0);

  hostkit::platform::InstallLineSignals();
  kill(getpid(), SIGTERM);
  ASSERT_TRUE(hostkit::platform::TerminationRequested());
  started = SteadyClock::now();
  clock.Wait(set);
  EXPECT_LT(SecondsSince(started), 5.0);
  signal(SIGTERM, SIG_DFL);
}

}  // namespace
