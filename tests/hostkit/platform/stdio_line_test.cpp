// The caller on standard input and output: raw mode on the board's cooked pty and back, line
// ends, the ways a caller goes (end of input, a hung-up pty, a closed reader, SIGHUP, a hang-up
// behind keys typed ahead), and the built program played on a board-like pty.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/platform/line_signals.h"
#include "hostkit/platform/stdio_line.h"
#include "tests/support/door_process.h"

namespace {

using hostkit::platform::StdioLine;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Terminal;

// Everything the line holds after the bytes were written to it, as read through the door's
// operations.
std::string Drain(StdioLine& line) {
  std::string got;
  while (line.DataWaiting()) got += static_cast<char>(line.ReadByte());
  return got;
}

bool Readable(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, wait_ms) > 0;
}

// A pty as boards hand it to doors: cooked, echoing, CR to LF, the eighth bit stripped.
struct BoardPty {
  BoardPty() {
    if (!testing_support::OpenPty(&master, &slave)) return;
    termios cooked{};
    tcgetattr(slave, &cooked);
    cooked.c_iflag |= ICRNL | ISTRIP;
    cooked.c_lflag |= ECHO | ICANON;
    tcsetattr(slave, TCSANOW, &cooked);
    tcgetattr(slave, &before);
  }
  ~BoardPty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  int master = -1;
  int slave = -1;
  termios before{};
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(StdioLine, CookedPtyIsRawWhileOpenAndAsFoundAfterClose) {
  BoardPty pty;
  ASSERT_GE(pty.slave, 0);
  {
    StdioLine line(pty.slave, pty.slave);
    // Enter, a byte with the eighth bit, Ctrl-C: each arrives as typed, nothing is echoed.
    ASSERT_EQ(write(pty.master, "\r\xe9\x03", 3), 3);
    ASSERT_TRUE(Readable(pty.slave, 1000));
    EXPECT_EQ(Drain(line), "\r\xe9\x03");
    EXPECT_FALSE(Readable(pty.master, 50)) << "the pty echoed the caller's keys";
    // The door's line ends go out as they are, not as CR CR LF.
    line.Send("A\r\n");
    char out[16];
    ASSERT_TRUE(Readable(pty.master, 1000));
    EXPECT_EQ(std::string(out, static_cast<size_t>(read(pty.master, out, sizeof out))), "A\r\n");
    line.Close();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(SameSettings(after, pty.before));
}

TEST(StdioLine, EnterArrivesAsOneCarriageReturnHoweverTheTerminalEndsLines) {
  struct Case {
    std::string sent;
    std::string got;
  };
  const Case cases[] = {
      {"\r\n", "\r"},     {std::string("\r\0", 2), "\r"},
      {"\n", "\r"},       {"a\n\nb", "a\r\rb"},
      {"\r\r\n", "\r\r"}, {std::string("x\0y", 3), std::string("x\0y", 3)},
  };
  for (const auto& c : cases) {
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    StdioLine line(in[0], STDOUT_FILENO);
    ASSERT_EQ(write(in[1], c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    EXPECT_EQ(Drain(line), c.got) << testing::PrintToString(c.sent);
    close(in[1]);
    close(in[0]);
  }
  // A CR LF split between two reads is still one Enter.
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  StdioLine line(in[0], STDOUT_FILENO);
  ASSERT_EQ(write(in[1], "\r", 1), 1);
  EXPECT_EQ(Drain(line), "\r");
  ASSERT_EQ(write(in[1], "\nZ", 2), 2);
  EXPECT_EQ(Drain(line), "Z");
  close(in[1]);
  close(in[0]);
}

TEST(StdioLine, TheCallerIsGoneAtEndOfInputAndNothingIsLeftToWaitOn) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  StdioLine line(in[0], STDOUT_FILENO);
  ASSERT_EQ(write(in[1], "q", 1), 1);
  close(in[1]);
  // What came before the end is still read; the next key poll finds the end, carrier is lost
  // and the descriptor is no longer waited on (a poll on it would return at once, for ever).
  ASSERT_TRUE(line.DataWaiting());
  EXPECT_EQ(line.ReadByte(), 'q');
  EXPECT_FALSE(line.DataWaiting());
  EXPECT_TRUE(line.CarrierLost());
  EXPECT_EQ(line.InputFd(), -1);
  close(in[0]);
}

TEST(StdioLine, AHungUpPtyAndAClosedReaderAreCarrierLoss) {
  {
    BoardPty pty;
    ASSERT_GE(pty.slave, 0);
    StdioLine line(pty.slave, pty.slave);
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_FALSE(line.CarrierLost());
    close(pty.master);
    pty.master = -1;
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_TRUE(line.CarrierLost());
  }
  {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    hostkit::platform::InstallLineSignals();
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    StdioLine line(in[0], out[1]);
    close(out[0]);
    // EPIPE, not a SIGPIPE that ends the process.
    line.Send("hello");
    EXPECT_TRUE(line.CarrierLost());
    close(out[1]);
    close(in[0]);
    close(in[1]);
  }
}

// A caller who typed ahead and hung up is gone at once, though the keys are still held: the pty
// the board closed, the pipe whose writer closed. The keys stay readable in their order; ending
// the call is the key poll's business.
TEST(StdioLine, AHangUpBehindKeysStillHeldIsCarrierLoss) {
  {
    SCOPED_TRACE("pty");
    BoardPty pty;
    ASSERT_GE(pty.slave, 0);
    StdioLine line(pty.slave, pty.slave);
    ASSERT_EQ(write(pty.master, "abc", 3), 3);
    ASSERT_TRUE(Readable(pty.slave, 1000));
    ASSERT_TRUE(line.DataWaiting());
    EXPECT_EQ(line.ReadByte(), 'a');
    EXPECT_FALSE(line.CarrierLost());
    close(pty.master);
    pty.master = -1;
    EXPECT_TRUE(line.CarrierLost());
    EXPECT_EQ(Drain(line), "bc");
  }
  {
    SCOPED_TRACE("pipe");
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    StdioLine line(in[0], STDOUT_FILENO);
    ASSERT_EQ(write(in[1], "abc", 3), 3);
    ASSERT_TRUE(line.DataWaiting());
    EXPECT_EQ(line.ReadByte(), 'a');
    EXPECT_FALSE(line.CarrierLost());
    close(in[1]);
    EXPECT_TRUE(line.CarrierLost());
    EXPECT_EQ(line.InputFd(), -1);
    EXPECT_EQ(Drain(line), "bc");
    close(in[0]);
  }
}

TEST(StdioLine, SighupIsCarrierLossAndDroppingTheLineClosesIt) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  hostkit::platform::InstallLineSignals();
  StdioLine line(in[0], out[1]);
  EXPECT_FALSE(line.CarrierLost());
  raise(SIGHUP);
  EXPECT_TRUE(line.CarrierLost());
  EXPECT_TRUE(hostkit::platform::TerminationRequested());

  // Dropping DTR lets go of both ends: the caller's side reads end of file.
  close(in[1]);
  line.SetDtr(false);
  char byte;
  EXPECT_EQ(read(out[0], &byte, 1), 0);
  close(in[0]);
  close(out[0]);
  close(out[1]);
  hostkit::platform::InstallLineSignals();
}

// The built program started by a board on a pty it made, with STDIO.
class StdioDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    ASSERT_GE(pty_.slave, 0);
    // Comm type 2 with no socket: the board runs its doors on a pty.
    folder_.WriteDoor32(2, -1);
    session_.Watch(&caller_);
  }

