// The Linux console on a real pseudo-terminal: what the terminal shows (through a terminal
// emulator fed with what the pty delivered), the keys it sends, and the terminal put back.
#include "hostkit/platform/linux_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "hostkit/call.h"
#include "hostkit/input/time_check.h"
#include "hostkit/machine.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

using hostkit::platform::ConsoleStart;
using hostkit::platform::LinuxConsole;
using testing_support::Screen;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Sets LC_ALL for the scope of one test.
class Locale {
 public:
  explicit Locale(const char* name) {
    if (const char* old = getenv("LC_ALL")) previous_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~Locale() {
    if (previous_) {
      setenv("LC_ALL", previous_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// A 25 x 80 pseudo-terminal: the console gets the slave, the test reads the master.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
  }
  void TearDown() override {
    close(master);
    close(slave);
  }

  // Everything the terminal has received so far.
  std::string Received() {
    std::string bytes;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  // Types bytes on the terminal's keyboard and waits until the console can see them.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{slave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
  }

  int master = -1;
  int slave = -1;
  termios original{};
};

// A call on the fake machine whose local console is the Linux console on the pty.
struct CallOnPty {
  explicit CallOnPty(int slave) {
    auto owned = std::make_unique<LinuxConsole>(slave, slave);
    console = owned.get();
    call.platform.console = std::move(owned);
    call.platform.clock = std::make_unique<testing_support::FakeClock>();
    call.platform.line = std::make_unique<hostkit::platform::CallerLine>();
    call.platform.speaker = std::make_unique<testing_support::FakeSpeaker>();
    hostkit::SetBuiltInValues(call);
  }
  hostkit::Call call;
  LinuxConsole* console;
  hostkit::CallScope scope{call};
};

TEST_F(Pty, TextAreaScrollsUnderAnIntactStatusRowInUtf8) {
  Locale utf8("C.UTF-8");
  CallOnPty door(slave);
  ASSERT_FALSE(door.console->Headless());
  ASSERT_TRUE(door.console->Utf8());
  hostkit::CurrentCall().output.cursor_row = 25;
  hostkit::CurrentCall().output.cursor_column = 1;
  hostkit::StoreCursor();
  hostkit::ConsoleWrite("STATUS \xdb\xb0\xc9\xcd\xbb");
  // The print path: keep row 25 free, then write.
  for (int line = 1; line <= 30; ++line) {
    hostkit::KeepStatusRowFree();
    hostkit::ConsoleWrite("line " + std::to_string(line) + "\r\n");
  }
  hostkit::FlushOutput();
  Screen screen(25, 80, /*utf8=*/true);
  screen.Feed(Received());
  EXPECT_EQ(screen.Row(25), "STATUS █░╔═╗");
  EXPECT_EQ(screen.Row(1), "line 8");
  EXPECT_EQ(screen.Row(23), "line 30");
  EXPECT_EQ(screen.Row(24), "");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(Pty, BytesPassUnchangedOutsideUtf8) {
  Locale plain("C");
  LinuxConsole console(slave, slave);
  ASSERT_FALSE(console.Utf8());
  console.Flush();
  Received();
  console.Write("\xdb\x1b[1m\xb0");
  console.Flush();
  EXPECT_EQ(Received(), "\xdb\x1b[1m\xb0");
}

TEST_F(Pty, KeyboardIsRawAndRestoreGivesTheTerminalBack) {
  {
    LinuxConsole console(slave, slave);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(console.KeyboardFd(), slave);

    Type("\x1b[19~\x1bh\x7fq\x03");
    for (const std::string& expected : {std::string{'\0', '\x42'}, std::string{'\0', '\x23'},
                                        std::string("\b"), std::string("q"), std::string("\x03")})
      EXPECT_EQ(console.ReadKey(), expected);
    EXPECT_FALSE(console.KeyWaiting());

    Received();
    console.Restore();
    termios back{};
    ASSERT_EQ(tcgetattr(slave, &back), 0);
    EXPECT_TRUE(SameSettings(back, original));
    EXPECT_EQ(console.KeyboardFd(), -1);
  }
  // The whole screen scrolls again: a line feed on row 25 moves row 25 up.
  const std::string after_restore = Received();
  EXPECT_NE(after_restore.find("\x1b[r"), std::string::npos);
  Screen screen(25, 80, true);
  screen.Feed("\x1b[1;24r" + after_restore + "\x1b[25;1HX\r\n");
  EXPECT_EQ(screen.Row(24), "X");
}

TEST_F(Pty, FatalSignalPutsTheTerminalBackBeforeTheProcessDies) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LinuxConsole console(slave, slave);
    termios raw{};
    tcgetattr(slave, &raw);
    if ((raw.c_lflag & ECHO) != 0) _exit(3);
    raise(SIGABRT);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  termios back{};
  ASSERT_EQ(tcgetattr(slave, &back), 0);
  EXPECT_TRUE(SameSettings(back, original));
  EXPECT_NE(Received().find("\x1b[?25h"), std::string::npos);
}

TEST_F(Pty, HeadlessWhenAskedOrWhenOutputIsNoTerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  struct Case {
    const char* name;
    int input, output;
    ConsoleStart start;
  };
  for (Case c : {Case{"forced", slave, slave, ConsoleStart::kHeadless},
                 Case{"output_a_pipe", slave, pipe_fds[1], ConsoleStart::kLocalScreen},
                 Case{"settled_as_the_callers", slave, slave, ConsoleStart::kUntilSettled}}) {
    SCOPED_TRACE(c.name);
    LinuxConsole console(c.input, c.output, c.start);
    console.Write("held until settled");
    console.Settle(/*headless=*/true);
    EXPECT_TRUE(console.Headless());
    EXPECT_EQ(console.KeyboardFd(), -1);
    console.Write("nothing to see");
    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_TRUE(SameSettings(now, original));
  }
  EXPECT_EQ(Received(), "");
  pollfd p{pipe_fds[0], POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// The sysop resizes the window: the terminal's rows and columns.
void Resize(int fd, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(fd, TIOCSWINSZ, &size), 0);
}

// The status bar as the door draws it: the caller's name, the title, 59 minutes.
void DrawStatusBar() {
  auto& door = hostkit::CurrentCall();
  door.time_rules.status_text.wide = "ROBIN KEEPER                        Twin Clues v2.5";
  door.output.screen_width = 80;
  door.time_rules.seconds_left = 59 * 60;
  hostkit::ShowStatusLine();
  hostkit::FlushOutput();
}

// Rows 1-24 as the viewer fills them: full rows of 80 columns, relying on the wrap at column 80,
// the last one its key legend.
void FillTextRows() {
  hostkit::ConsoleWrite("\x1b[1;1H");
  for (int row = 1; row <= 23; ++row) {
    std::string text = "row " + std::to_string(row);
    text.resize(80, '.');
    hostkit::ConsoleWrite(text);
  }
  hostkit::ConsoleWrite("Q=Quit  1=End  2=Down");
  hostkit::FlushOutput();
}

// On 80 x 24 there is no row 25: the bar goes to the window title and row 24 keeps the legend.
// Once the window has a row 25 again, the bar is drawn there.
TEST_F(Pty, TerminalWithoutRow25KeepsRow24AndShowsTheBarInTheTitle) {
  Locale utf8("C.UTF-8");
  Resize(master, 24, 80);
  CallOnPty door(slave);
  FillTextRows();
  DrawStatusBar();
  hostkit::ConsoleWrite("!");
  hostkit::FlushOutput();
  Screen screen(24, 80, /*utf8=*/true);
  screen.Feed(Received());
  EXPECT_EQ(screen.Row(1).substr(0, 6), "row 1.");
  EXPECT_EQ(screen.Row(23).substr(0, 7), "row 23.");
  // The cursor went back where it was, after the legend.
  EXPECT_EQ(screen.Row(24), "Q=Quit  1=End  2=Down!");
  EXPECT_EQ(screen.Title(), "ROBIN KEEPER  Twin Clues v2.5  59");

  Resize(master, 25, 80);
  DrawStatusBar();
  Screen taller(25, 80, /*utf8=*/true);
  taller.Feed(Received());
  EXPECT_NE(taller.Row(25).find("Twin Clues v2.5"), std::string::npos) << taller.Text();
}

// On 100 x 30 the door wraps at column 80 itself: the rows stand as on an 80 x 25 screen, and
// the bar on row 25.
TEST_F(Pty, WiderTerminalWrapsAtColumn80) {
  Locale utf8("C.UTF-8");
  Resize(master, 30, 100);
  CallOnPty door(slave);
  FillTextRows();
  DrawStatusBar();
  Screen wide(30, 100, /*utf8=*/true);
  wide.Feed(Received());
  Screen reference(25, 80, /*utf8=*/true);
  {
    // The same bytes on the terminal the door draws for.
    Resize(master, 25, 80);
    CallOnPty again(slave);
    FillTextRows();
    DrawStatusBar();
    reference.Feed(Received());
  }
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(wide.Row(row), reference.Row(row)) << row;
  EXPECT_EQ(wide.Row(26), "");
  EXPECT_NE(wide.Row(25).find("Twin Clues v2.5"), std::string::npos);
}

// A byte 0x80-0x9F from outside is no control on an 8-bit terminal; on a UTF-8 one it is the
// CP437 character it stands for, and the door's own sequences work on both.
TEST_F(Pty, C1BytesNeverReachAnEightBitTerminalRaw) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "C");
    Locale locale(utf8 ? "C.UTF-8" : "C");
    CallOnPty door(slave);
    Received();
    hostkit::ConsoleWrite(
        "\x1b[1;1HROBIN\x9b"
        "31mX\x9d"
        "2;T\a\x1b[1mY");
    hostkit::FlushOutput();
    const std::string bytes = Received();
    Screen screen(25, 80, utf8);
    screen.Feed(bytes);
    if (utf8) {
      EXPECT_EQ(screen.Row(1), "ROBIN\u00a231mX\u00a52;TY");
    } else {
      EXPECT_EQ(bytes.find_first_of("\x9b\x9d"), std::string::npos);
      EXPECT_EQ(screen.Row(1), "ROBIN?31mX?2;TY");
    }
    // No colour and no title came of the bytes; the door's bold did.
    EXPECT_EQ(screen.At(1, 10).foreground, -1);
    EXPECT_EQ(screen.Title(), "");
    EXPECT_EQ(screen.At(1, 15).text, "Y");
    EXPECT_TRUE(screen.At(1, 15).bold);
  }
}

// Until its owner is known the console touches nothing; settled as the sysop's, it takes the
// terminal and shows what it held, scroll region first.
TEST_F(Pty, WaitingConsoleHoldsItsWritesUntilSettledAsTheLocalScreen) {
  Locale plain("C");
  LinuxConsole console(slave, slave, ConsoleStart::kUntilSettled);
  console.Write("\x1b[25;1HSTATUS\x1b[1;1Hfirst");
  console.Flush();
  EXPECT_FALSE(console.Settled());
  EXPECT_FALSE(console.Headless());
  EXPECT_EQ(console.KeyboardFd(), -1);
  termios now{};
  ASSERT_EQ(tcgetattr(slave, &now), 0);
  EXPECT_TRUE(SameSettings(now, original));
  EXPECT_EQ(Received(), "");

  console.Settle(/*headless=*/false);
  console.Settle(/*headless=*/true);  // the choice is made once
  EXPECT_FALSE(console.Headless());
  EXPECT_EQ(console.KeyboardFd(), slave);
  console.Write("\r\nsecond");
  console.Flush();
  Screen screen(25, 80, /*utf8=*/false);
  screen.Feed(Received());
  EXPECT_EQ(screen.Row(1), "first");
  EXPECT_EQ(screen.Row(2), "second");
  EXPECT_EQ(screen.Row(25), "STATUS");
}

}  // namespace
