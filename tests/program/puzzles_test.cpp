// The built program's puzzles as a person at the terminal sees them: the hint that HINT puts on
// the puzzle screen (and the screen without it), a new order for every call however close
// together two calls start, and databases whose last record is cut short, which still play.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

int RecordOn(const Screen& s) {
  const std::string row = s.Row(14);
  const auto open = row.find('(');
  return open == std::string::npos ? 0 : std::atoi(row.c_str() + open + 1);
}

// A local game on a pty of its own, in a door folder of its own.
class LocalGame {
 public:
  explicit LocalGame(std::vector<std::string> words) : words_(std::move(words)) {
    if (!testing_support::OpenPty(&master_, &slave_)) return;
    person_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(person_.get());
  }
  ~LocalGame() {
    for (int fd : {master_, slave_})
      if (fd >= 0) close(fd);
  }
  LocalGame(const LocalGame&) = delete;
  LocalGame& operator=(const LocalGame&) = delete;

  bool ready() const { return person_ != nullptr; }
  void Start() {
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG", "LOCAL"};
    launch.args.insert(launch.args.end(), words_.begin(), words_.end());
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    door_.Start(launch, folder_.path());
  }
  // Declines the instructions and waits at the first puzzle.
  testing::AssertionResult ReachFirstPuzzle() {
    if (!session_.WaitFor(*person_,
                          [](const Screen& s) { return Shows(s, "Do you want instructions"); }))
      return testing::AssertionFailure() << "no question:\n" << screen().Text();
    if (!session_.TypeUntil(*person_, "\r", testing_support::AtGuess))
      return testing::AssertionFailure() << "no puzzle:\n" << screen().Text();
    return testing::AssertionSuccess();
  }
  // Answers the puzzle on the screen right and waits at the next one.
  testing::AssertionResult AnswerRight() {
    const std::string answer = folder_.AnswerFor(screen());
    if (answer.empty()) return testing::AssertionFailure() << "no answer:\n" << screen().Text();
    if (!session_.TypeUntil(*person_, answer + "\r", [](const Screen& s) {
          return Shows(s, "Congratulations, you got it right!") && s.CursorRow() == 23;
        }))
      return testing::AssertionFailure() << "not taken:\n" << screen().Text();
    if (!session_.TypeUntil(*person_, " ", testing_support::AtGuess))
      return testing::AssertionFailure() << "no next puzzle:\n" << screen().Text();
    return testing::AssertionSuccess();
  }
  // The sysop's F8 ends the call.
  bool End() {
    if (write(master_, "\x1b[19~", 5) != 5) return false;
    return session_.WaitForEnd(door_, 20000) && WIFEXITED(door_.status()) &&
           WEXITSTATUS(door_.status()) == 0;
  }

  const Screen& screen() const { return person_->screen(); }
  const DoorFolder& folder() const { return folder_; }

 private:
  std::vector<std::string> words_;
  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> person_;
  Session session_;
  DoorProcess door_;
};

class Puzzles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  }
};

