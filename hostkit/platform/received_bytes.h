// The bytes a caller has sent that the door has not taken yet, with the line ends of
// terminals folded into the one carriage return the door's keys expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit::platform {

// How Enter arrives on a transport.
enum class LineEnds {
  // Every byte as sent: a serial line is 8-bit clean, and modems answer in CR LF. The telnet
  // reader folds a socket's line ends itself.
  kAsSent,
  // A terminal or a pipe: CR LF, CR NUL, or a lone LF.
  kTerminal,
};

class ReceivedBytes {
 public:
  explicit ReceivedBytes(LineEnds line_ends) : line_ends_(line_ends) {}

  // Appends bytes as they came off the line, in order. Where line ends are folded, the LF or
  // NUL after a CR is dropped even when it comes in a later piece.
  void Add(std::string_view bytes);
  bool Empty() const { return head_ == held_.size(); }
  // True when so much is held that reading more off the line can wait.
  bool Full() const { return held_.size() - head_ >= kMostHeld; }
  // The oldest byte, 0 when none is held.
  uint8_t Take();
  // Forgets every byte held, and the CR whose LF might still come.
  void Clear();

 private:
  static constexpr size_t kMostHeld = 64 * 1024;
  LineEnds line_ends_;
  bool after_cr_ = false;
  std::string held_;
  size_t head_ = 0;
};

}  // namespace hostkit::platform
