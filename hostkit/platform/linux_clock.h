// The system clock: local time of day and date, the monotonic clock, sleeping, and the one wait
// of the door.
#pragma once

#include <cstdint>

#include "hostkit/platform/clock.h"

namespace hostkit::platform {

class LinuxClock : public Clock {
 public:
  LinuxClock();
  ~LinuxClock() override;
  LinuxClock(const LinuxClock&) = delete;
  LinuxClock& operator=(const LinuxClock&) = delete;

  // Both made once a second: the door asks for the time of day in every check.
  std::string TimeOfDayText() override;
  int32_t SecondsOfDay() override;
  std::string DateText() override;
  // CLOCK_MONOTONIC, shifted so that its whole seconds fall where the time of day's seconds
  // change (as they were when the clock was made), which lets waits end on a new second.
  int64_t MonotonicNanos() override;
  void SleepNanos(int64_t nanos) override;
  // One ppoll over the descriptors, the signals' wake descriptor and, for a time-of-day end, a
  // realtime timer set to that second that also fires when the clock is set.
  void Wait(const WaitSet& set) override;

 private:
  // Arms the timer for the start of the local second wall_seconds after the one the time of
  // day last showed; the realtime nanoseconds of that moment.
  int64_t ArmWallTimer(int32_t wall_seconds);

  int64_t phase_offset_ = 0;
  // The realtime second that seconds_of_day_ shows, or none yet.
  int64_t cached_second_ = INT64_MIN;
  int32_t seconds_of_day_ = 0;
  // CLOCK_REALTIME timer with TFD_TIMER_CANCEL_ON_SET, made at the first wait that needs it.
  int timer_fd_ = -1;
  // The realtime second the timer is set to, -1 when it is not set (or has fired, or the
  // clock was set): a wait for the same second again needs no new setting.
  int64_t armed_second_ = -1;
};

}  // namespace hostkit::platform
