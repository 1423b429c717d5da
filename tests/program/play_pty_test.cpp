// The program itself on a pseudo-terminal, started the way the play command starts it: in a play
// folder filled from the sample files and the built database, as a local call. A person at the
// terminal answers a puzzle, quits and says no to another game; the program must end with status
// 0 and give the terminal back as it found it. Asked for help instead, the program only prints
// its usage.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"
#include "twinclue_version.h"

namespace {

using testing_support::AtGuess;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program on the slave side of a 25 x 80 pty; the test is the person at the terminal. The
// parameter is the command line after the configuration's name: a local call however it is
// spelt, later words winning.
class PlayedOnPty : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_));
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    person_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(person_.get());
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void Start() {
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.args.insert(launch.args.end(), GetParam().begin(), GetParam().end());
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    door_.Start(launch, folder_.path());
  }

  bool TypeUntil(const std::string& keys, const testing_support::ScreenTest& answered) {
    return session_.TypeUntil(*person_, keys, answered);
  }

  const Screen& screen() const { return person_->screen(); }

  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  std::unique_ptr<Terminal> person_;
  Session session_;
  DoorProcess door_;
};

TEST_P(PlayedOnPty, AnswerOnePuzzleQuitAndLeaveTheTerminalAsFound) {
  Start();
  ASSERT_TRUE(session_.WaitFor(*person_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << screen().Text();
  ASSERT_TRUE(TypeUntil("\r", AtGuess)) << screen().Text();
  // The sysop's screen: the status bar on row 25.
  EXPECT_NE(screen().Row(25).find("Twin Clues v2.5"), std::string::npos) << screen().Text();
  EXPECT_EQ(screen().Row(1).find_first_not_of(' '), screen().Row(1).find("T W I N"));
  const std::string answer = folder_.AnswerFor(screen());
  ASSERT_FALSE(answer.empty());
  ASSERT_TRUE(TypeUntil(answer.substr(0, 1), [](const Screen& s) {
    return s.Row(19).find_first_not_of(' ') != std::string::npos;
  })) << screen().Text();
  ASSERT_TRUE(TypeUntil(answer.substr(1) + "\r", [](const Screen& s) {
    return Shows(s, "Congratulations, you got it right!") && s.CursorRow() == 23;
  })) << screen().Text();
  ASSERT_TRUE(TypeUntil(" ", AtGuess)) << screen().Text();
  EXPECT_NE(screen().FindRow("(1 out of 1) Your score is: 10"), 0) << screen().Text();
  // The guess is echoed under the masked part, after blanks as wide as the shown part.
  ASSERT_TRUE(TypeUntil("q", [](const Screen& s) {
    const std::string row = s.Row(19);
    return !row.empty() && row.find_first_not_of(' ') == row.size() - 1 && row.back() == 'Q';
  })) << screen().Text();
  ASSERT_TRUE(TypeUntil("\r", [](const Screen& s) {
    return Shows(s, "play again") || Shows(s, "score list");
  })) << screen().Text();
  if (Shows(screen(), "score list") && !Shows(screen(), "play again")) {
    ASSERT_TRUE(TypeUntil("n\r", [](const Screen& s) { return Shows(s, "play again"); }))
        << screen().Text();
  }
  ASSERT_TRUE(TypeUntil("n", [](const Screen& s) {
    const std::string row = s.Row(s.CursorRow());
    return row.size() > 1 && row.back() == 'N';
  })) << screen().Text();
  ASSERT_EQ(write(master_, "\r", 1), 1);
  // The closing screen takes a few seconds; the program must be gone well within the test's
  // time.
  ASSERT_TRUE(session_.WaitForEnd(door_, 20000)) << "still running:\n" << screen().Text();
  ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, before_));
  // The scroll region is the whole screen again: a line feed on row 25 scrolls it.
  Screen rest(25, 80, /*utf8=*/true);
  rest.Feed(person_->received());
  rest.Feed("\x1b[25;1HX\r\n");
  EXPECT_EQ(rest.Row(24), "X");
}

INSTANTIATE_TEST_SUITE_P(LocalWords, PlayedOnPty,
                         ::testing::Values(std::vector<std::string>{"LOCAL"},
                                           std::vector<std::string>{"STDIO", "LOCAL"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& words) {
                           std::string name;
                           for (const auto& word : words.param) name += word;
                           return name;
                         });

// Asked for help as its only word, the program prints its usage and starts no call.
TEST(ProgramHelp, HelpAloneShowsUsageWithoutACall) {
  const std::string binary = testing_support::DoorBinary();
  if (binary.empty()) GTEST_SKIP() << "the program is not built";
  for (const char* word : {"--help", "-h"}) {
    const std::string command = binary + " " + word + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) printed.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << word;
    EXPECT_EQ(WEXITSTATUS(status), 0) << word;
    EXPECT_TRUE(printed.starts_with("Usage: twinclue CONFIG-FILE")) << printed;
    EXPECT_NE(printed.find("SOCKET:n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("PORTDEV"), std::string::npos) << printed;
    // Where the door looks for its texts, and how a sysop gets a door folder.
    EXPECT_NE(printed.find("environment variable LIB"), std::string::npos) << printed;
    EXPECT_NE(printed.find("twinclue-setup"), std::string::npos) << printed;
    // A call would have drawn on the terminal.
    EXPECT_EQ(printed.find('\x1b'), std::string::npos) << word;
  }
}

// Asked for its version, the program prints the build's version and starts no call.
TEST(ProgramHelp, VersionIsTheBuildsVersion) {
  const std::string binary = testing_support::DoorBinary();
  if (binary.empty()) GTEST_SKIP() << "the program is not built";
  FILE* pipe = popen((binary + " --version </dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[200] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), "twinclue (Twin Clues) " TWINCLUE_VERSION "\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
