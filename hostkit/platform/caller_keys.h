// The keys of a caller's terminal read the way today's terminals mean them (the sysop's VTKEYS
// choice): DEL is the Backspace key, and a cursor or function key's escape sequence is one key,
// however the line splits it, instead of an escape and the letters after it.
#pragma once

#include <cstdint>
#include <string>

namespace hostkit::platform {

// A lone escape with nothing after it for this long is the escape key. Longer than the local
// keyboard's wait: the caller's bytes cross a network, where a sequence may arrive in pieces.
inline constexpr int64_t kCallerEscapeWaitNanos = 250'000'000;
// A sequence that has begun (ESC [ or ESC O) and stops for this long is thrown away.
inline constexpr int64_t kCallerSequenceWaitNanos = 1'000'000'000;
// Longer than any key sequence a terminal sends; a longer run is noise and is dropped.
inline constexpr size_t kLongestCallerSequence = 32;

class CallerKeyReader {
 public:
  // Takes one byte received from the caller at the given monotonic time.
  void Add(uint8_t byte, int64_t now_nanos);

  // The next whole key: empty when none is complete yet; one byte; or NUL + scan code for a
  // cursor key, Home, End, Page Up or Page Down. Every other sequence is taken whole and gives
  // no key at all.
  std::string Next(int64_t now_nanos);

  // True while received bytes are held here.
  bool Holding() const { return !pending_.empty(); }

  // The moment by which held bytes give a key or are dropped; -1 when nothing is held.
  int64_t SettleAt() const;

 private:
  std::string pending_;
  int64_t last_byte_nanos_ = 0;
};

}  // namespace hostkit::platform
