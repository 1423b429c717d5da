// The leader list as the caller sees it: the rows laid out to the column, each part in the
// colour its prompt line gives (a code, a short code, an escape sequence, or its own), the
// header lines centred, and a 40-column caller switched to 80 columns and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostkit/output/output.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/score_file.h"
#include "tests/support/score_fixture.h"
#include "tests/support/screen.h"

namespace {

using testing_support::Rec;
using testing_support::ScoreFileTexts;
using testing_support::Screen;

// Screen rows of the list: a blank row, the title, the date line, a blank row, the number and
// leader lines, a blank row, the two headings, then the table.
constexpr int kTitleRow = 2;
constexpr int kDateRow = 3;
constexpr int kNumberRow = 5;
constexpr int kLeaderRow = 6;
constexpr int kFirstTableRow = 10;
constexpr int kFooterRow = 23;

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

class LeaderList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int line = 4; line <= 12; ++line) fixture.prompts.SetLine(line, "");
    fixture.prompts.SetLine(13, "[any key]");
    fixture.prompts.SetLine(32, "Scores as of @DATE@ @TIME@");
    fixture.prompts.SetLine(33, "Season @OPTEXT@");
    fixture.prompts.SetLine(35, "Last leader: @PREVIOUSLEADERNAME@ with @PREVIOUSLEADERSCORE@");
  }

  // Shows the list of the table given and returns what the caller saw.
  void Show(const std::vector<std::string>& rows, ScoreFileTexts texts = {}) {
    fixture.WriteScoreFile(texts, rows);
    hostkit::ReadScoreFile(fixture.score_path());
    fixture.call.line().Receive(" ", 1);
    fixture.call.line().ClearSent();
    hostkit::ShowScoreList();
    screen.Feed(fixture.call.line().sent());
  }

  testing_support::ScoreFixture fixture;
  Screen screen;
};

TEST_F(LeaderList, RowsAreLaidOutToTheColumn) {
  struct Case {
    int16_t extras;
    std::string row1;
  };
  for (const Case& c : {
           Case{2, Blanks(6) + " 1. JOHN DOE" + Blanks(30) + "50" + Blanks(9) + " 5" + Blanks(9) +
                       " 7"},
           Case{0, Blanks(18) + " 1. JOHN DOE" + Blanks(30) + "50"},
           Case{3, " 1. JOHN DOE" + Blanks(30) + "50" + Blanks(9) + " 5" + Blanks(9) + " 7" +
                       Blanks(9) + "X9"},
       }) {
    testing_support::ScoreFixture fresh;
    fresh.call.call().identity.extra_score_count = c.extras;
    fresh.prompts.SetLine(13, "[any key]");
    fresh.WriteScoreFile({}, {"50,JOHN DOE, 5, 7,X9,,1,,3,01-01-1995", Rec("40", "ANN")});
    hostkit::ReadScoreFile(fresh.score_path());
    fresh.call.line().Receive(" ", 1);
    hostkit::ShowScoreList();
    Screen seen;
    seen.Feed(fresh.call.line().sent());

    EXPECT_EQ(seen.Row(kFirstTableRow), c.row1) << "extras " << c.extras;
    // Rows beyond those in use show their placeholder records; row 12 has its two-digit rank.
    const std::string indent = Blanks(static_cast<size_t>(18 - 6 * c.extras));
    EXPECT_EQ(seen.Row(kFirstTableRow + 11).substr(0, indent.size() + 15),
              indent + "12. Nobody yet ")
        << "extras " << c.extras;
  }
}

TEST_F(LeaderList, PartsTakeTheirDefaultColours) {
  Show({Rec("50", "JOHN DOE")});
  const std::string row = screen.Row(kFirstTableRow);
  const int rank = 7;
  const int name = static_cast<int>(row.find("JOHN")) + 1;
  const int score = static_cast<int>(row.find("50")) + 1;
  struct Expect {
    int row;
    int column;
    int foreground;
  };
  for (const Expect& e :
       {Expect{kTitleRow, 1, 13}, Expect{kDateRow, 30, 15}, Expect{kNumberRow, 37, 14},
        Expect{kLeaderRow, 30, 14}, Expect{8, 1, 12}, Expect{9, 1, 11},
        Expect{kFirstTableRow, rank, 15}, Expect{kFirstTableRow, name, 10},
        Expect{kFirstTableRow, score, 15}, Expect{kFooterRow, 1, 13}}) {
    EXPECT_EQ(screen.At(e.row, e.column).foreground, e.foreground)
        << "row " << e.row << " column " << e.column << "\n"
        << screen.Text();
    EXPECT_EQ(screen.At(e.row, e.column).background, 0) << "row " << e.row;
  }
}

TEST_F(LeaderList, ColourLineAsCodeShortCodeEscapeOrOther) {
  struct Case {
    std::string line;
    int foreground;
    int background;
  };
  for (const Case& c : {Case{"@X0E", 14, 0}, Case{"@X1A", 10, 1}, Case{"@0E@", 14, 0},
                        Case{"\x1b[1;33;44m", 14, 1}, Case{"", 13, 0}, Case{"just words", 13, 0}}) {
    testing_support::ScoreFixture fresh;
    fresh.prompts.SetLine(4, c.line);
    fresh.prompts.SetLine(13, "[any key]");
    fresh.WriteScoreFile({}, {});
    hostkit::ReadScoreFile(fresh.score_path());
    fresh.call.line().Receive(" ", 1);
    hostkit::ShowScoreList();
    Screen seen;
    seen.Feed(fresh.call.line().sent());
    ASSERT_EQ(seen.Row(kTitleRow), "TITLE");
    EXPECT_EQ(seen.At(kTitleRow, 1).foreground, c.foreground) << "line '" << c.line << "'";
    EXPECT_EQ(seen.At(kTitleRow, 1).background, c.background) << "line '" << c.line << "'";
  }
}

