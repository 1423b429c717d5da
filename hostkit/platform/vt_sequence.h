// Where a VT escape sequence from a terminal's keys ends (ESC [ parameters intermediates final,
// ESC O final), with its first number and final byte. Which key a sequence is stays with each
// reader of keys: the local keyboard and a caller's terminal name different sets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace hostkit::platform {

struct VtSequence {
  enum Kind {
    kIncomplete,  // the bytes so far may still become a sequence
    kWhole,       // `length` bytes ending in `final_byte`
    kBroken,      // a byte that cannot stand in a sequence came after its first `length` bytes
    kNone,        // ESC followed by a byte that begins no sequence
  };
  Kind kind = kIncomplete;
  char introducer = 0;  // '[' or 'O'
  size_t length = 0;
  // Where the final byte stands (or would stand): past the parameters and intermediates.
  size_t final_at = 0;
  int first_number = 0;  // the first parameter's number, 0 when it has none
  char final_byte = 0;
  // The Linux console's F1-F5, ESC [ [ A-E.
  bool console_function = false;
};

// The sequence at the front of bytes, which begin with ESC.
VtSequence ReadVtSequence(std::string_view bytes);

// What a reader of keys makes of the bytes it holds when they begin with ESC.
struct KeyParse {
  enum Kind { kKey, kDrop, kIncomplete } kind;
  size_t length = 0;  // bytes taken by a key or dropped
  std::string key;

  static KeyParse Key(size_t length, std::string key) { return {kKey, length, std::move(key)}; }
  static KeyParse Drop(size_t length) { return {kDrop, length, {}}; }
  static KeyParse Incomplete() { return {kIncomplete, 0, {}}; }
};

}  // namespace hostkit::platform
