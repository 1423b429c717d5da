// A game the call ends before the caller quits it: the time runs out, the caller idles, the
// line drops. The game is recorded as a quit records it, before the closing screen or the
// hang-up and without the questions that follow a quit; a game without an answer is not; a
// failure while recording goes to the trap; and the line dropping in the middle of recording
// leaves the score table whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/score_file.h"
#include "tests/support/game_call.h"
#include "tests/support/score_fixture.h"

namespace {

using testing_support::FileBytes;
using testing_support::GameCall;
using testing_support::Player;
using testing_support::Prompt;
using testing_support::Screen;

constexpr const char* kGameRow = "10,SYSOP, 1, 1,,,0,,1,03-14-1995";

bool Has(const std::string& text, const std::string& needle) {
  return text.find(needle) != std::string::npos;
}

// The table's rows in use, as the score file holds them.
std::vector<std::string> RowsInUse() {
  hostkit::ReadScoreFile("TWINCLUE.SCR");
  const auto& scores = hostkit::CurrentCall().scores;
  return std::vector<std::string>(scores.ScoreTable.begin() + 1,
                                  scores.ScoreTable.begin() + 1 + scores.ScoreEntryCount);
}

// Files left in the call's folder beside the ones the game keeps there.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
  return names;
}

// True while the score file's replacement is being written beside it.
bool WritingTheScoreFile() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("TWINCLUE.SCR.") && name.ends_with(".tmp")) return true;
  }
  return false;
}

// The ways a call ends that the caller did not choose, done to the call at the moment the
// caller would type the next key.
struct CallEnd {
  const char* what;
  std::function<void(GameCall&)> end;
  // The text the door shows the caller as the call ends, before the score.
  const char* notice;
  bool hang_up;
};

