// A turn of the game as the caller sees it: the puzzle line of each pass with its colours, the
// input under the masked part and its length limit, the answer check, the queue of a pass and
// the score line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/game_call.h"
#include "tests/support/score_fixture.h"

namespace {

using testing_support::GameCall;
using testing_support::Player;
using testing_support::Prompt;
using testing_support::RecordOnScreen;
using testing_support::Screen;

int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// The column (1-based) at which needle starts on a row, 0 when it is not there.
int ColumnOf(const Screen& screen, int row, const std::string& needle) {
  const auto at = screen.RawRow(row).find(needle);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST(PuzzleTurn, OneRecordThroughBothPassesThenCompleted) {
  GameCall game({"ABC DEF"});
  int guesses = 0;
  int pauses = 0;
  Player player;
  player.guess = [&](const Screen& s) -> std::string {
    ++guesses;
    SCOPED_TRACE(guesses);
    if (guesses == 1) {
      // The rows above the puzzle: text, a word on it and that word's colour.
      struct Row {
        int row;
        std::string text, word;
        int colour;
      };
      for (const Row& r : {
               Row{1, "T W I N   C L U E S", "T W", 15},
               Row{2, "v2.5", "v2.5", 15},
               Row{4, "brought to you", "brought", 9},
               Row{5, "by", "by", 9},
               Row{6, "The Lantern BBS", "Lantern", 14},
               Row{10, "(0 out of 0) Your score is: 0", "Your", 13},
               Row{12, "(60 mins. left) Press (Q) to quit, (H) for help or (S) for scores.",
                   "Press", 14},
               Row{14, "Twin Clues (1 out of 1):", "Twin", 15},
               Row{16, "Hint:", "Hint", 15},
           }) {
        SCOPED_TRACE(r.row);
        const std::string shown = s.Row(r.row);
        const auto lead = shown.find_first_not_of(' ');
        EXPECT_EQ(shown.substr(lead == std::string::npos ? 0 : lead), r.text);
        const int column = ColumnOf(s, r.row, r.word);
        EXPECT_GT(column, 0);
        if (column > 0) {
          EXPECT_EQ(s.At(r.row, column).foreground, r.colour);
        }
      }
      for (int row : {3, 7, 8, 9, 11, 13, 15, 17}) EXPECT_EQ(s.Row(row), "") << row;
      // Centred rows: the title's 19 characters behind 31 blanks.
      EXPECT_EQ(ColumnOf(s, 1, "T"), 32);
      EXPECT_EQ(ColumnOf(s, 14, "Twin"), 1);
      // First pass: the shown part in bright green, the stars in bright cyan, the input under
      // the stars.
      EXPECT_EQ(s.Row(18), "ABC ***");
      for (int column = 1; column <= 3; ++column) EXPECT_EQ(s.At(18, column).foreground, 10);
      for (int column = 5; column <= 7; ++column) EXPECT_EQ(s.At(18, column).foreground, 11);
      EXPECT_EQ(s.CursorRow(), 19);
      EXPECT_EQ(s.CursorColumn(), 5);
      // Only three characters go in: "DEF" is right.
      return "defg";
    }
    // Second pass: the first part hidden, all in bright cyan; the input starts the next row.
    EXPECT_EQ(s.Row(18), "*** DEF");
    for (int column : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(s.At(18, column).foreground, 11);
    EXPECT_EQ(s.CursorRow(), 19);
    EXPECT_EQ(s.CursorColumn(), 1);
    // Four characters go in, the blank's place included: "ABCD" is wrong, the same puzzle comes
    // back at once, and "abc" is right.
    return guesses == 2 ? "abcde" : "abc";
  };
  player.look = [&](const Screen& s, Prompt prompt) {
    if (prompt == Prompt::kPause) {
      ++pauses;
      SCOPED_TRACE(pauses);
      const int bells = game.call().speaker().bells;
      const int verdict = ColumnOf(s, 21, pauses == 2 ? "Sorry" : "Congratulations");
      ASSERT_GT(verdict, 0) << s.Text();
      EXPECT_TRUE(s.At(21, verdict).blink);
      if (pauses == 1) {
        EXPECT_EQ(s.Row(19), "    DEF");
        EXPECT_EQ(s.At(19, 5).foreground, 11);
        EXPECT_EQ(bells, 1);
        EXPECT_EQ(s.Row(21).substr(23), "Congratulations, you got it right!");
        EXPECT_EQ(s.At(21, verdict).foreground, 13);
      } else if (pauses == 2) {
        EXPECT_EQ(s.Row(19), "ABCD");
        EXPECT_EQ(bells, 2);
        EXPECT_NE(s.Row(21).find("Sorry, but that was the wrong answer."), std::string::npos);
        EXPECT_EQ(s.At(21, verdict).foreground, 12);
      }
    }
    if (prompt == Prompt::kPlayAgain) {
      const int done = ColumnOf(s, 12, "Congratulations, you've completed the database!");
      ASSERT_GT(done, 0) << s.Text();
      EXPECT_EQ(done, 18);  // centred: 47 characters behind 17 blanks
      EXPECT_EQ(s.At(12, done).foreground, 14);
      EXPECT_TRUE(s.At(12, done).blink);
    }
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  EXPECT_EQ(guesses, 3);
  EXPECT_EQ(pauses, 3);
  EXPECT_FALSE(game.caller().stuck());
  EXPECT_NE(game.sent().find("Your score for this game: 10"), std::string::npos);
}

TEST(PuzzleTurn, MaskingAndAnswersOfBothPasses) {
  struct Case {
    std::string text;
    std::string first_row, first_answer, second_row, second_answer;
  };
  const std::vector<Case> cases = {
      // The blank inside the hidden part must be typed.
      {"ICE CREAM CONE", "ICE ***** ****", "cream cone", "*** CREAM CONE", "ICE"},
      {"ROUTE 66", "ROUTE ##", "66", "***** 66", "route"},
      // The second pass takes the blank after the hidden word, which the caller cannot see:
      // it is not judged.
      {"FISH BOWL", "FISH ****", "bowl", "**** BOWL", "fish "},
      // Fill bytes before the text do not split it; without a blank the second pass hides
      // nothing and the empty answer is right.
      {std::string("\0\0  word", 8), "****", "WORD", "WORD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_row);
    GameCall game({c.text});
    std::vector<std::string> rows;
    Player player;
    player.guess = [&](const Screen& s) {
      rows.push_back(s.Row(18));
      return rows.size() == 1 ? c.first_answer : c.second_answer;
    };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    EXPECT_EQ(rows, (std::vector<std::string>{c.first_row, c.second_row}));
    EXPECT_EQ(Count(game.sent(), "Congratulations, you got it right!"), 2);
    EXPECT_EQ(Count(game.sent(), "Sorry"), 0);
    EXPECT_NE(game.sent().find("completed the database"), std::string::npos);
  }
}

// HINT puts the first letter of the hidden half on the "Hint:" row, in the masked part's colour,
// in both passes; every other row, the input and the scoring are as without it, and without it
// the row is the bare "Hint:". A hidden half with nothing in it gives no hint.
TEST(PuzzleTurn, TheHintIsTheFirstLetterOfTheHiddenHalfAndNothingElse) {
  struct Case {
    std::string text;
    std::string first_hint, second_hint;
    std::string first_answer, second_answer;
  };
  for (const Case& c : {Case{"ICE CREAM CONE", "Hint: C", "Hint: I", "CREAM CONE", "ICE"},
                        Case{"ROUTE 66", "Hint: 6", "Hint: R", "66", "ROUTE"},
                        Case{"WORD", "Hint: W", "Hint:", "WORD", ""}}) {
    SCOPED_TRACE(c.text);
    std::vector<std::vector<std::string>> screens[2];
    int hint_colour = -1;
    for (bool hint : {false, true}) {
      GameCall game({c.text});
      Player player;
      player.guess = [&](const Screen& s) {
        auto& rows = screens[hint].emplace_back();
        for (int row = 1; row <= 25; ++row) rows.push_back(s.Row(row));
        rows.push_back(std::to_string(s.CursorColumn()));
        if (hint && s.Row(16).size() > 5) hint_colour = s.At(16, 7).foreground;
        return screens[hint].size() == 1 ? c.first_answer : c.second_answer;
      };
      twinclue::GameOptions options;
      options.hint = hint;
      EXPECT_EQ(game.Play(player.Reply(), options), 0);
      EXPECT_EQ(Count(game.sent(), "Congratulations, you got it right!"), 2);
      EXPECT_NE(game.sent().find("completed the database"), std::string::npos);
    }
    ASSERT_EQ(screens[0].size(), 2u);
    ASSERT_EQ(screens[1].size(), 2u);
    EXPECT_EQ(screens[0][0][15], "Hint:");
    EXPECT_EQ(screens[0][1][15], "Hint:");
    EXPECT_EQ(screens[1][0][15], c.first_hint);
    EXPECT_EQ(screens[1][1][15], c.second_hint);
    EXPECT_EQ(hint_colour, 11);
    for (auto& pass : {0, 1}) {
      screens[0][pass][15] = screens[1][pass][15] = "";
      EXPECT_EQ(screens[1][pass], screens[0][pass]) << "pass " << pass + 1;
    }
  }
}

// The first-pass answers of the three-record database used below, by record number.
const std::vector<std::string> kThree = {"SALT PEPPER", "KNIFE FORK", "CUP SAUCER"};
std::string RightPartOf(int record) {
  const std::string& text = kThree.at(static_cast<size_t>(record - 1));
  return text.substr(text.find(' ') + 1);
}

TEST(PuzzleTurn, MissedPuzzleGoesToTheBackAndTheLastIsAskedAgainAtOnce) {
  GameCall game(kThree);
  // Wrong, right, right, wrong, right: the first puzzle comes back after the other two, and
  // as the last of the pass it comes back again at once.
  const std::vector<bool> right = {false, true, true, false, true};
  std::vector<int> seen;
  std::string score_row;
  std::string sixth_puzzle_row;
  Player player;
  player.guess = [&](const Screen& s) -> std::string {
    if (seen.size() == right.size()) {
      score_row = s.Row(10);
      sixth_puzzle_row = s.Row(18);
      EXPECT_EQ(s.At(10, 38).text, "Y");
      EXPECT_EQ(s.At(10, 38).foreground, 13);
      EXPECT_EQ(s.At(10, 53).text, "1");
      EXPECT_EQ(s.At(10, 53).foreground, 15);
      EXPECT_EQ(s.At(10, 25).foreground, 15);  // the bracket
      EXPECT_EQ(s.At(10, 26).foreground, 12);  // a digit in brackets
      return "Q";
    }
    const int record = RecordOnScreen(s);
    const bool answer_right = right[seen.size()];
    seen.push_back(record);
    return answer_right ? RightPartOf(record) : "NOTHING";
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(std::set<int>(seen.begin(), seen.begin() + 3).size(), 3u);
  EXPECT_EQ(seen[3], seen[0]);
  EXPECT_EQ(seen[4], seen[0]);
  // 3 right out of 5 with a score of 10: the label and score take 31 characters, which puts
  // 23.5 blanks in front, rounded to the even 24.
  EXPECT_EQ(score_row, std::string(24, ' ') + "(3 out of 5) Your score is: 10");
  // The sixth turn is the first of the second pass.
  EXPECT_EQ(sixth_puzzle_row.substr(0, 1), "*");
}

TEST(PuzzleTurn, ScoreGoesBelowZero) {
  GameCall game(kThree);
  int guesses = 0;
  std::string score_row;
  Player player;
  player.guess = [&](const Screen& s) -> std::string {
    if (++guesses < 3) return "NOTHING";
    score_row = s.Row(10);
    return "Q";
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  EXPECT_EQ(score_row, std::string(24, ' ') + "(0 out of 2) Your score is: -20");
}

// A score or a count at its 16-bit limit stays there: 32760 + 10 is 32767, -32765 - 10 is
// -32768, and the counts stop at 32767, on the screen and in the score table alike.
TEST(PuzzleTurn, ScoreAndCountersStopAtTheirLimits) {
  GameCall game({"SALT PEPPER"});
  std::vector<std::string> score_rows;
  Player player;
  player.guess = [&](const Screen& s) -> std::string {
    score_rows.push_back(s.Row(10));
    auto& state = game.game();
    switch (score_rows.size()) {
      case 1:
        state.tally.score = 32760;
        state.tally.correct = 32767;
        state.tally.attempted = 32767;
        game.call().call().scores.CallerPlayCount = 32767;
        return "PEPPER";
      case 2:
        state.tally.score = -32765;
        return "WRONG";
      default:
        return "Q";
    }
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  ASSERT_EQ(score_rows.size(), 3u);
  EXPECT_NE(score_rows[1].find("(32767 out of 32767) Your score is: 32767"), std::string::npos)
      << score_rows[1];
  EXPECT_NE(score_rows[2].find("(32767 out of 32767) Your score is: -32768"), std::string::npos)
      << score_rows[2];
  EXPECT_NE(game.sent().find("Your score for this game: -32768"), std::string::npos);
  // Score, name, the two counts, ..., games played and the date.
  const std::string table = testing_support::FileBytes("TWINCLUE.SCR");
  EXPECT_NE(table.find("-32768,SYSOP, 32767, 32767,"), std::string::npos) << table;
  EXPECT_NE(table.find(",32767,03-14-1995\r\n"), std::string::npos) << table;
}

}  // namespace
