// Escape sequences of xterm-like terminals and the Linux console, mapped to the PC's extended
// key codes. Anything not recognised is dropped whole, so no stray bytes reach the door.
#include "hostkit/platform/key_decoder.h"

#include <cstddef>
#include <string_view>

#include "hostkit/platform/scan_codes.h"
#include "hostkit/platform/vt_sequence.h"

namespace hostkit::platform {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any key sequence a terminal sends; a longer run is noise.
constexpr size_t kLongestSequence = 32;

// What the PC's keyboard gives for Ctrl-2, the only key that produces a NUL character.
constexpr int kCtrl2 = 0x03;

std::string Extended(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// Alt with a letter or digit: the scan code of that key with the Alt shift.
int AltScan(unsigned char key) {
  static constexpr unsigned char kLetters[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (key >= 'a' && key <= 'z') return kLetters[key - 'a'];
  if (key >= 'A' && key <= 'Z') return kLetters[key - 'A'];
  if (key >= '1' && key <= '9') return 0x78 + (key - '1');
  if (key == '0') return 0x81;
  return 0;
}

// Cursor and function keys named by the final byte of ESC [ ... or ESC O.
int FinalByteScan(char final_byte) {
  switch (final_byte) {
    case 'A':
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'E':
      return kScanCentre;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kScanF1 + (final_byte - 'P');
    case 'Z':
      return kScanShiftTab;
    default:
      return 0;
  }
}

// Keys sent as ESC [ n ~.
int TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPageUp;
    case 6:
      return kScanPageDown;
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return kScanF1 + (n - 11);      // F1-F5
  if (n >= 17 && n <= 21) return kScanF1 + 5 + (n - 17);  // F6-F10
  return 0;
}

using Parse = KeyParse;

Parse ParseEscape(std::string_view p) {
  const VtSequence seq = ReadVtSequence(p);
  switch (seq.kind) {
    case VtSequence::kNone:
      if (const int alt = AltScan(static_cast<unsigned char>(p[1])); alt != 0) {
        return Parse::Key(2, Extended(alt));
      }
      // The escape key itself, followed quickly by another key (or another escape).
      return Parse::Key(1, std::string(1, kEsc));
    case VtSequence::kIncomplete:
      return p.size() >= kLongestSequence ? Parse::Drop(p.size()) : Parse::Incomplete();
    case VtSequence::kBroken:
      // A printable byte after ESC O is taken with it as an unknown key; a control character
      // or an 8-bit byte breaks the sequence and is a key of its own.
      if (seq.introducer == 'O' && static_cast<unsigned char>(seq.final_byte) >= 0x20 &&
          static_cast<unsigned char>(seq.final_byte) <= 0x7E) {
        return Parse::Drop(3);
      }
      return Parse::Drop(seq.length);
    case VtSequence::kWhole:
      break;
  }
  if (seq.console_function)
    return Parse::Key(seq.length, Extended(kScanF1 + (seq.final_byte - 'A')));
  if (seq.introducer == 'O' && seq.final_byte == 'M') return Parse::Key(seq.length, "\r");
  const bool tilde = seq.introducer == '[' && seq.final_byte == '~';
  const int scan = tilde ? TildeScan(seq.first_number) : FinalByteScan(seq.final_byte);
  if (scan == 0) return Parse::Drop(seq.length);
  return Parse::Key(seq.length, Extended(scan));
}

// What an unfinished sequence means once nothing more has come for the wait.
Parse Settle(std::string_view p) {
  if (p.size() == 1) return Parse::Key(1, std::string(1, kEsc));
  if (p.size() == 2 && p[1] == 'O') return Parse::Key(2, Extended(AltScan('O')));
  return Parse::Drop(p.size());
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_nanos) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_nanos_ = now_nanos;
}

std::string KeyDecoder::Next(int64_t now_nanos) {
  while (!pending_.empty()) {
    const auto first = static_cast<unsigned char>(pending_[0]);
    if (first != kEsc) {
      pending_.erase(0, 1);
      // The local Backspace key sends DEL; the door knows backspace as 8.
      if (first == 127) return "\b";
      if (first == 0) return Extended(kCtrl2);
      return std::string(1, static_cast<char>(first));
    }
    Parse parse = ParseEscape(pending_);
    if (parse.kind == Parse::kIncomplete) {
      if (now_nanos - last_byte_nanos_ < kEscapeWaitNanos) return {};
      parse = Settle(pending_);
    }
    pending_.erase(0, parse.length);
    if (parse.kind == Parse::kKey) return parse.key;
  }
  return {};
}

}  // namespace hostkit::platform
