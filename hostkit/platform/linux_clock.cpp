// The system clock behind the door's times, pauses and waits.
#include "hostkit/platform/linux_clock.h"

#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hostkit/platform/line_signals.h"

namespace hostkit::platform {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

int64_t ReadClock(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

tm LocalAt(int64_t second) {
  const auto when = static_cast<time_t>(second);
  tm local{};
  localtime_r(&when, &local);
  return local;
}

long UtcOffsetAt(int64_t second) {
  return LocalAt(second).tm_gmtoff;
}

timespec FromNanos(int64_t nanos) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  at.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return at;
}

void TwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

LinuxClock::LinuxClock() {
  const int64_t real = ReadClock(CLOCK_REALTIME);
  const int64_t mono = ReadClock(CLOCK_MONOTONIC);
  phase_offset_ =
      ((real % kNanosPerSecond) - (mono % kNanosPerSecond) + kNanosPerSecond) % kNanosPerSecond;
}

LinuxClock::~LinuxClock() {
  if (timer_fd_ >= 0) close(timer_fd_);
}

int32_t LinuxClock::SecondsOfDay() {
  // The time of day changes only with the second (a change of the zone's offset comes on a
  // whole second too), so the conversion is made when a new second shows.
  const int64_t second = ReadClock(CLOCK_REALTIME) / kNanosPerSecond;
  if (second != cached_second_) {
    const tm local = LocalAt(second);
    seconds_of_day_ = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    cached_second_ = second;
  }
  return seconds_of_day_;
}

std::string LinuxClock::TimeOfDayText() {
  const int32_t seconds = SecondsOfDay();
  char text[8];
  TwoDigits(text, seconds / 3600);
  text[2] = ':';
  TwoDigits(text + 3, seconds / 60 % 60);
  text[5] = ':';
  TwoDigits(text + 6, seconds % 60);
  return std::string(text, sizeof text);
}

std::string LinuxClock::DateText() {
  const tm local = LocalAt(ReadClock(CLOCK_REALTIME) / kNanosPerSecond);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

int64_t LinuxClock::MonotonicNanos() {
  return ReadClock(CLOCK_MONOTONIC) + phase_offset_;
}

void LinuxClock::SleepNanos(int64_t nanos) {
  if (nanos <= 0) return;
  // An absolute deadline: a signal that interrupts the sleep does not make it longer or shorter.
  const timespec until = FromNanos(ReadClock(CLOCK_MONOTONIC) + nanos);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

int64_t LinuxClock::ArmWallTimer(int32_t wall_seconds) {
  // Counted from the second the rules were worked out in (the last SecondsOfDay), so that a
  // second that begins in between does not put the wake-up a second late.
  const int64_t fresh = ReadClock(CLOCK_REALTIME) / kNanosPerSecond;
  const int64_t now =
      cached_second_ != INT64_MIN && cached_second_ <= fresh ? cached_second_ : fresh;
  int64_t target = now + wall_seconds;
  // Daylight saving moves the time of day without setting the clock: the wait ends at the
  // second the zone's offset changes, found by halving (at most 9 looks for 300 seconds).
  const long offset = UtcOffsetAt(now);
  if (UtcOffsetAt(target) != offset) {
    int64_t same = now;
    while (target - same > 1) {
      const int64_t mid = same + (target - same) / 2;
      (UtcOffsetAt(mid) == offset ? same : target) = mid;
    }
  }
  if (timer_fd_ < 0) timer_fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_fd_ >= 0 && target != armed_second_) {
    armed_second_ = target;
    itimerspec deadline{};
    deadline.it_value.tv_sec = static_cast<time_t>(target);
    // Setting the timer again also clears what it reported before (expiry or a clock change).
    if (timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline,
                        nullptr) != 0) {
      close(timer_fd_);
      timer_fd_ = -1;
      armed_second_ = -1;
    }
  }
  return target * kNanosPerSecond;
}

void LinuxClock::Wait(const WaitSet& set) {
  pollfd polls[5];
  nfds_t count = 0;
  for (int fd : set.input_fds)
    if (fd >= 0) polls[count++] = {fd, POLLIN, 0};
  if (set.room_fd >= 0) polls[count++] = {set.room_fd, POLLOUT, 0};
  const int wake = SignalWakeFd();
  const nfds_t wake_at = count;
  if (wake >= 0) polls[count++] = {wake, POLLIN, 0};

  int64_t until = set.until_nanos >= 0 ? set.until_nanos - phase_offset_ : -1;
  if (set.wall_seconds > 0) {
    const int64_t wall_end = ArmWallTimer(set.wall_seconds);
    if (timer_fd_ >= 0) {
      polls[count++] = {timer_fd_, POLLIN, 0};
    } else {
      // No timer: the same moment on the monotonic clock (a clock change then shows late).
      const int64_t mono_end = ReadClock(CLOCK_MONOTONIC) + (wall_end - ReadClock(CLOCK_REALTIME));
      if (until < 0 || mono_end < until) until = mono_end;
    }
  }
  if (count == 0 && until < 0) return;

  timespec timeout{};
  if (until >= 0) {
    const int64_t left = until - ReadClock(CLOCK_MONOTONIC);
    if (left <= 0) return;
    timeout = FromNanos(left);
  }
  const nfds_t timer_at = count - 1;
  const bool timed = set.wall_seconds > 0 && timer_fd_ >= 0;
  const int ready = ppoll(polls, count, until >= 0 ? &timeout : nullptr, nullptr);
  if (ready > 0 && wake >= 0 && polls[wake_at].revents != 0) ClearSignalWake();
  // Fired, or the clock was set: the next wait sets the timer again, which also clears it.
  if (ready > 0 && timed && polls[timer_at].revents != 0) armed_second_ = -1;
}

}  // namespace hostkit::platform