TEST_F(LeaderList, HeaderLinesAreCentred) {
  // The call starts at 14:05:30, so that its time is not up.
  fixture.call.clock().SetTimeOfDay(14 * 3600 + 5 * 60 + 30);
  fixture.call.call().time_rules.start_seconds = fixture.call.clock().SecondsOfDay();
  ScoreFileTexts texts;
  texts.line1 = " 1, 1, 0, 2, 0, 0, 7,";
  texts.previous_leader = Rec("120", "OLD KING");
  Show({}, texts);
  // The fake clock's date is 03-14-1995.
  EXPECT_EQ(screen.Row(kDateRow), Blanks(26) + "Scores as of 03-14-1995 14:05");
  EXPECT_EQ(screen.Row(kNumberRow), Blanks(36) + "Season 7");
  EXPECT_EQ(screen.Row(kLeaderRow), Blanks(25) + "Last leader: OLD KING with 120");
}

TEST_F(LeaderList, FortyColumnCallerSeesItAtEightyAndGetsFortyBack) {
  auto& door = fixture.call.call();
  door.output.screen_width = 40;
  hostkit::SetColour(14, 1);
  Show({Rec("50", "JOHN DOE", " 5", " 7")});

  const std::string& sent = fixture.call.line().sent();
  const auto to_80 = sent.find("\x1b[=3h");
  const auto clear = sent.find("\x1b[2J");
  const auto to_40 = sent.rfind("\x1b[=1h");
  ASSERT_NE(to_80, std::string::npos);
  ASSERT_NE(to_40, std::string::npos);
  EXPECT_LT(to_80, clear);
  EXPECT_GT(to_40, sent.find("FOOTER"));
  EXPECT_EQ(door.output.screen_width, 40);
  EXPECT_EQ(door.output.current_foreground, 14);
  EXPECT_EQ(door.output.current_background, 1);
  // Laid out and centred for 80 columns.
  EXPECT_EQ(screen.Row(kFirstTableRow).size(), 72u);
  EXPECT_EQ(screen.Row(kDateRow), Blanks(26) + "Scores as of 03-14-1995 12:00");
}

// A game that loads no entry at start-up has not read the table when the list is first asked
// for.
TEST_F(LeaderList, ReadsTheTableWhenNotReadYet) {
  fixture.WriteScoreFile({}, {Rec("77", "ANN")});
  fixture.call.line().Receive(" ", 1);
  hostkit::ShowScoreList();
  screen.Feed(fixture.call.line().sent());
  EXPECT_NE(screen.Row(kFirstTableRow).find("ANN"), std::string::npos) << screen.Text();
}

// Names from drop files are the callers' own text: a colour code in one shows as the text it
// is, control bytes as '?', and a long name is cut to what the table holds, so that the score
// and the columns after it stay where they are and no row wraps.
TEST_F(LeaderList, NamesShowAsTextCutToTheirColumn) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::string alias(318, 'A');
  for (const Case& c :
       {Case{"@X0EBOB", "@X0EBOB"}, Case{"BOB@X4F@X", "BOB@X4F@X"}, Case{"@0E@SUE", "@0E@SUE"},
        Case{"ROB\x9B"
             "1m",
             "ROB?1m"},
        Case{alias, alias.substr(0, 30)}}) {
    testing_support::ScoreFixture fresh;
    fresh.call.call().identity.extra_score_count = 2;
    fresh.prompts.SetLine(13, "[any key]");
    fresh.WriteScoreFile({}, {Rec("50", c.name, " 5", " 7")});
    hostkit::ReadScoreFile(fresh.score_path());
    fresh.call.line().Receive(" ", 1);
    hostkit::ShowScoreList();
    Screen seen;
    seen.Feed(fresh.call.line().sent());
    const std::string row = Blanks(6) + " 1. " + c.shown + Blanks(38 - c.shown.size()) + "50" +
                            Blanks(9) + " 5" + Blanks(9) + " 7";
    EXPECT_EQ(seen.Row(kFirstTableRow), row) << seen.Text();
    // The name keeps its own colour, and the row after it is the next rank.
    EXPECT_EQ(seen.At(kFirstTableRow, 12).foreground, 10) << c.shown;
    EXPECT_EQ(seen.Row(kFirstTableRow + 1).substr(0, 10), Blanks(6) + " 2. ") << seen.Text();
  }
}

// The table is a file others may have written: the previous leader's name and score and every
// row's score and extra columns reach the caller with control bytes as '?', as names do.
TEST_F(LeaderList, TableTextsShowControlBytesAsText) {
  fixture.call.call().identity.extra_score_count = 2;
  ScoreFileTexts texts;
  texts.previous_leader = Rec("1\x1b[2J", "OLD\aKING\x1b]2;X");
  Show({Rec("5\x1b[2J", "ANN", "\a7",
            "\x9b"
            "8")},
       texts);
  EXPECT_NE(screen.Row(kLeaderRow).find("Last leader: OLD?KING?]2;X with 1?[2J"), std::string::npos)
      << screen.Text();
  EXPECT_EQ(screen.Row(kFirstTableRow),
            Blanks(6) + " 1. ANN" + Blanks(32) + "5?[2J" + Blanks(9) + "?7" + Blanks(9) + "?8")
      << screen.Text();
  const std::string& sent = fixture.call.line().sent();
  EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
  EXPECT_EQ(sent.find('\a'), std::string::npos);
  EXPECT_EQ(sent.find('\x9b'), std::string::npos);
}

}  // namespace