  // The door on the pty, which is its controlling terminal unless told otherwise.
  void Start(bool controlling = true, bool input_at_end = false,
             std::vector<std::string> args = {"TWINCLUE.CFG", "STDIO"},
             std::vector<std::pair<std::string, std::string>> environment = {}) {
    DoorLaunch launch;
    launch.args = std::move(args);
    launch.environment = std::move(environment);
    launch.stdin_fd = input_at_end ? -1 : pty_.slave;
    launch.stdout_fd = pty_.slave;
    launch.stderr_fd = pty_.slave;
    if (controlling) launch.controlling_tty = pty_.slave;
    door_.Start(launch, folder_.path());
    // The board keeps its side only; the door's copy is its own.
    close(pty_.slave);
    pty_.slave = -1;
  }

  // The caller hangs up: the board closes its side of the pty.
  void HangUp() {
    close(pty_.master);
    pty_.master = -1;
    caller_ended_ = true;
  }

  void ExpectEndedWell() {
    ASSERT_TRUE(session_.WaitForEnd(door_)) << "still running:\n" << caller_.screen().Text();
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  DoorFolder folder_{"DOOR32.SYS"};
  BoardPty pty_;
  Terminal caller_{pty_.master, false};
  Session session_;
  DoorProcess door_;
  bool caller_ended_ = false;
};

TEST_F(StdioDoor, ABoardsCookedPtyPlaysAPuzzleToTheEnd) {
  Start();
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, caller_, folder_));
  ExpectEndedWell();
  // The closing screen reached the caller, and the board has its pty back as it left it (a
  // pty's master reads the settings of its slave).
  EXPECT_NE(caller_.received().find("T W I N"), std::string::npos);
  termios after{};
  ASSERT_EQ(tcgetattr(pty_.master, &after), 0);
  EXPECT_TRUE(SameSettings(after, pty_.before));
}

