// Numbers written by a picture: positions, decimals, commas, signs and overflow.
#include "hostkit/util/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using hostkit::util::FormatNumber;

TEST(FormatNumber, Pictures) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"###", 5, "  5"},
      {"###", 123, "123"},
      {"###", 0, "  0"},
      {"###", -12, "-12"},
      {"##.##", 3.14159, " 3.14"},
      {"##.##", 0.5, " 0.50"},
      {".##", 0.5, ".50"},
      {"###.", 7, "  7."},
      // Ties on exact binary values go to the even neighbour.
      {"#", 2.5, "2"},
      {"#", 3.5, "4"},
      {"#.##", 0.125, "0.12"},
      {"#,###", 1234, "1,234"},
      {"##,###,###", 1234567, " 1,234,567"},
      {"#,###.##", 999.999, "1,000.00"},
      {"+###", 5, "  +5"},
      {"+###", -5, "  -5"},
      {"###-", -5, "  5-"},
      {"###-", 5, "  5 "},
      {"###+", 5, "  5+"},
      {"Score: #### points", 250, "Score:  250 points"},
      {"$##.##", 4.5, "$ 4.50"},
      // Too wide for the positions: written in full after "%".
      {"##", 123, "%123"},
      {"##", -10, "%-10"},
      {"#,###", 12345, "%12,345"},
      {"##.#", 99.96, "%100.0"},
      // A value that rounds to zero loses its sign.
      {"#.##", -0.001, "0.00"},
      {"no field", 5, "no field"},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.picture, c.value), c.text) << c.picture;
}

TEST(FormatNumber, OutFormAndValuesThatAreNotNumbers) {
  std::string text = "old";
  FormatNumber("##.#", 1.25, text);
  EXPECT_EQ(text, " 1.2");
  EXPECT_EQ(FormatNumber("###.##", INFINITY), "%inf");
  EXPECT_EQ(FormatNumber("+###", -INFINITY), "%-inf");
  EXPECT_EQ(FormatNumber("###", 1e20), "%100000000000000000000");
}

}  // namespace
