// The caller's keys as today's terminals send them: DEL as Backspace, a whole escape sequence
// as one key (or none), a lone escape after its wait, sequences split across reads.
#include "hostkit/platform/caller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::platform::CallerKeyReader;

constexpr int64_t kMs = 1'000'000;

// A key as the test names it: <Up>, <Down>, ... for the scan codes, ^[ for escape, the byte else.
std::string Named(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    switch (static_cast<unsigned char>(key[1])) {
      case 0x48:
        return "<Up>";
      case 0x50:
        return "<Down>";
      case 0x4B:
        return "<Left>";
      case 0x4D:
        return "<Right>";
      case 0x47:
        return "<Home>";
      case 0x4F:
        return "<End>";
      case 0x49:
        return "<PgUp>";
      case 0x51:
        return "<PgDn>";
      default:
        return "<?>";
    }
  }
  if (key == "\x1b") return "^[";
  if (key == "\b") return "^H";
  if (key == "\r") return "^M";
  return key;
}

// Bytes that arrive together at one moment.
struct Piece {
  std::string bytes;
  int64_t at_ms;
};

// Every key the reader gives, read as the door's polls read it: just before each piece comes,
// right after it, and once more well after the last.
std::string KeysOf(const std::vector<Piece>& pieces) {
  CallerKeyReader reader;
  std::string keys;
  const auto drain = [&](int64_t now) {
    for (std::string key = reader.Next(now); !key.empty(); key = reader.Next(now))
      keys += Named(key);
  };
  int64_t last = 0;
  for (const auto& piece : pieces) {
    drain(piece.at_ms * kMs);
    for (char c : piece.bytes) reader.Add(static_cast<uint8_t>(c), piece.at_ms * kMs);
    drain(piece.at_ms * kMs);
    last = piece.at_ms;
  }
  drain((last + 5000) * kMs);
  EXPECT_FALSE(reader.Holding());
  return keys;
}

TEST(CallerKeyReader, ReadsTheKeysOfTodaysTerminals) {
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"plain bytes pass as they are", {{"ab\r", 0}}, "ab^M"},
      {"DEL is Backspace, 8 stays Backspace", {{"a\x7f\b", 0}}, "a^H^H"},
      {"xterm's cursor keys", {{"\x1b[A\x1b[B\x1b[C\x1b[D", 0}}, "<Up><Down><Right><Left>"},
      {"cursor keys in application mode", {{"\x1bOA\x1bOB", 0}}, "<Up><Down>"},
      {"Home and End, both forms",
       {{"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}},
       "<Home><End><Home><End><Home><End><Home><End>"},
      {"Page Up and Page Down", {{"\x1b[5~\x1b[6~", 0}}, "<PgUp><PgDn>"},
      {"a cursor key with a modifier", {{"\x1b[1;5A", 0}}, "<Up>"},
      {"function keys and Insert give no key",
       {{"x\x1b[2~\x1b[15~\x1bOP\x1b[[A\x1b[3;5~y", 0}},
       "xy"},
      {"the keypad's Enter", {{"\x1bOM", 0}}, "^M"},
      {"a lone escape is the escape key", {{"\x1b", 0}}, "^["},
      {"an escape before another key", {{"\x1bq", 0}}, "^[q"},
      {"two escapes", {{"\x1b\x1b", 0}}, "^[^["},
      {"a sequence split after its escape", {{"\x1b", 0}, {"[A", 200}}, "<Up>"},
      {"a sequence split inside", {{"\x1b[", 0}, {"5", 400}, {"~x", 900}}, "<PgUp>x"},
      {"an escape whose wait has passed", {{"\x1b", 0}, {"[A", 300}}, "^[[A"},
      {"a sequence cut off is dropped", {{"\x1b[1", 0}, {"x", 1200}}, "x"},
      {"a control byte breaks a sequence", {{"\x1b[1\rz", 0}}, "^Mz"},
      {"an endless sequence is noise",
       {{"\x1b[" + std::string(40, '1') + "A", 0}},
       std::string(10, '1') + "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(c.pieces), c.keys) << c.what;
}

TEST(CallerKeyReader, SaysWhenAHeldEscapeSettles) {
  CallerKeyReader reader;
  EXPECT_EQ(reader.SettleAt(), -1);
  reader.Add(0x1b, 10 * kMs);
  EXPECT_EQ(reader.SettleAt(), 260 * kMs);
  reader.Add('[', 20 * kMs);
  EXPECT_EQ(reader.SettleAt(), 1020 * kMs);
  EXPECT_EQ(reader.Next(30 * kMs), "");
  reader.Add('B', 40 * kMs);
  EXPECT_EQ(reader.Next(40 * kMs), std::string("\0\x50", 2));
  EXPECT_EQ(reader.SettleAt(), -1);
}

}  // namespace
