// The program itself on a pseudo-terminal, stopping in start-up because something it needs is
// missing: the LIB variable, the configuration word, the drop file. The sysop must see why on
// the local screen, and the program must give the board back status 0 without hanging.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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
using testing_support::Terminal;

// Line n of the door's own prompt-text file, as the sysop gets it.
std::string SamplePromptLine(const fs::path& folder, int n) {
  std::ifstream file(folder / "HOSTKIT.TXT", std::ios::binary);
  std::string line;
  for (int i = 0; i < n && std::getline(file, line); ++i) {
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A door folder and the program on the slave side of a 25 x 80 pty; the test is the sysop
// watching the local screen.
class StoppedAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    sysop_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(sysop_.get());
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Starts the program in the door folder with the given arguments; LIB names the folder
  // unless with_lib is false.
  void Start(const std::vector<std::string>& args, bool with_lib = true) {
    DoorLaunch launch;
    launch.args = args;
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    launch.unset = {"NODE", "DRIVE", "DIRECTORY", "FOSSIL", "PORT", "IRQ"};
    if (!with_lib) launch.unset.push_back("LIB");
    door_.Start(launch, folder_.path());
  }

  // Waits until the screen shows the text; the row it is on, 0 when it never came.
  int WaitForRow(const std::string& text) {
    session_.WaitFor(
        *sysop_, [&](const Screen& s) { return s.FindRow(text) != 0; }, 15000);
    return screen().FindRow(text);
  }

  // Waits for the program to end; its exit status, or -1 when it did not end normally in time.
  int WaitForExit() {
    if (!session_.WaitForEnd(door_, 20000)) return -1;
    return WIFEXITED(door_.status()) ? WEXITSTATUS(door_.status()) : -1;
  }

  const Screen& screen() const { return sysop_->screen(); }

  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> sysop_;
  Session session_;
  DoorProcess door_;
};

TEST_F(StoppedAtStart, LibUnsetShowsBothLinesInLightRed) {
  std::ofstream(folder_.path() / "DOOR.CFG") << "DOOR.SYS\r\nBoard\r\nSysop\r\n";
  Start({"DOOR.CFG", "LOCAL"}, /*with_lib=*/false);
  const int row = WaitForRow("Environment variable: LIB is missing!  Please see DOCS.");
  ASSERT_GT(row, 0) << screen().Text();
  EXPECT_EQ(screen().Row(row + 1), "In AUTOEXEC.BAT add: SET LIB=<LOCATION OF HOSTKIT.TXT>");
  EXPECT_EQ(screen().At(row, 1).foreground, 12);
  EXPECT_EQ(screen().At(row + 1, 1).foreground, 12);
  EXPECT_EQ(WaitForExit(), 0) << screen().Text();
  // The lines stay for the sysop to read after the program has gone.
  EXPECT_EQ(screen().FindRow("Environment variable: LIB is missing!"), row);
}

TEST_F(StoppedAtStart, NoConfigurationWordShowsLine23) {
  const std::string message = SamplePromptLine(folder_.path(), 23);
  ASSERT_FALSE(message.empty());
  Start({});
  const int row = WaitForRow(message);
  ASSERT_GT(row, 0) << screen().Text();
  EXPECT_EQ(screen().At(row, 1).foreground, 15);
  EXPECT_TRUE(screen().At(row, 1).blink);
  EXPECT_EQ(WaitForExit(), 0) << screen().Text();
}

TEST_F(StoppedAtStart, MissingDropFileShowsLine24WithItsPath) {
  std::ofstream(folder_.path() / "DOOR.CFG") << "c:\\nowhere\\door.sys\r\nBoard\r\nSysop\r\n";
  std::string message = SamplePromptLine(folder_.path(), 24);
  const auto at = message.find("@OPTEXT@");
  ASSERT_NE(at, std::string::npos) << message;
  message.replace(at, 8, "C:\\NOWHERE\\DOOR.SYS");
  Start({"door.cfg"});
  ASSERT_GT(WaitForRow(message), 0) << screen().Text();
  EXPECT_EQ(WaitForExit(), 0) << screen().Text();
}

}  // namespace