const std::vector<CallEnd> kEnds = {
    {"the time runs out",
     [](GameCall& g) {
       // The time runs on to 30 seconds before the end of the allowance.
       auto& call = g.call();
       const int64_t end = call.call().time.start_second + call.shared().TimeAllowedSeconds;
       call.clock().Advance((end - 30) * 1'000'000'000 - call.clock().MonotonicNanos());
     },
     "Line 16", false},
    // The next key comes after five minutes, which the fake clock makes cost nothing.
    {"the caller idles", [](GameCall& g) { g.call().line().Receive("Z", 301); }, "Line 18", false},
    {"the line drops", [](GameCall& g) { g.call().line().DropCarrier(); }, "", true},
};

// Plays one puzzle right; at the next guess (or, with in_pause, in the pause after the answer)
// the call ends as c says. The reply then typed is never read.
void PlayOneAnswerThenEnd(GameCall& game, const CallEnd& c, bool in_pause = false) {
  int guesses = 0;
  bool ended = false;
  Player player;
  player.guess = [&](const Screen&) -> std::string {
    if (++guesses == 1) return "PEPPER";
    if (!ended) c.end(game);
    ended = true;
    return "X";
  };
  player.look = [&](const Screen&, Prompt prompt) {
    if (in_pause && prompt == Prompt::kPause && !ended) {
      c.end(game);
      ended = true;
    }
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
}

TEST(UnfinishedGame, EachEndTheCallerDidNotChooseRecordsTheGameFirst) {
  for (const CallEnd& c : kEnds) {
    for (const bool in_pause : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (in_pause ? ", in the pause after the answer" : ""));
      GameCall game({"SALT PEPPER"});
      PlayOneAnswerThenEnd(game, c, in_pause);

      // One right answer out of one, the uncounted answer of the pause included.
      EXPECT_EQ(RowsInUse(), std::vector<std::string>{kGameRow});
      EXPECT_TRUE(Has(FileBytes("TWINBULL.TXT"), "SYSOP")) << FileBytes("TWINBULL.TXT");
      const std::string& sent = game.sent();
      // No question of a quit: neither the list nor another game.
      EXPECT_FALSE(Has(sent, "see the score list"));
      EXPECT_FALSE(Has(sent, "play again"));
      const auto farewell = sent.find("Thanks for playing at The Lantern BBS!");
      if (c.hang_up) {
        // The caller is gone: the first print of the recording, after the table is written,
        // finds the line down and takes the hang-up path.
        EXPECT_EQ(farewell, std::string::npos);
        EXPECT_TRUE(Has(game.call().console().output(), "Carrier Lost!"));
      } else {
        // The notice, the score, then the closing screen.
        const auto score = sent.find("Your score for this game: 10");
        EXPECT_LT(sent.find(c.notice), score);
        EXPECT_LT(score, farewell);
        EXPECT_NE(farewell, std::string::npos);
      }
      EXPECT_EQ(game.prompts().LogText(), "");
    }
  }
}

TEST(UnfinishedGame, AGameWithoutAnAnswerRecordsNothing) {
  for (const CallEnd& c : kEnds) {
    SCOPED_TRACE(c.what);
    GameCall game({"SALT PEPPER"});
    const std::string table = FileBytes("TWINCLUE.SCR");
    Player player;
    bool ended = false;
    player.guess = [&](const Screen&) -> std::string {
      if (!ended) c.end(game);
      ended = true;
      return "X";
    };
    EXPECT_EQ(game.Play(player.Reply()), 0);
    EXPECT_EQ(FileBytes("TWINCLUE.SCR"), table);
    EXPECT_FALSE(Has(game.sent(), "Your score for this game"));
  }
}

// A quit records the game once: the end of the call after it records nothing more.
TEST(UnfinishedGame, AGameQuitAndRecordedIsNotRecordedAgainWhenTheTimeRunsOut) {
  GameCall game({"SALT PEPPER"});
  int guesses = 0;
  Player player;
  player.guess = [&](const Screen&) -> std::string { return ++guesses == 1 ? "PEPPER" : "Q"; };
  player.look = [&](const Screen&, Prompt prompt) {
    if (prompt == Prompt::kPlayAgain) kEnds[0].end(game);
  };
  EXPECT_EQ(game.Play(player.Reply()), 0);
  EXPECT_EQ(RowsInUse(), std::vector<std::string>{kGameRow});
  EXPECT_TRUE(Has(game.sent(), "Line 16"));
}

// What happens to the recording at a step of the score file's write, while the time-up end
// records the game.
struct MidRecording {
  const char* what;
  std::function<void(GameCall&)> at_write;
  bool recorded;  // the table holds the game afterwards, else it is the old one byte for byte
  bool logged;    // the trap reported a failure
  bool hang_up;   // the call ended on the hang-up path, without the closing screen
};

TEST(UnfinishedGame, TheLineDroppingOrAFailureMidRecordingLeavesTheTableWhole) {
  const std::vector<MidRecording> cases = {
      // SIGHUP in the middle of the write: the write goes on, and the hang-up follows it.
      {"the line drops", [](GameCall& g) { g.call().line().DropCarrier(); }, true, false, true},
      // The end of the call cuts the write off half way (as a killed process would).
      {"the call is cut off",
       [](GameCall& g) {
         g.call().line().DropCarrier();
         hostkit::EndCall();
       },
       false, false, true},
      // The disk fills up: the trap reports and logs it and sees the caller off.
      {"the disk is full",
       [](GameCall&) {
         throw hostkit::DoorFailure{hostkit::kErrDiskFull, 61500};
       },
       false, true, false},
  };
  for (const MidRecording& c : cases) {
    SCOPED_TRACE(c.what);
    GameCall game({"SALT PEPPER"});
    const std::string table = FileBytes("TWINCLUE.SCR");
    // Half way through the score file's new contents, beside it under a temporary name.
    bool done = false;
    game.call().call().scores.files.at_step = [&](hostkit::FileStep step) {
      if (step != hostkit::FileStep::kWriteHalf || done || !WritingTheScoreFile()) return;
      done = true;
      c.at_write(game);
    };
    PlayOneAnswerThenEnd(game, kEnds[0]);

    if (c.recorded) {
      EXPECT_EQ(RowsInUse(), std::vector<std::string>{kGameRow});
    } else {
      EXPECT_EQ(FileBytes("TWINCLUE.SCR"), table);
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(Has(game.prompts().LogText(), "HOSTKIT Error 61 in Line 61500"), c.logged)
        << game.prompts().LogText();
    EXPECT_EQ(Has(game.sent(), "Thanks for playing at The Lantern BBS!"), !c.hang_up);
    EXPECT_EQ(Has(game.call().console().output(), "Carrier Lost!"), c.hang_up);
  }
}

}  // namespace
