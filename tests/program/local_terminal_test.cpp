// The program on the sysop's terminal as it is: smaller than the door's 80 x 25 (a default
// 80 x 24 window), larger (100 x 30), and 8-bit (LC_ALL=C) with a caller whose alias holds a
// byte that such a terminal takes for a control. What the sysop sees is the terminal emulator's
// screen fed with what the pty delivered.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

bool InViewer(const Screen& s) {
  return Shows(s, "PgDn") && Shows(s, "Line ");
}

// The door on a local terminal of the given size; the test is the sysop at it.
class LocalTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  }
  void TearDown() override {
    for (int fd : {master_, slave_, caller_fd_})
      if (fd >= 0) close(fd);
  }

  void OpenTerminal(int rows, int columns, bool utf8) {
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_, rows, columns));
    sysop_ = std::make_unique<Terminal>(master_, utf8, rows, columns);
    session_.Watch(sysop_.get());
  }

  void Start(const std::vector<std::string>& args, const char* locale) {
    DoorLaunch launch;
    launch.args = args;
    launch.environment = {{"LC_ALL", locale}};
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    if (caller_end_ >= 0) launch.handed_over = {{caller_end_, 3}};
    door_.Start(launch, folder_.path());
    if (caller_end_ >= 0) close(caller_end_);
    caller_end_ = -1;
  }

  // A local game that opens the help text: the viewer's page with its legend on row 24.
  void StartLocalGameInTheViewer(int rows, int columns) {
    OpenTerminal(rows, columns, /*utf8=*/true);
    // Two seconds past a whole hour: the bar's minutes change from 60 to 59 while the viewer
    // shows its page.
    Start({"TWINCLUE.CFG", "LOCAL", "SECS:3602"}, "C.UTF-8");
    ASSERT_TRUE(session_.WaitFor(*sysop_, [](const Screen& s) {
      return Shows(s, "Do you want instructions");
    })) << screen().Text();
    ASSERT_TRUE(session_.TypeUntil(*sysop_, "y", [](const Screen& s) {
      return Shows(s, "(y/N) Y");
    })) << screen().Text();
    ASSERT_TRUE(session_.TypeUntil(*sysop_, "\r", InViewer)) << screen().Text();
  }

  const Screen& screen() const { return sysop_->screen(); }

  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  int caller_fd_ = -1;
  int caller_end_ = -1;
  std::unique_ptr<Terminal> sysop_;
  Session session_;
  DoorProcess door_;
};

// 80 x 24: the bar is in the window title, and row 24 keeps the viewer's legend when the bar
// changes.
TEST_F(LocalTerminal, Row24KeepsTheViewersLegendOn80By24) {
  StartLocalGameInTheViewer(24, 80);
  const int legend_row = screen().FindRow("PgDn");
  EXPECT_EQ(legend_row, 24) << screen().Text();
  session_.WaitFor(
      *sysop_, [](const Screen& s) { return s.Title().ends_with(" 59"); }, 8000);
  EXPECT_NE(screen().Title().find("Twin Clues v2.5"), std::string::npos) << screen().Title();
  EXPECT_TRUE(screen().Title().ends_with(" 59")) << screen().Title();
  EXPECT_NE(screen().Row(24).find("PgDn"), std::string::npos) << screen().Text();
  EXPECT_NE(screen().Row(24).find("Line "), std::string::npos) << screen().Text();
}

// 100 x 30: the viewer's full rows of 80 columns stand on their own rows, its legend on row 24
// and the bar on row 25, as on the caller's 80 x 25 screen.
TEST_F(LocalTerminal, RowsStandWhereTheDoorPutsThemOn100By30) {
  StartLocalGameInTheViewer(30, 100);
  EXPECT_EQ(screen().FindRow("PgDn"), 24) << screen().Text();
  for (int row = 1; row <= 24; ++row) EXPECT_LE(screen().Row(row).size(), 80u) << row;
  EXPECT_NE(screen().Row(25).find("Twin Clues v2.5"), std::string::npos) << screen().Text();
  EXPECT_EQ(screen().Row(26), "");
}

// An 8-bit terminal: the caller's alias holds 0x9B, the CSI of such a terminal (upper-cased,
// "\x9b" "31M" would delete 31 rows). The status bar shows it as text.
TEST_F(LocalTerminal, AliasWithAC1ByteIsTextOnAnEightBitTerminal) {
  OpenTerminal(25, 80, /*utf8=*/false);
  std::ofstream(folder_.path() / "DOOR32.SYS", std::ios::binary)
      << ("2\r\n3\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\n"
          "bad\x9b"
          "31mname\r\n10\r\n60\r\n1\r\n1\r\n");
  ASSERT_TRUE(testing_support::OpenCallerSocket(&caller_end_, &caller_fd_));
  Terminal caller(caller_fd_, false);
  session_.Watch(&caller);
  Start({"TWINCLUE.CFG"}, "C");
  ASSERT_TRUE(session_.WaitFor(caller, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << caller.screen().Text();
  session_.WaitFor(
      *sysop_, [](const Screen& s) { return Shows(s, "Do you want instructions"); }, 5000);
  EXPECT_EQ(sysop_->received().find('\x9b'), std::string::npos);
  EXPECT_EQ(screen().Row(25).rfind("BAD?31MNAME", 0), 0u) << screen().Text();
  EXPECT_NE(screen().FindRow("Do you want instructions"), 0) << screen().Text();
  close(caller_fd_);
  caller_fd_ = -1;
  EXPECT_TRUE(session_.WaitForEnd(door_));
}

// A name given on the command line with an escape sequence in it (a window title that would
// read "PWNED"): the status bar shows the name's text, and no escape or bell of it reaches the
// sysop's terminal.
TEST_F(LocalTerminal, NameWordWithAnEscapeSequenceIsText) {
  OpenTerminal(25, 80, /*utf8=*/true);
  Start({"TWINCLUE.CFG", "LOCAL", "NAME:X\x1b]2;PWNED\aY"}, "C.UTF-8");
  ASSERT_TRUE(session_.WaitFor(*sysop_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << screen().Text();
  EXPECT_EQ(sysop_->received().find("\x1b]2;PWNED"), std::string::npos);
  EXPECT_EQ(sysop_->received().find('\a'), std::string::npos);
  EXPECT_EQ(screen().Title(), "");
  EXPECT_EQ(screen().Row(25).rfind("X]2;PWNEDY", 0), 0u) << screen().Text();
  ASSERT_EQ(write(master_, "\x1b[19~", 5), 5);
  EXPECT_TRUE(session_.WaitForEnd(door_));
}

}  // namespace
