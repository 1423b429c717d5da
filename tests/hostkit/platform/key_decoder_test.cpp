// What the local keyboard's bytes become: the keys the door expects, with no sequence ever
// hanging or leaking its bytes.
#include "hostkit/platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::platform::KeyDecoder;
using Keys = std::vector<std::string>;

constexpr int64_t kMilli = 1'000'000;

std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// Every key that is complete at the given time.
Keys Drain(KeyDecoder& decoder, int64_t now) {
  Keys keys;
  for (std::string key = decoder.Next(now); !key.empty(); key = decoder.Next(now))
    keys.push_back(key);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys at_once;       // keys ready as soon as the bytes are there
  Keys after_wait{};  // keys that appear once nothing more has come for 60 ms
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class Decodes : public ::testing::TestWithParam<Case> {};

TEST_P(Decodes, BytesIntoKeys) {
  const Case& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.bytes, 1000 * kMilli);
  EXPECT_EQ(Drain(decoder, 1000 * kMilli), c.at_once);
  EXPECT_EQ(Drain(decoder, 1060 * kMilli), c.after_wait);
  EXPECT_FALSE(decoder.Holding());
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, Decodes,
    ::testing::Values(
        Case{"plain", "aZ1\r", {"a", "Z", "1", "\r"}}, Case{"ctrl_c_is_a_byte", "\x03", {"\x03"}},
        Case{"delete_is_backspace", "\x7f", {"\b"}},
        Case{"nul_is_ctrl_2", std::string("\0", 1), {Ext(0x03)}},
        Case{"f8", "\x1b[19~", {Ext(0x42)}}, Case{"alt_h", "\x1bh\x1bH", {Ext(0x23), Ext(0x23)}},
        Case{"alt_x", "\x1bx\x1bX", {Ext(0x2D), Ext(0x2D)}},
        Case{"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)}},
        Case{"application_arrows", "\x1bOA\x1bOD", {Ext(0x48), Ext(0x4B)}},
        Case{"modified_arrow", "\x1b[1;5C", {Ext(0x4D)}},
        Case{
            "home_end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {Ext(0x47), Ext(0x4F), Ext(0x47), Ext(0x4F)}},
        Case{"function_keys",
             "\x1bOP\x1b[15~\x1b[17~\x1b[21~\x1b[[B",
             {Ext(0x3B), Ext(0x3F), Ext(0x40), Ext(0x44), Ext(0x3C)}},
        Case{"lone_escape_after_the_wait", "\x1b", {}, {"\x1b"}},
        Case{"escape_then_escape_sequence", "\x1b\x1b[A", {"\x1b", Ext(0x48)}},
        Case{"escape_then_punctuation", "\x1b.", {"\x1b", "."}},
        Case{"broken_by_a_control_character", "\x1b[1;2\x03x", {"\x03", "x"}},
        Case{"unknown_sequence_dropped", "\x1b[5nq\x1b[99~r", {"q", "r"}},
        Case{"unfinished_sequence_dropped_after_the_wait", "\x1b[12", {}, {}},
        Case{"eight_bit_byte_ends_a_sequence", "\x1b[2\xe9", {"\xe9"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1", 0);
  EXPECT_EQ(decoder.Next(10 * kMilli), "");
  EXPECT_TRUE(decoder.Holding());
  decoder.Feed("9~", 20 * kMilli);
  EXPECT_EQ(decoder.Next(20 * kMilli), Ext(0x42));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWithoutWaiting) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(40, '1'), 0);
  EXPECT_EQ(decoder.Next(0), "");
  EXPECT_FALSE(decoder.Holding());
  decoder.Feed("k", 0);
  EXPECT_EQ(decoder.Next(0), "k");
}

TEST(KeyDecoder, EscapeWaitsOnlyUntilTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0);
  EXPECT_EQ(decoder.Next(49 * kMilli), "");
  EXPECT_EQ(decoder.Next(50 * kMilli), "\x1b");
  // A late '[' is a key of its own, not the start of a sequence.
  decoder.Feed("[", 200 * kMilli);
  EXPECT_EQ(decoder.Next(200 * kMilli), "[");
}

}  // namespace