// HINT: row 16 reads "Hint: " and the hidden half's first letter, that letter in the masked
// part's bright cyan. Without the word the row is the bare "Hint:", and every other row the
// puzzle does not decide is the same on both screens.
TEST_F(Puzzles, HintShowsTheFirstLetterOfTheHiddenHalf) {
  LocalGame plain({});
  LocalGame hinted({"HINT"});
  ASSERT_TRUE(plain.ready() && hinted.ready());
  plain.Start();
  hinted.Start();
  ASSERT_TRUE(plain.ReachFirstPuzzle());
  ASSERT_TRUE(hinted.ReachFirstPuzzle());

  EXPECT_EQ(plain.screen().Row(16), "Hint:");
  const std::string answer = hinted.folder().AnswerFor(hinted.screen());
  ASSERT_FALSE(answer.empty()) << hinted.screen().Text();
  EXPECT_EQ(hinted.screen().Row(16), "Hint: " + answer.substr(0, 1)) << hinted.screen().Text();
  EXPECT_EQ(hinted.screen().At(16, 7).foreground, 11);
  EXPECT_EQ(hinted.screen().At(16, 1).foreground, 15);
  // The minutes left may differ by one between the two calls on a busy machine.
  const auto without_digits = [](std::string row) {
    for (char& c : row)
      if (c >= '0' && c <= '9') c = '#';
    return row;
  };
  for (int row = 1; row <= 25; ++row) {
    // The record's number and its puzzle line differ from call to call.
    if (row == 14 || row == 16 || row == 18) continue;
    EXPECT_EQ(without_digits(hinted.screen().Row(row)), without_digits(plain.screen().Row(row)))
        << "row " << row;
  }
  EXPECT_EQ(hinted.screen().CursorRow(), plain.screen().CursorRow());
  // The hint takes nothing from the game: the answer is still typed whole and scores.
  ASSERT_TRUE(hinted.AnswerRight());
  EXPECT_NE(hinted.screen().FindRow("(1 out of 1) Your score is: 10"), 0) << hinted.screen().Text();
  EXPECT_TRUE(plain.End());
  EXPECT_TRUE(hinted.End());
}

// Two calls started in the same second play different orders: their first two puzzles differ.
TEST_F(Puzzles, TwoCallsStartedInTheSameSecondPlayDifferentOrders) {
  LocalGame first({});
  LocalGame second({});
  ASSERT_TRUE(first.ready() && second.ready());
  // Just after a second begins, so that both start-ups fall within it.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto into = now - std::chrono::duration_cast<std::chrono::seconds>(now);
  std::this_thread::sleep_for(std::chrono::seconds(1) - into + std::chrono::milliseconds(20));
  const auto started = std::chrono::steady_clock::now();
  first.Start();
  second.Start();
  std::vector<int> orders[2];
  LocalGame* games[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(games[i]->ReachFirstPuzzle());
    orders[i].push_back(RecordOn(games[i]->screen()));
  }
  // Both were past their start-up long before the second was over.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(games[i]->AnswerRight());
    orders[i].push_back(RecordOn(games[i]->screen()));
  }
  EXPECT_GT(orders[0][0], 0);
  EXPECT_NE(orders[0], orders[1]);
  EXPECT_TRUE(first.End());
  EXPECT_TRUE(second.End());
}

// Databases saved by older tools: a DOS end-of-file byte after the last record, and a last
// record saved without its line end. The partial record is left out; the game plays, and no
// error is logged.
TEST_F(Puzzles, ADatabaseWithAPartialLastRecordPlays) {
  for (const char* how : {"end-of-file byte", "last line end missing"}) {
    SCOPED_TRACE(how);
    LocalGame game({});
    ASSERT_TRUE(game.ready());
    const fs::path database = game.folder().path() / "TWINCLUE";
    const auto records = static_cast<int>(fs::file_size(database) / 27);
    ASSERT_GT(records, 2);
    int playable = records;
    if (std::string(how) == "end-of-file byte") {
      std::ofstream(database, std::ios::binary | std::ios::app) << '\x1a';
    } else {
      fs::resize_file(database, fs::file_size(database) - 2);
      playable = records - 1;
    }
    game.Start();
    ASSERT_TRUE(game.ReachFirstPuzzle());
    EXPECT_TRUE(game.screen().Row(14).ends_with("out of " + std::to_string(playable) + "):"))
        << game.screen().Row(14);
    EXPECT_LE(RecordOn(game.screen()), playable);
    ASSERT_TRUE(game.AnswerRight());
    EXPECT_NE(game.screen().FindRow("(1 out of 1) Your score is: 10"), 0) << game.screen().Text();
    EXPECT_TRUE(game.End());
    EXPECT_FALSE(fs::exists(game.folder().path() / "HOSTKIT.ERR"));
  }
}

}  // namespace
