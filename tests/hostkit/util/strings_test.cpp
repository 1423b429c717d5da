// Replace-all, fields, last position, character codes, trimming, casing and number texts.
#include "hostkit/util/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace hostkit::util;

TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutSearchingTheInsertedText) {
  const struct {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
    int16_t found;
  } cases[] = {
      {"You have @OPTEXT@ minutes (@OPTEXT@)", "@OPTEXT@", "5", "You have 5 minutes (5)", -1},
      {"aaaa", "aa", "a", "aa", -1},
      {"aa", "a", "ab", "abab", -1},
      {"abc", "x", "y", "abc", 0},
      {"abc", "abc", "", "", -1},
      {"", "a", "b", "", 0},
      {"%NODE%\\%NODE%", "%NODE%", "12", "12\\12", -1},
      {"xax", "a", "aa", "xaax", -1},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    int16_t found = 7;
    int16_t error = 7;
    ReplaceAll(text, c.search, c.replacement, found, error);
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(error, 0) << c.text;
  }
}

TEST(ReplaceAll, EqualTextsAndEmptySearch) {
  std::string text = "a@X@b";
  int16_t found = 7;
  int16_t error = 7;
  ReplaceAll(text, "@X@", "@X@", found, error);
  EXPECT_EQ(text, "a@X@b");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(error, 0);

  ReplaceAll(text, "", "z", found, error);
  EXPECT_EQ(text, "a@X@b");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(error, -1);
}

TEST(Fields, GetFieldOfAScoreRecord) {
  const char* fields[] = {"", "10", "JOHN", "", "5", "", ""};
  for (int16_t n = 1; n <= 6; ++n) EXPECT_EQ(GetField("10,JOHN,,5", ",", n), fields[n]) << n;
  EXPECT_EQ(GetField("a<>bb<>c", "<>", 2), "bb");
  EXPECT_EQ(GetField("a,b,", ",", 3), "");
  EXPECT_EQ(GetField("a,b", ",", 0), "");
  EXPECT_EQ(GetField("a,b", "", 1), "");
}

TEST(Fields, ExtractFieldPositions) {
  const struct {
    const char* text;
    const char* delimiter;
    int16_t n;
    int16_t start;
    int16_t length;
  } cases[] = {
      {"10,JOHN,,5", ",", 1, 1, 2},
      {"10,JOHN,,5", ",", 2, 4, 4},
      {"10,JOHN,,5", ",", 3, 9, 0},
      {"10,JOHN,,5", ",", 4, 10, 1},
      // Fewer fields: length 0, start left at the last field's start.
      {"10,JOHN,,5", ",", 5, 10, 0},
      {"ab", ",", 2, 1, 0},
      {"ab", ",", 1, 1, 2},
      {"x::y::z", "::", 3, 7, 1},
      {"", ",", 1, 1, 0},
  };
  for (const auto& c : cases) {
    int16_t start = 99;
    int16_t length = 99;
    ExtractField(c.text, c.delimiter, c.n, start, length);
    EXPECT_EQ(start, c.start) << c.text << " field " << c.n;
    EXPECT_EQ(length, c.length) << c.text << " field " << c.n;
  }
}

TEST(Fields, ExtractFieldRefusesEmptyDelimiterAndFieldZero) {
  int16_t start = 99;
  int16_t length = 99;
  ExtractField("a,b", "", 1, start, length);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(start, 99);
  ExtractField("a,b", ",", 0, start, length);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(start, 99);
}

TEST(Fields, LongRecordsKeepTheirFields) {
  const std::string record = std::string(40000, 'x') + ",tail";
  EXPECT_EQ(GetField(record, ",", 2), "tail");
  EXPECT_EQ(GetField(record, ",", 1).size(), 40000u);
}

TEST(Positions, LastPosition) {
  const struct {
    const char* text;
    const char* search;
    int16_t position;
  } cases[] = {{"C:\\BBS\\DOOR.SYS", "\\", 7},
               {"abc", "x", 0},
               {"abcabc", "bc", 5},
               {"aaa", "aa", 2},
               {"abc", "abc", 1},
               {"ab", "abc", 0},
               {"", "a", 0},
               {"abc", "", 0}};
  for (const auto& c : cases) EXPECT_EQ(LastPosition(c.text, c.search), c.position) << c.text;
}

