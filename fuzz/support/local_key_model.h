// An independent reading of the local keyboard's bytes, written as a state machine over the
// bytes and the looks at them rather than as the decoder's parse of what it holds: the PC key
// each xterm or Linux console sequence stands for, Alt with a letter or digit, and the rules for
// a sequence that stops (the escape key, Alt-O, or dropped) or runs on past the longest one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_support {

class LocalKeyModel {
 public:
  LocalKeyModel(int64_t escape_wait, size_t longest) : wait_(escape_wait), longest_(longest) {}

  // Bytes that came together at the given time.
  void Bytes(std::string_view bytes, int64_t now) {
    if (bytes.empty()) return;
    last_ = now;
    for (char c : bytes) Step(static_cast<uint8_t>(c));
  }

  // A look at the given time: a sequence held that has grown to the longest one is noise and
  // goes; one that has waited long enough gives its key or goes.
  void Look(int64_t now) {
    if (state_ == kGround) return;
    if (held_ >= longest_) return Reset();
    if (now - last_ < wait_) return;
    if (state_ == kEscape) Emit("\x1b");
    if (state_ == kSs3) Extended(0x18);  // ESC O alone is Alt-O
    Reset();
  }

  bool Holding() const { return state_ != kGround; }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  enum State { kGround, kEscape, kSs3, kCsiStart, kConsole, kParameters, kIntermediates };

  static bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
  static bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
  static bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

  void Emit(std::string key) { keys_.push_back(std::move(key)); }
  void Extended(int scan) {
    if (scan != 0) Emit(std::string{'\0', static_cast<char>(scan)});
  }
  void Reset() {
    state_ = kGround;
    held_ = 0;
    number_ = 0;
    in_number_ = true;
  }

  // Alt and a letter (the PC's scan code of the letter's key) or a digit (0x78 for 1 on).
  static int Alt(uint8_t b) {
    static const char* const kRows = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b - 'A' + 'a');
    if (b >= 'a' && b <= 'z') {
      for (int i = 0; i < 35; ++i)
        if (kRows[i] == static_cast<char>(b)) return 0x10 + i;
    }
    if (b >= '1' && b <= '9') return 0x78 + (b - '1');
    if (b == '0') return 0x81;
    return 0;
  }
  // The key of a final byte: the cursor block, the keypad's centre, F1-F4, Shift-Tab.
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
      case 'E':
        return 0x4C;
      case 'H':
        return 0x47;
      case 'F':
        return 0x4F;
      case 'P':
        return 0x3B;
      case 'Q':
        return 0x3C;
      case 'R':
        return 0x3D;
      case 'S':
        return 0x3E;
      case 'Z':
        return 0x0F;
      default:
        return 0;
    }
  }
  // ESC [ n ~: the editing keys and F1-F12 by the VT220's numbers.
  static int Tilde(int64_t n) {
    static const int kKeys[25] = {0,    0x47, 0x52, 0x53, 0x4F, 0x49, 0x51, 0x47, 0x4F,
                                  0,    0,    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0,    0x40,
                                  0x41, 0x42, 0x43, 0x44, 0,    0x85, 0x86};
    return n >= 0 && n < 25 ? kKeys[n] : 0;
  }

  void Step(uint8_t b) {
    ++held_;
    switch (state_) {
      case kGround:
        held_ = 0;
        if (b == 0x1b) {
          state_ = kEscape;
          held_ = 1;
        } else if (b == 0x7f) {
          Emit("\b");
        } else if (b == 0) {
          Extended(0x03);  // the PC's Ctrl-2
        } else {
          Emit(std::string(1, static_cast<char>(b)));
        }
        return;
      case kEscape:
        if (b == '[') {
          state_ = kCsiStart;
        } else if (b == 'O') {
          state_ = kSs3;
        } else if (Alt(b) != 0) {
          Reset();
          Extended(Alt(b));
        } else {
          Emit("\x1b");
          Reset();
          Step(b);
        }
        return;
      case kSs3:
        Reset();
        if (IsFinal(b)) {
          if (b == 'M') return Emit("\r");
          return Extended(Letter(b));
        }
        // A printable byte goes with ESC O as an unknown key; any other stands on its own.
        if (b < 0x20 || b > 0x7E) Step(b);
        return;
      case kConsole:
        // ESC [ [ A-E: the Linux console's F1-F5.
        Reset();
        if (b >= 'A' && b <= 'E') return Extended(0x3B + (b - 'A'));
        return Step(b);
      case kCsiStart:
        if (b == '[') {
          state_ = kConsole;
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
          return;
        }
        if (IsIntermediate(b)) {
          state_ = kIntermediates;
          return;
        }
        {
          const int64_t number = number_;
          Reset();
          if (!IsFinal(b)) return Step(b);
          Extended(b == '~' ? Tilde(number) : Letter(b));
        }
        return;
    }
  }

  int64_t wait_;
  size_t longest_;
  State state_ = kGround;
  size_t held_ = 0;  // bytes of the sequence held, ESC included
  int64_t number_ = 0;
  bool in_number_ = true;
  int64_t last_ = 0;
  std::vector<std::string> keys_;
};

}  // namespace fuzz_support
