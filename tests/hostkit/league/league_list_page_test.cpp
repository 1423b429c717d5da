// The league page and bulletins: rows in fixed columns that hold any names within 79 columns,
// the plain bulletin as the page's text, and the coded one with the raw colour lines in front
// of the parts and names that colour nothing.
#include <gtest/gtest.h>

#include "hostkit/league/league_list_page.h"
#include "tests/hostkit/league/league_fixture.h"

namespace {

using namespace league_testing;

std::vector<LeagueListRow> Rows() {
  return {{Row(120, "ANN"), {21, 1, 1}, "Board One"},
          {Row(-30, std::string(30, 'N')), {21, 1, 2}, std::string(40, 'B')},
          {LeagueRow{5, "@X4FRED", {" 1"}, ""}, {21, 1, 3}, "@X1Fx"}};
}

const LeagueListTexts kTexts{
    "Winter Cup", "   Scores as of 01-03-2027 07:40", {"Correct", "Attempted"}};

TEST(LeagueListPage, RowsKeepTheirColumns) {
  const auto lines = LeagueListPage(Rows(), kTexts, 3);
  const std::string plain = LeaguePlainBulletin(lines);
  EXPECT_NE(plain.find("League: Winter Cup\r\n"), std::string::npos);
  EXPECT_NE(plain.find("\r\n   Scores as of 01-03-2027 07:40\r\n"), std::string::npos);
  EXPECT_NE(plain.find("3 boards in the league"), std::string::npos);
  // The rows are lines 7 to 9 of the page; every column starts where the heading's does.
  const std::string heading = LeaguePlainBulletin({lines[4]});
  const std::string first = LeaguePlainBulletin({lines[6]});
  const std::string long_names = LeaguePlainBulletin({lines[7]});
  EXPECT_EQ(first.find("ANN"), heading.find("Name"));
  EXPECT_EQ(first.find("Board One"), heading.find("Board"));
  EXPECT_EQ(first.find("120") + 3, heading.find("Score") + 5);
  EXPECT_EQ(first.find("  9\r\n") + 3, heading.find("Attempted") + 9);
  EXPECT_EQ(first.size(), heading.size());
  EXPECT_EQ(long_names.size(), heading.size());
  EXPECT_LE(heading.size(), 79u + 2);
  EXPECT_EQ(first.substr(0, first.find("ANN")).find(" 1. "), heading.find("No."));
}

TEST(LeagueListPage, CodedBulletinCarriesColourLines) {
  const auto lines = LeagueListPage(Rows(), kTexts, 3);
  const auto colour = [](int16_t n) { return "<" + std::to_string(n) + ">"; };
  const std::string coded = LeagueCodedBulletin(lines, colour);
  EXPECT_TRUE(coded.starts_with("<3>\r\n\r\n<4>"));
  EXPECT_NE(coded.find(" 3. <10>@x4FRED"), std::string::npos) << coded;
  EXPECT_NE(coded.find("@x1Fx"), std::string::npos);
  EXPECT_EQ(coded.find("@X"), std::string::npos);
  // Without the colour lines it is the plain bulletin.
  std::string stripped = coded.substr(5);
  for (size_t at; (at = stripped.find('<')) != std::string::npos;)
    stripped.erase(at, stripped.find('>', at) - at + 1);
  std::string plain = LeaguePlainBulletin(lines);
  for (size_t at; (at = plain.find("@X")) != std::string::npos;) plain[at + 1] = 'x';
  EXPECT_EQ(stripped, plain);
}

}  // namespace