TEST(Positions, CharCode) {
  EXPECT_EQ(CharCode("abc", 4), -1);
  EXPECT_EQ(CharCode("abc", 1), 97);
  EXPECT_EQ(CharCode("abc", 3), 99);
  EXPECT_EQ(CharCode("abc", 0), -1);
  EXPECT_EQ(CharCode("\xff", 1), 255);
  EXPECT_EQ(CharCode(std::string("\0", 1), 1), 0);
}

TEST(Texts, ReverseText) {
  const struct {
    const char* text;
    const char* reversed;
  } cases[] = {{"abcd", "dcba"}, {"abc", "cba"}, {"a", "a"}, {"", ""}};
  for (const auto& c : cases) {
    std::string text = c.text;
    ReverseText(text);
    EXPECT_EQ(text, c.reversed);
  }
}

TEST(Texts, TrimTextByMode) {
  const struct {
    std::string text;
    int mode;
    std::string result;
  } cases[] = {
      {"\t  PUZZLE\r", 3, "PUZZLE"},
      {"\t  PUZZLE\r", 1, "PUZZLE\r"},
      {"\t  PUZZLE\r", 2, "\t  PUZZLE"},
      {"\t  PUZZLE\r", 0, "\t  PUZZLE\r"},
      {"   ", 3, ""},
      {"   ", 2, ""},
      {"", 3, ""},
      {" a b ", 3, "a b"},
      // Code 0 and 32 are blanks; 33 and codes above 127 are not.
      {std::string("\0 x\0", 4), 3, "x"},
      {"\xff x \xa0", 3, "\xff x \xa0"},
      {"! ", 3, "!"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(TrimText(text, c.mode), static_cast<int16_t>(c.result.size())) << c.mode;
    EXPECT_EQ(text, c.result) << c.mode;
  }
  EXPECT_EQ(TrimBlanks("\t  PUZZLE\r"), "PUZZLE");
  EXPECT_EQ(TrimBlanks("    "), "");
}

TEST(Texts, CasingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abc xyz-09\x82\xe1"), "ABC XYZ-09\x82\xe1");
  EXPECT_EQ(LowerCase("ABC XYZ-09\x90\xc1"), "abc xyz-09\x90\xc1");
  EXPECT_EQ(UpperCase("`{@["), "`{@[");
}

TEST(Numbers, NumberTexts) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-42), "-42");
  EXPECT_EQ(NumberText(300), "300");
  EXPECT_EQ(SignedNumberText(300), " 300");
  EXPECT_EQ(SignedNumberText(0), " 0");
  EXPECT_EQ(SignedNumberText(-7), "-7");
}

TEST(Numbers, LeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"42", 42},
      {"  300 minutes", 300},
      {"\t-12.5abc", -12.5},
      {"+7", 7},
      {"0.3", 0.3},
      {"1.1", 1.1},
      {".5", 0.5},
      {"3.", 3},
      {"abc", 0},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"19200,N,8,1", 19200},
      {"007", 7},
      {"1e5", 1},
      {"2.675", 2.675},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(LeadingNumber(std::string(400, '9'))));
  EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(Numbers, RoundHalfEven) {
  const struct {
    double value;
    int64_t rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},  {-2.5, -2}, {-1.5, -2},
               {2.4, 2}, {2.6, 3}, {-0.4, 0}, {59.5, 60}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  // Numbers from files can be far beyond any field: they stop at the ends of the range.
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(RoundHalfEven(4.4e96), kMost);
  EXPECT_EQ(RoundHalfEven(9223372036854775808.0), kMost);
  EXPECT_EQ(RoundHalfEven(-HUGE_VAL), kLeast);
  EXPECT_EQ(RoundHalfEven(-9223372036854775808.0), kLeast);
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

}  // namespace
