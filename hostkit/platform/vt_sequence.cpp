#include "hostkit/platform/vt_sequence.h"

namespace hostkit::platform {
namespace {

bool IsParameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The sequence ends at final_at, where a final byte makes it whole; any other byte breaks it.
VtSequence EndAt(VtSequence s, std::string_view p) {
  if (s.final_at == p.size()) return s;
  s.final_byte = p[s.final_at];
  if (IsFinal(static_cast<unsigned char>(s.final_byte))) {
    s.kind = VtSequence::kWhole;
    s.length = s.final_at + 1;
  } else {
    s.kind = VtSequence::kBroken;
    s.length = s.final_at;
  }
  return s;
}

}  // namespace

VtSequence ReadVtSequence(std::string_view p) {
  VtSequence s;
  if (p.size() < 2) return s;
  if (p[1] != '[' && p[1] != 'O') {
    s.kind = VtSequence::kNone;
    return s;
  }
  s.introducer = p[1];
  s.final_at = 2;
  if (s.introducer == 'O' || p.size() < 3) return EndAt(s, p);
  if (p[2] == '[') {
    s.final_at = 3;
    if (p.size() < 4) return s;
    if (p[3] < 'A' || p[3] > 'E') {
      s.kind = VtSequence::kBroken;
      s.length = 3;
      return s;
    }
    s.console_function = true;
    return EndAt(s, p);
  }
  size_t i = 2;
  bool in_first = true;
  for (; i < p.size() && IsParameter(static_cast<unsigned char>(p[i])); ++i) {
    if (p[i] >= '0' && p[i] <= '9' && in_first) {
      if (s.first_number < 1000) s.first_number = s.first_number * 10 + (p[i] - '0');
    } else {
      in_first = false;
    }
  }
  while (i < p.size() && IsIntermediate(static_cast<unsigned char>(p[i]))) ++i;
  s.final_at = i;
  return EndAt(s, p);
}

}  // namespace hostkit::platform
