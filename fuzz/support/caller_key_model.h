// An independent reading of a caller's byte stream under VTKEYS, written as a state machine over
// the bytes and the quiet spells between them rather than as the reader's look at what it holds:
// the keys a terminal's bytes stand for, escape sequences taken whole, cut-off sequences dropped
// whole. The key targets compare the door's keys with it key by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_support {

class CallerKeyModel {
 public:
  // How long a lone escape, and a begun sequence, wait for the rest.
  CallerKeyModel(int64_t escape_wait, int64_t sequence_wait, size_t longest)
      : escape_wait_(escape_wait), sequence_wait_(sequence_wait), longest_(longest) {}

  // A byte that came at the given time.
  void Byte(uint8_t b, int64_t now) {
    last_ = now;
    Step(b);
  }

  // A look at the given time: held bytes that have waited long enough give their key or go.
  void Look(int64_t now) {
    if (state_ == kGround) return;
    const int64_t waited = now - last_;
    if (state_ == kEscape) {
      if (waited >= escape_wait_) Emit("\x1b"), Reset();
    } else if (waited >= sequence_wait_) {
      Reset();
    }
  }

  bool Holding() const { return state_ != kGround; }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  enum State { kGround, kEscape, kSs3, kCsiStart, kConsole, kParameters, kIntermediates };

  static bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
  static bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
  static bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

  void Emit(std::string key) { keys_.push_back(std::move(key)); }
  void EmitScan(int scan) {
    if (scan != 0) Emit(std::string{'\0', static_cast<char>(scan)});
  }
  void Reset() {
    state_ = kGround;
    count_ = 0;
    number_ = 0;
    in_number_ = true;
  }

  // The cursor block by its letter: Up, Down, Right, Left, Home, End.
  static int Letter(uint8_t b) {
    switch (b) {
      case 'A':
        return 0x48;
      case 'B':
        return 0x50;
      case 'C':
        return 0x4D;
      case 'D':
        return 0x4B;
      case 'H':
        return 0x47;
      case 'F':
        return 0x4F;
      default:
        return 0;
    }
  }
  // ESC [ n ~: Home 1 and 7, End 4 and 8, Page Up 5, Page Down 6.
  static int Tilde(int64_t n) {
    if (n == 1 || n == 7) return 0x47;
    if (n == 4 || n == 8) return 0x4F;
    if (n == 5) return 0x49;
    if (n == 6) return 0x51;
    return 0;
  }

  void Step(uint8_t b) {
    switch (state_) {
      case kGround:
        if (b == 0x1b) {
          state_ = kEscape;
          count_ = 1;
        } else {
          Emit(std::string(1, b == 0x7f ? '\b' : static_cast<char>(b)));
        }
        return;
      case kEscape:
        if (b == '[') {
          state_ = kCsiStart;
          count_ = 2;
        } else if (b == 'O') {
          state_ = kSs3;
          count_ = 2;
        } else {
          // The escape key, and the byte after it stands on its own.
          Emit("\x1b");
          Reset();
          Step(b);
        }
        return;
      case kSs3:
        Reset();
        if (!IsFinal(b)) return Step(b);
        if (b == 'M') return Emit("\r");
        return EmitScan(Letter(b));
      case kConsole:
        // ESC [ [ A-E, the Linux console's F1-F5: no key the door uses.
        Reset();
        if (b < 'A' || b > 'E') Step(b);
        return;
      case kCsiStart:
        if (b == '[') {
          state_ = kConsole;
          count_ = 3;
          return;
        }
        state_ = kParameters;
        [[fallthrough]];
      case kParameters:
      case kIntermediates:
        if (IsParameter(b) && state_ == kParameters) {
          if (b >= '0' && b <= '9' && in_number_) {
            if (number_ < 1'000'000) number_ = number_ * 10 + (b - '0');
          } else {
            in_number_ = false;
          }
          Grow();
          return;
        }
        if (IsIntermediate(b)) {
          state_ = kIntermediates;
          in_number_ = false;
          Grow();
          return;
        }
        {
          const int64_t number = number_;
          Reset();
          if (!IsFinal(b)) return Step(b);
          EmitScan(b == '~' ? Tilde(number) : Letter(b));
        }
        return;
    }
  }

  // One more parameter or intermediate byte: a run as long as the longest sequence is noise,
  // dropped there, and what follows is read afresh.
  void Grow() {
    if (++count_ >= longest_) Reset();
  }

  int64_t escape_wait_;
  int64_t sequence_wait_;
  size_t longest_;
  State state_ = kGround;
  size_t count_ = 0;
  int64_t number_ = 0;
  bool in_number_ = true;
  int64_t last_ = 0;
  std::vector<std::string> keys_;
};

}  // namespace fuzz_support
