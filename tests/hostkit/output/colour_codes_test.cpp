// The colour-code language and the text transformations, as the texts they produce.
#include "hostkit/output/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_platform.h"

namespace {

using hostkit::Shared;

struct HighlightCase {
  const char* name;
  std::string text;
  int16_t foreground;  // colour in effect
  std::string bracket_colour;
  std::string override_colour;
  std::string expected;
};

// Failures name the case, not its bytes.
void PrintTo(const HighlightCase& c, std::ostream* out) {
  *out << c.name;
}

class Highlighting : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(Highlighting, ColoursEachSectionAndRestores) {
  testing_support::FakeCall call;
  const auto& c = GetParam();
  Shared().CurrentForeground = c.foreground;
  Shared().HighlightNextLine = 1;
  if (!c.bracket_colour.empty()) Shared().HighlightBracketColour = c.bracket_colour;
  Shared().HighlightOverrideColour = c.override_colour;
  std::string text = c.text;
  hostkit::HighlightBrackets(text);
  EXPECT_EQ(text, c.expected);
  EXPECT_EQ(Shared().HighlightNextLine, 0);
  EXPECT_EQ(Shared().HighlightBracketColour, "0F");
  EXPECT_EQ(Shared().HighlightOverrideColour, "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Highlighting,
    ::testing::Values(
        HighlightCase{"quit_key", "Press (Q) to quit", 10, "", "",
                      "Press @X0F(@X0BQ@X0F)@X0A to quit"},
        HighlightCase{"capitals_in_cyan_turn_yellow", "(Q)", 11, "", "", "@X0F(@X0EQ@X0F)@X0B"},
        HighlightCase{"kinds", "[a1-]", 7, "", "", "@X0F[@X0Aa@X0C1@X0F-]@X07"},
        HighlightCase{"dropped_brackets", "[Y]es", 10, "FF", "", "@X0BY@X0Aes"},
        HighlightCase{"override", "(two words)", 10, "FF", "0C", "@X0Ctwo words@X0A"},
        HighlightCase{"two_sections", "Choose (Y) or (N)", 10, "", "",
                      "Choose @X0F(@X0BY@X0F)@X0A or @X0F(@X0BN@X0F)@X0A"},
        HighlightCase{"open_to_end", "Press (Q", 10, "", "", "Press @X0F(@X0BQ@X0A"},
        HighlightCase{"later_open_left_plain", "(a) and (b", 10, "", "",
                      "@X0F(@X0Da@X0F)@X0A and (b"},
        HighlightCase{"blinking_colour_restored", "(x)", 29, "", "", "@X0F(@X0Ax@X0F)@X8D"},
        HighlightCase{"stray_close_kept", "a) (b)", 10, "", "", "a) @X0F(@X0Db@X0F)@X0A"},
        // A sysop's own colour code inside a section stays a code, not four shown characters.
        HighlightCase{"code_inside_section", "Press (@X0EQ) now", 10, "", "",
                      "Press @X0F(@X0E@X0BQ@X0F)@X0A now"},
        HighlightCase{"code_inside_dropped_brackets", "[@X0CY]es", 10, "FF", "", "@X0C@X0BY@X0Aes"},
        // A code cut short by the text's end would swallow the restore code's "@X".
        HighlightCase{"cut_short_code_at_the_end", "Press (Q@X0", 10, "", "",
                      "Press @X0F(@X0BQ@X0A"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Highlighting, TextWithoutSectionWaitsForTheNextText) {
  testing_support::FakeCall call;
  for (std::string text : {"no brackets", "ends open (", ""}) {
    Shared().HighlightNextLine = 1;
    Shared().HighlightUpperColour = "8B";
    std::string before = text;
    hostkit::HighlightBrackets(text);
    EXPECT_EQ(text, before);
    EXPECT_EQ(Shared().HighlightNextLine, 1);
    EXPECT_EQ(Shared().HighlightUpperColour, "8B");
  }
}

TEST(Centring, PadsOnlyWhenTwoBlanksFit) {
  testing_support::FakeCall call;
  struct Case {
    int length;
    const char* bracket_colour;
    int padding;  // -1: left alone, request kept
  };
  for (Case c : {Case{77, "0F", 2}, Case{78, "0F", -1}, Case{79, "0F", -1}, Case{80, "0F", -1},
                 Case{81, "0F", -1}, Case{0, "0F", 40}, Case{10, "FF", 36}, Case{11, "0F", 35}}) {
    Shared().CentreNextLine = 1;
    Shared().HighlightBracketColour = c.bracket_colour;
    std::string text(static_cast<size_t>(c.length), 'x');
    hostkit::CentreText(text);
    if (c.padding < 0) {
      EXPECT_EQ(text.size(), static_cast<size_t>(c.length)) << c.length;
      EXPECT_EQ(Shared().CentreNextLine, 1) << c.length;
    } else {
      EXPECT_EQ(text, std::string(static_cast<size_t>(c.padding), ' ') +
                          std::string(static_cast<size_t>(c.length), 'x'))
          << c.length;
      EXPECT_EQ(Shared().CentreNextLine, 0) << c.length;
    }
  }
}

TEST(Centring, FortyColumns) {
  testing_support::FakeCall call;
  Shared().ScreenWidth = 40;
  Shared().CentreNextLine = 1;
  std::string text = "Twin Clues";
  hostkit::CentreText(text);
  EXPECT_EQ(text, std::string(15, ' ') + "Twin Clues");
}

TEST(ShortCodes, ExpandOnlyTwoCharacterForms) {
  testing_support::FakeCall call;
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"@0E@Hello", "@X0EHello"},
                        Case{"@NAME@ and @CLS@", "@NAME@ and @CLS@"}, Case{"@12@34@", "@X1234@"},
                        Case{"a@b@0C@c", "a@b@X0Cc"}, Case{"@", "@"}, Case{"@@@@", "@@@@"}}) {
    std::string text = c.in;
    hostkit::ExpandShortColourCodes(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(ColourPairs, ConvertBothWays) {
  testing_support::FakeCall call;
  int16_t foreground = 0, background = 0;
  hostkit::ColourCodeToPair("8D", foreground, background);
  EXPECT_EQ(foreground, 29);
  EXPECT_EQ(background, 0);
  hostkit::ColourCodeToPair("1e", foreground, background);
  EXPECT_EQ(foreground, 14);
  EXPECT_EQ(background, 1);
  Shared().CurrentForeground = 29;
  Shared().CurrentBackground = 0;
  EXPECT_EQ(hostkit::CurrentColourCode(), "@X8D");
  Shared().CurrentForeground = 14;
  Shared().CurrentBackground = 1;
  EXPECT_EQ(hostkit::CurrentColourCode(), "@X1E");
}

TEST(Counting, OverlapsAndHiddenCharacters) {
  EXPECT_EQ(hostkit::CountOccurrences("aaaa", "aa"), 3);
  EXPECT_EQ(hostkit::CountOccurrences("abc", ""), 0);
  EXPECT_EQ(hostkit::VisibleLength("@X0EHi@X07"), 2);
  EXPECT_EQ(hostkit::VisibleLength("plain"), 5);
}

}  // namespace
