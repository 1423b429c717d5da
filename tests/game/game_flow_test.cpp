// The game's flow over whole calls: the offer of help, the command keys, quitting and playing
// again, the end of the database, and a database that is missing or holds no puzzle.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_call.h"

namespace {

using testing_support::GameCall;
using testing_support::kHelpText;
using testing_support::Player;
using testing_support::Prompt;
using testing_support::RecordOnScreen;
using testing_support::Screen;

bool Has(const std::string& text, const std::string& needle) {
  return text.find(needle) != std::string::npos;
}

TEST(GameFlow, OnlyYesToTheFirstQuestionShowsTheHelp) {
  struct Case {
    std::string answer;
    bool help;
  };
  for (const Case& c :
       {Case{"y", true}, Case{"Y", true}, Case{"", false}, Case{"n", false}, Case{"x", false}}) {
    SCOPED_TRACE(c.answer);
    GameCall game({"SALT PEPPER"});
    Player player;
    player.instructions = c.answer;
    player.guess = [](const Screen&) { return "Q"; };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    EXPECT_EQ(Has(game.sent(), kHelpText), c.help);
  }
}

TEST(GameFlow, CommandKeysWinOverAHiddenPartOfThatLetter) {
  struct Case {
    std::string text;
    std::string key;
    std::string shows;  // what the command puts on the caller's screen
  };
  for (const Case& c :
       {Case{"PRESS Q", "q", "Do you want to play again"}, Case{"PRESS H", "h", kHelpText},
        Case{"PRESS S", "s", "H A L L   O F   F A M E"}}) {
    SCOPED_TRACE(c.key);
    GameCall game({c.text});
    std::vector<std::string> screens;
    Player player;
    player.guess = [&](const Screen& s) -> std::string {
      screens.push_back(s.Row(10) + "|" + s.Row(14) + "|" + s.Row(18));
      return screens.size() == 1 ? c.key : "Q";
    };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    EXPECT_TRUE(Has(game.sent(), c.shows));
    EXPECT_FALSE(Has(game.sent(), "Congratulations"));
    EXPECT_FALSE(Has(game.sent(), "Sorry"));
    if (c.key != "q") {
      // The same puzzle again, and the command was no answer.
      ASSERT_EQ(screens.size(), 2u);
      EXPECT_EQ(screens[1], screens[0]);
      EXPECT_TRUE(Has(screens[1], "(0 out of 0)"));
    } else {
      EXPECT_EQ(screens.size(), 1u);
    }
  }
}

TEST(GameFlow, PlayingAgainAfterQuitKeepsThePuzzleAndZeroesTheCounters) {
  const std::vector<std::string> texts = {"SALT PEPPER", "KNIFE FORK", "CUP SAUCER"};
  GameCall game(texts);
  std::vector<std::string> score_rows;
  std::vector<int> records;
  Player player;
  player.play_again = {""};  // Enter alone is another game
  player.guess = [&](const Screen& s) -> std::string {
    score_rows.push_back(s.Row(10));
    records.push_back(RecordOnScreen(s));
    if (records.size() == 1) {
      const std::string& text = texts.at(static_cast<size_t>(records[0] - 1));
      return text.substr(text.find(' ') + 1);
    }
    return "Q";
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(Has(score_rows[1], "(1 out of 1) Your score is: 10"));
  // The new game shows the puzzle that was on the screen at Q, with the counters at 0.
  EXPECT_EQ(records[2], records[1]);
  EXPECT_TRUE(Has(score_rows[2], "(0 out of 0) Your score is: 0"));
  EXPECT_EQ(game.call().shared().ExtraScoreValue1, " 0");
  EXPECT_EQ(game.call().shared().ExtraScoreValue2, " 0");
  EXPECT_TRUE(Has(game.sent(), "Your score for this game: 10"));
}

TEST(GameFlow, AnotherGameAfterTheWholeDatabaseStartsAFreshRun) {
  GameCall game({"ABC DEF"});
  std::vector<std::string> rows;
  Player player;
  player.play_again = {"y"};
  player.guess = [&](const Screen& s) -> std::string {
    rows.push_back(s.Row(18) + "|" + s.Row(10));
    if (rows.size() == 1) return "DEF";
    if (rows.size() == 2) return "ABC";
    return "Q";
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  ASSERT_EQ(rows.size(), 3u);
  // The first pass again, with the counters at 0.
  EXPECT_EQ(rows[2], rows[0]);
  EXPECT_TRUE(Has(rows[2], "(0 out of 0) Your score is: 0"));
}

TEST(GameFlow, DatabaseIsFoundWhateverTheCaseOfItsName) {
  GameCall game({"SALT PEPPER"}, "TwinClue");
  Player player;
  player.guess = [](const Screen&) { return "Q"; };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  EXPECT_TRUE(Has(game.sent(), "Hint:"));
  EXPECT_EQ(game.prompts().LogText(), "");
}

TEST(GameFlow, PuzzleCountFollowsTheFileAtEveryTurn) {
  GameCall game({"SALT PEPPER"});
  std::vector<std::string> rows;
  Player player;
  player.guess = [&](const Screen& s) -> std::string {
    rows.push_back(s.Row(14));
    if (rows.size() == 1) {
      // A record added during the turn counts from the next turn on.
      game.WriteFile("TWINCLUE", testing_support::PuzzleRecord("SALT PEPPER") +
                                     testing_support::PuzzleRecord("KNIFE FORK"));
      return "WRONG";
    }
    return "Q";
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Twin Clues (1 out of 1):", "Twin Clues (1 out of 2):"}));
}

// A failure of the game's own: reported locally, logged under the game's name (with the file
// it concerns on an indented line under it, when there is one), and the call ends through the
// closing screen.
void ExpectGameFailure(GameCall& game, const std::string& error_and_line,
                       const std::string& detail = {}) {
  const std::regex log_line("TWINCLUE " + error_and_line +
                            " on 03-14-1995 at 12:[0-9][0-9]:[0-9][0-9]\\.\r\n" +
                            (detail.empty() ? std::string() : "  " + detail + "\r\n"));
  EXPECT_TRUE(std::regex_match(game.prompts().LogText(), log_line)) << game.prompts().LogText();
  EXPECT_TRUE(Has(game.call().console().output(), error_and_line));
  Screen caller;
  caller.Feed(game.sent());
  EXPECT_GT(caller.FindRow("T W I N   C L U E S"), 0) << caller.Text();
  EXPECT_GT(caller.FindRow("Thanks for playing at The Lantern BBS!"), 0) << caller.Text();
  EXPECT_FALSE(Has(game.sent(), "Hint:"));
}

TEST(GameFlow, MissingDatabaseEndsThroughTheClosingScreen) {
  GameCall game(std::vector<std::string>{});
  Player player;
  player.guess = [](const Screen&) { return "Q"; };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  ExpectGameFailure(game, "Error 53 in Line 1210", "File: TWINCLUE");
}

// A database that is not records of text is some other file under its name (a program found
// letter case aside): refused, naming the file, before a puzzle is drawn. An empty one, or one
// shorter than a record, has no puzzle to draw.
TEST(GameFlow, DatabaseThatIsNotRecordsOfTextIsRefused) {
  using testing_support::PuzzleRecord;
  struct Case {
    std::string bytes;
    std::string error_and_line;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {PuzzleRecord("SALT PEPPER") + PuzzleRecord("KNIFE\x01FORK"), "Error 59 in Line 1270",
       "File: TWINCLUE is no puzzle database: record 2 holds bytes that are not text"},
      {"\x7f"
       "ELF" +
           std::string(48, '\0') + "\x02\x01",
       "Error 59 in Line 1270",
       "File: TWINCLUE is no puzzle database: record 1 holds bytes that are not text"},
      // A program that happens to be whole records, and more of them than a database holds.
      {"\x7f"
       "ELF" +
           std::string(27 * 32767 - 4, '\x01'),
       "Error 59 in Line 1270",
       "File: TWINCLUE is no puzzle database: record 1 holds bytes that are not text"},
      {"", "Error 62 in Line 1230", ""},
      {PuzzleRecord("SALT PEPPER").substr(0, 26), "Error 62 in Line 1230", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_and_line + " " + c.detail);
    GameCall game(std::vector<std::string>{});
    game.WriteFile("TWINCLUE", c.bytes);
    Player player;
    int guesses = 0;
    player.guess = [&](const Screen&) {
      ++guesses;
      return "Q";
    };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    ExpectGameFailure(game, c.error_and_line, c.detail);
    EXPECT_EQ(guesses, 0);
    EXPECT_FALSE(game.caller().stuck());
  }
}

// Databases saved by older tools end in a partial record: a DOS end-of-file byte after the last
// record, or a last record without its line end (which then holds no whole record). The partial
// record is no puzzle; the whole ones play.
TEST(GameFlow, APartialRecordAtTheEndIsIgnored) {
  using testing_support::PuzzleRecord;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string two = PuzzleRecord("SALT PEPPER") + PuzzleRecord("KNIFE FORK");
  for (const Case& c :
       {Case{"end-of-file byte", two + "\x1a"}, Case{"stray byte", two + "x"},
        Case{"last line end missing", two + PuzzleRecord("CUP SAUCER").substr(0, 25)}}) {
    SCOPED_TRACE(c.name);
    GameCall game(std::vector<std::string>{});
    game.WriteFile("TWINCLUE", c.bytes);
    std::vector<std::string> rows;
    Player player;
    player.guess = [&](const Screen& s) -> std::string {
      rows.push_back(s.Row(14));
      const int record = RecordOnScreen(s);
      if (rows.size() == 1) return record == 1 ? "PEPPER" : "FORK";
      return "Q";
    };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) EXPECT_TRUE(row.ends_with("out of 2):")) << row;
    EXPECT_TRUE(Has(game.sent(), "Congratulations, you got it right!"));
    EXPECT_EQ(game.prompts().LogText(), "");
  }
}

}  // namespace
