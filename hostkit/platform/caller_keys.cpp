// ANSI/VT key sequences from a caller's terminal (ESC [ parameters final, ESC O final), taken
// whole; the six keys of the viewer's keypad pattern keep their PC scan codes.
#include "hostkit/platform/caller_keys.h"

#include <string_view>

#include "hostkit/platform/scan_codes.h"
#include "hostkit/platform/vt_sequence.h"

namespace hostkit::platform {
namespace {

constexpr char kEsc = '\x1b';
constexpr unsigned char kDel = 127;

std::string Extended(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// The key named by a final byte that needs no number: xterm's and the VT100's cursor keys
// (ESC [ A or ESC O A), Home and End.
int LetterScan(char final_byte) {
  switch (final_byte) {
    case 'A':
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    default:
      return 0;
  }
}

// The key of ESC [ n ~ (VT220 editing keys; 1 and 7 are Home, 4 and 8 End on the terminals
// that send them).
int TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPageUp;
    case 6:
      return kScanPageDown;
    default:
      return 0;
  }
}

using Parse = KeyParse;

// A sequence taken whole: its key, or nothing for a key the door has no use for.
Parse Whole(size_t length, int scan) {
  return scan == 0 ? Parse::Drop(length) : Parse::Key(length, Extended(scan));
}

Parse ParseEscape(std::string_view p) {
  const VtSequence seq = ReadVtSequence(p);
  if (seq.kind == VtSequence::kNone) {
    // The escape key itself, with the next key close behind it.
    return Parse::Key(1, std::string(1, kEsc));
  }
  if (seq.introducer == '[' && seq.final_at >= kLongestCallerSequence) {
    return Parse::Drop(kLongestCallerSequence);
  }
  if (seq.kind == VtSequence::kIncomplete) return Parse::Incomplete();
  // A control character, DEL or an 8-bit byte cannot end a sequence: what came before it is
  // dropped and the byte is a key of its own.
  if (seq.kind == VtSequence::kBroken || seq.console_function) return Parse::Drop(seq.length);
  // The keypad's Enter in application mode.
  if (seq.introducer == 'O' && seq.final_byte == 'M') return Parse::Key(seq.length, "\r");
  if (seq.introducer == '[' && seq.final_byte == '~') {
    return Whole(seq.length, TildeScan(seq.first_number));
  }
  // Modifiers (ESC [ 1 ; 5 A for Ctrl-Up) still name the cursor key.
  return Whole(seq.length, LetterScan(seq.final_byte));
}

}  // namespace

void CallerKeyReader::Add(uint8_t byte, int64_t now_nanos) {
  pending_ += static_cast<char>(byte);
  last_byte_nanos_ = now_nanos;
}

std::string CallerKeyReader::Next(int64_t now_nanos) {
  while (!pending_.empty()) {
    const auto first = static_cast<unsigned char>(pending_[0]);
    if (first != kEsc) {
      pending_.erase(0, 1);
      // Today's terminals send DEL for their Backspace key.
      if (first == kDel) return "\b";
      return std::string(1, static_cast<char>(first));
    }
    Parse parse = ParseEscape(pending_);
    if (parse.kind == Parse::kIncomplete) {
      const bool lone = pending_.size() == 1;
      const int64_t wait = lone ? kCallerEscapeWaitNanos : kCallerSequenceWaitNanos;
      if (now_nanos - last_byte_nanos_ < wait) return {};
      // Nothing more came: a lone escape is the escape key, a sequence cut off is dropped.
      parse = lone ? Parse::Key(1, std::string(1, kEsc)) : Parse::Drop(pending_.size());
    }
    pending_.erase(0, parse.length);
    if (parse.kind == Parse::kKey) return parse.key;
  }
  return {};
}

int64_t CallerKeyReader::SettleAt() const {
  if (pending_.empty()) return -1;
  if (pending_[0] != kEsc) return last_byte_nanos_;
  return last_byte_nanos_ +
         (pending_.size() == 1 ? kCallerEscapeWaitNanos : kCallerSequenceWaitNanos);
}

}  // namespace hostkit::platform