// As ENiGMA runs doors: no command word, only DOOR32.SYS with telnet and handle -1, the door on
// the caller's pty. The caller gets the door's screens and nothing of the sysop's local screen:
// no scroll region, no status row, no terminal reset.
// WWIV relays the door's pty only while the door runs: it stops reading once the door has
// exited. The reader here does the same: every 50 ms it looks first whether the door has ended,
// and only then at what the pty has; the closing screen's last colour reset and line end must
// still reach it. The sanitizers' leak check at exit would hold the door back long enough to
// hide the loss, so this door leaves without it, as quickly as the release program does.
TEST_F(StdioDoor, AReaderThatStopsAtTheDoorsExitStillGetsTheLastBytes) {
  Start(true, false, {"TWINCLUE.CFG", "STDIO"}, {{"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, caller_, folder_));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << caller_.screen().Text();
    usleep(50'000);
    if (door_.Reap()) break;
    while (Readable(pty_.master, 0) && caller_.Take()) {
    }
  }
  ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
  const std::string& bytes = caller_.received();
  ASSERT_NE(bytes.find("T W I N"), std::string::npos);
  // The dots, then white on black and the line end that follows them.
  const std::string last = " .\x1b[0;37;40m\r\n";
  ASSERT_GE(bytes.size(), last.size());
  EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last)
      << testing::PrintToString(bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 40)));
  EXPECT_EQ(caller_.screen().CursorColumn(), 1);
}

TEST_F(StdioDoor, Door32WithoutASocketSendsTheCallerNoLocalScreen) {
  Start(/*controlling=*/true, /*input_at_end=*/false, {"TWINCLUE.CFG"});
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, caller_, folder_));
  ExpectEndedWell();
  const std::string& bytes = caller_.received();
  ASSERT_NE(bytes.find("T W I N"), std::string::npos);
  for (const char* local : {"\x1b[1;24r", "\x1b[r", "\x1b[25;", "\x1b[?25h"})
    EXPECT_EQ(bytes.find(local), std::string::npos) << testing::PrintToString(std::string(local));
}

TEST_F(StdioDoor, HangUpWhileTheDoorWaitsForAKeyEndsTheCall) {
  Start();
  ASSERT_TRUE(session_.WaitFor(caller_, [](const Screen& s) {
    return testing_support::Shows(s, "Do you want instructions");
  })) << caller_.screen().Text();
  HangUp();
  ExpectEndedWell();
}

TEST_F(StdioDoor, HangUpDuringTheClosingScreenEndsTheCallWithoutTheRest) {
  Start();
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, caller_, folder_));
  // The closing screen sends its dots a second apart: the caller goes after the title.
  ASSERT_TRUE(session_.WaitFor(caller_, [](const Screen& s) {
    return testing_support::Shows(s, "T W I N");
  })) << caller_.screen().Text();
  HangUp();
  ExpectEndedWell();
}

// The board relays the caller's keys through a pipe. The caller types ahead and goes while the
// door is busy (stopped here, so that the keys and the end arrive together): the door sees the
// pipe's end with the keys still queued and ends the call without acting on them.
TEST_F(StdioDoor, AHangUpBehindQueuedKeysIsSeenAtOnce) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const std::string scores_before = testing_support::ReadWhole(folder_.path() / "TWINCLUE.SCR");
  DoorLaunch launch;
  launch.args = {"TWINCLUE.CFG", "STDIO"};
  launch.stdin_fd = keys[0];
  launch.stdout_fd = pty_.slave;
  launch.stderr_fd = pty_.slave;
  door_.Start(launch, folder_.path());
  close(keys[0]);
  close(pty_.slave);
  pty_.slave = -1;
  ASSERT_TRUE(session_.WaitFor(caller_, [](const Screen& s) {
    return testing_support::Shows(s, "Do you want instructions");
  })) << caller_.screen().Text();
  // Enter declines the instructions; typed again if the door's flush of type-ahead took it.
  bool at_guess = false;
  for (int attempt = 0; attempt < 5 && !at_guess; ++attempt) {
    ASSERT_EQ(write(keys[1], "\r", 1), 1);
    at_guess = session_.WaitFor(caller_, testing_support::AtGuess, 3000);
  }
  ASSERT_TRUE(at_guess) << caller_.screen().Text();
  // A quit typed ahead would record a game.
  kill(door_.pid(), SIGSTOP);
  EXPECT_EQ(write(keys[1], "q\r", 2), 2);
  close(keys[1]);
  kill(door_.pid(), SIGCONT);
  ExpectEndedWell();
  EXPECT_FALSE(testing_support::Shows(caller_.screen(), "play again")) << caller_.screen().Text();
  EXPECT_FALSE(testing_support::Shows(caller_.screen(), "score list")) << caller_.screen().Text();
  EXPECT_EQ(testing_support::ReadWhole(folder_.path() / "TWINCLUE.SCR"), scores_before);
}

TEST_F(StdioDoor, NoControllingTerminalAndInputAtEndOfFileEndsAtOnce) {
  Start(/*controlling=*/false, /*input_at_end=*/true);
  ExpectEndedWell();
  // Ended before the caller got a puzzle; it spent its time starting, not spinning.
  EXPECT_EQ(caller_.screen().FindRow("Hint:"), 0);
}

TEST_F(StdioDoor, APtyWithoutControllingTerminalThatHangsUpEndsTheCall) {
  Start(/*controlling=*/false);
  ASSERT_TRUE(session_.WaitFor(caller_, [](const Screen& s) {
    return testing_support::Shows(s, "Do you want instructions");
  })) << caller_.screen().Text();
  HangUp();
  ExpectEndedWell();
}

}  // namespace
