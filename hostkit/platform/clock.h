// Time of day, the calendar date, the monotonic clock and waiting.
#pragma once

#include <cstdint>
#include <string>

namespace hostkit::platform {

// What one wait sleeps on. It ends when a descriptor has input (or hangs up), when the room
// descriptor can take bytes, when a signal comes, at the monotonic deadline, or once the local
// time of day has moved on by the given whole seconds (sooner when the clock is set or the
// zone's offset changes, since the time of day then jumps).
struct WaitSet {
  int input_fds[2] = {-1, -1};
  int room_fd = -1;
  // MonotonicNanos at which the wait ends, -1 for none.
  int64_t until_nanos = -1;
  // 1 ends the wait when the next second of the time of day begins; 0 for no such end.
  int32_t wall_seconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day as HH:MM:SS.
  virtual std::string TimeOfDayText() = 0;
  // Local time of day in whole seconds since midnight, the number TimeOfDayText shows.
  virtual int32_t SecondsOfDay() = 0;
  // Local date as MM-DD-YYYY.
  virtual std::string DateText() = 0;
  // Monotonic time in nanoseconds from an arbitrary origin.
  virtual int64_t MonotonicNanos() = 0;
  // Sleeps for the given time.
  virtual void SleepNanos(int64_t nanos) = 0;
  // Sleeps until one of the things the set names happens.
  virtual void Wait(const WaitSet& set) = 0;
};

}  // namespace hostkit::platform
