// The keys of today's terminals through the built program, from a telnet socket and on a
// board's pty (STDIO): DEL and the cursor keys' sequences in a typed answer and in the help
// viewer, with the sysop's VTKEYS and without it, where the door keeps its old rules (DEL does
// nothing, the "[" and letter of a cursor key are typed).
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/door_process.h"

namespace {

using testing_support::AtGuess;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

struct KeysCase {
  bool socket;   // a telnet socket handed over, else the board's pty as standard input/output
  bool vt_keys;  // VTKEYS on the command line
};

// Failures name the case, not its bytes.
void PrintTo(const KeysCase& c, std::ostream* out) {
  *out << (c.socket ? "socket" : "stdio") << (c.vt_keys ? " with VTKEYS" : " without VTKEYS");
}

class VtKeysProgram : public ::testing::TestWithParam<KeysCase> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    if (GetParam().vt_keys) launch.args.push_back("VTKEYS");
    if (GetParam().socket) {
      // The sysop's screen on a pty, the caller on the other end of a socket.
      ASSERT_TRUE(testing_support::OpenPty(&local_master_, &local_slave_));
      local_ = std::make_unique<Terminal>(local_master_, true);
      session_.Watch(local_.get());
      folder_.WriteDoor32(2, 3);
      int fds[2];
      ASSERT_TRUE(testing_support::OpenCallerSocket(&fds[0], &caller_fd_));
      launch.stdin_fd = launch.stdout_fd = local_slave_;
      launch.controlling_tty = local_slave_;
      launch.handed_over = {{fds[0], 3}};
      door_.Start(launch, folder_.path());
      close(fds[0]);
    } else {
      // The board's cooked pty, on which the door puts its caller.
      int slave = -1;
      ASSERT_TRUE(testing_support::OpenPty(&caller_fd_, &slave));
      folder_.WriteDoor32(2, -1);
      launch.args.push_back("STDIO");
      launch.stdin_fd = launch.stdout_fd = slave;
      launch.controlling_tty = slave;
      door_.Start(launch, folder_.path());
      close(slave);
    }
    caller_ = std::make_unique<Terminal>(caller_fd_, false);
    session_.Watch(caller_.get());
  }

  void TearDown() override {
    for (int fd : {local_master_, local_slave_, caller_fd_})
      if (fd >= 0) close(fd);
  }

  // The caller sends the bytes as one piece.
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(caller_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Answers the instructions question: the key is typed until its echo shows, then Enter.
  void AnswerInstructions(const std::string& key) {
    ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
      return Shows(s, "Do you want instructions");
    })) << caller_->screen().Text();
    ASSERT_TRUE(session_.TypeUntil(*caller_, key, [&](const Screen& s) {
      const std::string row = s.Row(s.FindRow("Do you want instructions"));
      return !row.empty() && row.back() == key[0] - 'a' + 'A';
    })) << caller_->screen().Text();
    Send("\r");
  }

  // The caller hangs up; the door ends as it does for any caller who goes.
  void HangUpAndExpectTheEnd() {
    close(caller_fd_);
    caller_fd_ = -1;
    ASSERT_TRUE(session_.WaitForEnd(door_)) << "still running";
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  int local_master_ = -1;
  int local_slave_ = -1;
  int caller_fd_ = -1;
  std::unique_ptr<Terminal> local_;
  std::unique_ptr<Terminal> caller_;
};

// In the answer: a mistyped letter taken back with DEL, and a cursor key in the middle. With
// VTKEYS the answer is right; without, the "Z" stays and "[D" is typed into it.
TEST_P(VtKeysProgram, DelAndACursorKeyInATypedAnswer) {
  AnswerInstructions("n");
  ASSERT_TRUE(session_.WaitFor(*caller_, AtGuess)) << caller_->screen().Text();
  const std::string answer = folder_.AnswerFor(caller_->screen());
  ASSERT_GE(answer.size(), 2u) << caller_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*caller_, answer.substr(0, 1), [](const Screen& s) {
    return s.Row(19).find_first_not_of(' ') != std::string::npos;
  })) << caller_->screen().Text();
  Send("z\x7f\x1b[D" + answer.substr(1) + "\r");
  const std::string verdict = GetParam().vt_keys ? "Congratulations, you got it right!"
                                                 : "Sorry, but that was the wrong answer.";
  ASSERT_TRUE(session_.WaitFor(*caller_, [&](const Screen& s) { return Shows(s, verdict); }))
      << caller_->screen().Text();
  // The echo (centred under the puzzle), cut at the answer's length as the line is.
  std::string echo = GetParam().vt_keys ? answer : (answer.substr(0, 1) + "Z[D" + answer.substr(1));
  echo.resize(answer.size());
  for (char& c : echo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A row shows no trailing blanks, and the cut may end on the blank between two words.
  echo.erase(echo.find_last_not_of(' ') + 1);
  const std::string row = caller_->screen().Row(19);
  EXPECT_EQ(row.substr(std::min(row.find_first_not_of(' '), row.size())), echo);
  HangUpAndExpectTheEnd();
}

// In the help viewer: Page Down (its escape split from the rest across two reads), then Down,
// then the keypad's "2". With VTKEYS the page moves three times; without, only the "2" moves it.
TEST_P(VtKeysProgram, CursorKeysInTheHelpViewer) {
  AnswerInstructions("y");
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
    return s.Row(24).find("Line 23 of 51") != std::string::npos;
  })) << caller_->screen().Text();
  Send("\x1b");
  session_.Pump(100);
  Send("[6~");
  Send("\x1b[B");
  session_.Pump(100);
  Send("2");
  const std::string position = GetParam().vt_keys ? "Line 48 of 51" : "Line 24 of 51";
  ASSERT_TRUE(session_.WaitFor(*caller_, [&](const Screen& s) {
    return s.Row(24).find(position) != std::string::npos;
  })) << caller_->screen().Text();
  // Nothing more comes of the keys.
  session_.Pump(400);
  EXPECT_NE(caller_->screen().Row(24).find(position), std::string::npos)
      << caller_->screen().Text();
  HangUpAndExpectTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Transports, VtKeysProgram,
                         ::testing::Values(KeysCase{true, false}, KeysCase{true, true},
                                           KeysCase{false, false}, KeysCase{false, true}),
                         [](const ::testing::TestParamInfo<KeysCase>& param_info) {
                           return std::string(param_info.param.socket ? "Socket" : "Stdio") +
                                  (param_info.param.vt_keys ? "WithVtKeys" : "WithoutVtKeys");
                         });

}  // namespace
