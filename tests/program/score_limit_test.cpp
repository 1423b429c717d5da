// The score at its limit through the built program on a telnet socket: a script that answers
// every puzzle with Enter alone, as fast as the door takes it, drives the score below -32768.
// It stops there: the screen, the shared score table and its bulletin show -32768, ranked
// below the table's real games, never a wrapped score at the top.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AtGuess;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::ReadWhole;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

// 3,277 wrong answers take a 16-bit score past -32768; a few more show that it stays there.
constexpr int kWrongAnswers = 3280;

// Two games of other callers, so that where the caller's game ranks shows.
constexpr const char* kTableBefore =
    " 1, 1, 0, 2, 2, 0, 1,Twin Clues scores\r\n"
    "TWINBULL.TXT\r\n"
    "TWINBULL.CLR\r\n"
    "0,Nobody yet,0,0,,,1,,0,01-01-1980\r\n"
    "                  T W I N   C L U E S   H A L L   O F   F A M E\r\n"
    "      No. Name                               Score    Correct  Attempted\r\n"
    "      --- ---------------------------------------- ---------- ----------\r\n"
    "120,ANN, 12, 14,,,1,,3,01-02-1994\r\n"
    "50,BOB, 5, 9,,,1,,1,01-02-1994\r\n";

std::string Placeholders(int rows) {
  std::string text;
  for (int i = 0; i < rows; ++i) text += "0,Nobody yet,0,0,,,1,,0,01-01-1980\r\n";
  return text;
}

// The score row shows this many answers and no right one.
bool ShowsAnswers(const Screen& s, int answers) {
  return s.Row(10).find("(0 out of " + std::to_string(answers) + ")") != std::string::npos;
}

// The guess prompt has been printed: the cursor stands under the stars, after the shown word.
bool AtPrompt(const Screen& s, int answers) {
  if (!AtGuess(s) || !ShowsAnswers(s, answers)) return false;
  const auto blank = s.Row(18).find(' ');
  return blank != std::string::npos && s.CursorColumn() == static_cast<int>(blank) + 2;
}

bool AtWrongAnswerPause(const Screen& s) {
  return Shows(s, "Sorry, but that was the wrong answer.") && s.CursorRow() == 23;
}

class ScoreLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    std::ofstream(folder_.path() / "TWINCLUE.SCR", std::ios::binary | std::ios::trunc)
        << kTableBefore << Placeholders(10)
        << "                 Can you beat them?  Play Twin Clues again soon!\r\n";
    folder_.WriteDoor32(2, 3);
    int fds[2];
    ASSERT_TRUE(testing_support::OpenCallerSocket(&fds[0], &caller_fd_));
    caller_ = std::make_unique<Terminal>(caller_fd_, false);
    session_.Watch(caller_.get());
    // No sysop's terminal: the local screen is headless.
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.handed_over = {{fds[0], 3}};
    door_.Start(launch, folder_.path());
    close(fds[0]);
  }

  void TearDown() override {
    if (caller_fd_ >= 0) close(caller_fd_);
  }

  // Types keys until the screen answers; a key that arrived just before the door flushed its
  // type-ahead is typed again.
  bool Type(const std::string& keys, const testing_support::ScreenTest& answered) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (write(caller_fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        return false;
      if (session_.WaitFor(*caller_, answered, 500)) return true;
    }
    return false;
  }

  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  int caller_fd_ = -1;
  std::unique_ptr<Terminal> caller_;
};

TEST_F(ScoreLimit, EnterAloneThousandsOfTimesStopsTheScoreAtItsLimit) {
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *caller_)) << caller_->screen().Text();
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) { return AtPrompt(s, 0); }))
      << caller_->screen().Text();
  const auto started = std::chrono::steady_clock::now();
  for (int answers = 1; answers <= kWrongAnswers; ++answers) {
    ASSERT_TRUE(Type("\r", AtWrongAnswerPause)) << answers << "\n" << caller_->screen().Text();
    ASSERT_TRUE(Type("\r", [answers](const Screen& s) { return AtPrompt(s, answers); }))
        << answers << "\n"
        << caller_->screen().Text();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("seconds_for_the_wrong_answers", std::to_string(seconds));

  EXPECT_NE(caller_->screen().Row(10).find("(0 out of 3280) Your score is: -32768"),
            std::string::npos)
      << caller_->screen().Text();

  // Q records the game; no list, no other game.
  ASSERT_TRUE(Type("q\r", [](const Screen& s) { return Shows(s, "see the score list"); }))
      << caller_->screen().Text();
  EXPECT_TRUE(Shows(caller_->screen(), "Your score for this game is -32768 points."))
      << caller_->screen().Text();
  ASSERT_TRUE(Type("n\r", [](const Screen& s) { return Shows(s, "play again"); }))
      << caller_->screen().Text();
  ASSERT_EQ(write(caller_fd_, "n\r", 2), 2);
  ASSERT_TRUE(session_.WaitForEnd(door_));
  ASSERT_TRUE(WIFEXITED(door_.status()));
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);

  // The caller's game is third, below the two real games.
  const std::string table = ReadWhole(folder_.path() / "TWINCLUE.SCR");
  const auto robin_row = table.find("\r\n-32768,ROBIN, 0, 3280,");
  EXPECT_NE(robin_row, std::string::npos) << table;
  EXPECT_LT(table.find("\r\n50,BOB, 5, 9,"), robin_row) << table;
  EXPECT_LT(table.find("\r\n120,ANN, 12, 14,"), table.find("\r\n50,BOB, 5, 9,")) << table;
  EXPECT_EQ(table.find("32766"), std::string::npos) << table;

  const std::string bulletin = ReadWhole(folder_.path() / "TWINBULL.TXT");
  const auto ann = bulletin.find("ANN");
  const auto robin = bulletin.find("ROBIN");
  ASSERT_NE(ann, std::string::npos) << bulletin;
  ASSERT_NE(robin, std::string::npos) << bulletin;
  EXPECT_LT(ann, robin) << bulletin;
  EXPECT_NE(bulletin.find("-32768", robin), std::string::npos) << bulletin;
  EXPECT_EQ(bulletin.find("32766"), std::string::npos) << bulletin;
}

}  // namespace
