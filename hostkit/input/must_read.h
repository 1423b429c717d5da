// Texts the caller must read before the screen is cleared or the call ends (a stop's line, a
// time warning drawn just before a new screen): held on the screen for a while, or until a key.
#pragma once

#include <cstdint>

namespace hostkit {

// How long such a text stays at least when no key comes.
inline constexpr int64_t kMustReadNanos = 2'000'000'000;

// How the key that ends the hold is taken.
enum class HoldKey {
  // Through the key poll, whose guards (the sysop's keys, carrier, time) may end the call.
  kPolled,
  // Off the line or the keyboard as it is, with no guard: the call is ending already.
  kRaw,
};

// Sends what is gathered, then waits until the text sent at shown_at_nanos (monotonic) has been
// on the screen for kMustReadNanos, or until a key, which it takes. A caller who has gone, or a
// board that asks the door to end, is not waited for.
void HoldForReading(int64_t shown_at_nanos, HoldKey taking);

}  // namespace hostkit
