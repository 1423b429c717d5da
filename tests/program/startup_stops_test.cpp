// The program itself, stopping in start-up because something it needs is missing (the LIB
// variable, the configuration word, the drop file, ...) or ending through its error trap. On a
// pseudo-terminal the sysop must see why on the local screen; run headless, as boards run doors
// (the caller on standard input and output, or on a socket), the sysop must find the whole text
// and the file at fault on standard error and in the error log, and a caller already on the line
// gets one plain line. Every end gives the board status 0 without hanging.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::ReadWhole;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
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
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_));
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

// How a headless door meets its caller.
enum class Transport { kStdio, kSocket };

// Failures name the transport, not its bytes.
void PrintTo(Transport transport, std::ostream* out) {
  *out << (transport == Transport::kStdio ? "stdio" : "socket");
}

// A stop or an end through the trap, as a sysop must find it when nobody sees the screen.
struct HeadlessStop {
  const char* name;
  // What the door folder lacks or holds for the case (given the folder).
  std::function<void(const fs::path&)> prepare;
  // The command line after the configuration word; empty args means no word at all.
  std::vector<std::string> args;
  bool without_lib = false;
  // The caller's answer to the instructions question, or nothing when the stop comes first.
  std::string answer;
  // Lines standard error must hold (each after the program's name), given the folder; a line
  // that ends in "*" stands for every line that starts with what comes before it.
  std::function<std::vector<std::string>(const fs::path&)> stderr_lines;
  // The error log's first line starts so, and the lines under it; no log at all when empty.
  std::string log_start;
  std::function<std::vector<std::string>(const fs::path&)> log_lines;
  // The caller's line was open: one plain line before the end.
  bool caller_told = false;
  // Variables set for the door.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

void PrintTo(const HeadlessStop& stop, std::ostream* out) {
  *out << stop.name;
}

constexpr const char* kNotSetUp = "This door is not set up correctly; the sysop has been told.";

// Line 24 of the folder's prompt file with the path in it.
std::string MissingLine(const fs::path& folder, const std::string& path) {
  std::string message = SamplePromptLine(folder, 24);
  const auto at = message.find("@OPTEXT@");
  if (at != std::string::npos) message.replace(at, 8, path);
  return message;
}

std::vector<HeadlessStop> HeadlessStops() {
  const auto missing = [](const std::string& shown, const std::string& looked) {
    return [shown, looked](const fs::path& folder) {
      return std::vector<std::string>{MissingLine(folder, shown),
                                      "  Looked for: " + (folder / looked).string()};
    };
  };
  const auto nothing = [](const fs::path&) {};
  return {
      {"LibUnset",
       nothing,
       {"TWINCLUE.CFG"},
       /*without_lib=*/true,
       "",
       [](const fs::path&) {
         return std::vector<std::string>{"Environment variable: LIB is missing!  Please see DOCS.",
                                         "In AUTOEXEC.BAT add: SET LIB=<LOCATION OF HOSTKIT.TXT>",
                                         "  LIB is not set"};
       },
       "",
       {},
       false},
      {"PromptFileMissing",
       [](const fs::path& folder) { fs::remove(folder / "HOSTKIT.TXT"); },
       {"TWINCLUE.CFG"},
       false,
       "",
       [](const fs::path& folder) {
         return std::vector<std::string>{"File: HOSTKIT.TXT is missing!  Please see SYSOP.DOC.",
                                         "Put HOSTKIT.TXT in AUTOEXEC.BAT's <SET LIB=> directory.",
                                         "  Looked for: " + (folder / "HOSTKIT.TXT").string()};
       },
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{
             "  File: HOSTKIT.TXT is missing!  Please see SYSOP.DOC.",
             "  Put HOSTKIT.TXT in AUTOEXEC.BAT's <SET LIB=> directory.",
             "  Looked for: " + (folder / "HOSTKIT.TXT").string()};
       },
       false},
      {"NoConfigurationWord",
       nothing,
       {},
       false,
       "",
       [](const fs::path& folder) {
         return std::vector<std::string>{SamplePromptLine(folder, 23)};
       },
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{"  " + SamplePromptLine(folder, 23)};
       },
       false},
      {"ConfigurationFileMissing",
       nothing,
       {"NOSUCH.CFG"},
       false,
       "",
       missing("NOSUCH.CFG", "NOSUCH.CFG"),
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{"  " + MissingLine(folder, "NOSUCH.CFG"),
                                         "  Looked for: " + (folder / "NOSUCH.CFG").string()};
       },
       false},
      {"DropFileMissing",
       [](const fs::path& folder) {
         std::ofstream(folder / "TWINCLUE.CFG") << "c:\\nowhere\\door32.sys\r\nBoard\r\nSysop\r\n";
       },
       {"TWINCLUE.CFG"},
       false,
       "",
       missing("C:\\NOWHERE\\DOOR32.SYS", "C:/NOWHERE/DOOR32.SYS"),
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{
             "  " + MissingLine(folder, "C:\\NOWHERE\\DOOR32.SYS"),
             "  Looked for: " + (folder / "C:/NOWHERE/DOOR32.SYS").string()};
       },
       false},
      {"NumberTooLargeForItsWord",
       nothing,
       {"TWINCLUE.CFG", "PORT:70000"},
       false,
       "",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 6 in Line 60920  Numeric overflow",
                                         "  Command word: PORT:70000"};
       },
       "HOSTKIT Error 6 in Line 60920 on ",
       [](const fs::path&) { return std::vector<std::string>{"  Command word: PORT:70000"}; },
       false},
      // The guide's layout once put the program beside the data: the database's name finds it,
      // letter case aside, and it is refused as no puzzle database before a puzzle is drawn.
      {"DatabaseMissingWithTheProgramBesideIt",
       [](const fs::path& folder) {
         fs::remove(folder / "TWINCLUE");
         fs::copy_file(testing_support::DoorBinary(), folder / "twinclue");
       },
       {"TWINCLUE.CFG"},
       false,
       "n",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 59 in Line 12*",
                                         "  File: TWINCLUE is no puzzle database: *"};
       },
       "TWINCLUE Error 59 in Line 12",
       [](const fs::path&) {
         return std::vector<std::string>{"  File: TWINCLUE is no puzzle database: *"};
       },
       true},
      {"ConfigurationFileOfTwoLines",
       [](const fs::path& folder) {
         std::ofstream(folder / "TWINCLUE.CFG") << "DOOR32.SYS\r\nBoard\r\n";
       },
       {"TWINCLUE.CFG"},
       false,
       "",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 62 in Line 60931  Input past end of file",
                                         "  File: TWINCLUE.CFG has fewer than 3 lines"};
       },
       "HOSTKIT Error 62 in Line 60931 on ",
       [](const fs::path&) {
         return std::vector<std::string>{"  File: TWINCLUE.CFG has fewer than 3 lines"};
       },
       false},
      {"NumberTooLargeInTheEnvironment",
       nothing,
       {"TWINCLUE.CFG"},
       false,
       "",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 6 in Line 60911  Numeric overflow",
                                         "  Environment variable: PORT=99999"};
       },
       "HOSTKIT Error 6 in Line 60911 on ",
       [](const fs::path&) {
         return std::vector<std::string>{"  Environment variable: PORT=99999"};
       },
       false,
       {{"PORT", "99999"}}},
      {"NumberTooLargeInTheDropFile",
       [](const fs::path& folder) {
         std::ofstream(folder / "DOOR32.SYS") << "0\r\n0\r\n99999999999\r\n";
       },
       {"TWINCLUE.CFG"},
       false,
       "",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 6 in Line 60302  Numeric overflow",
                                         "  File: DOOR32.SYS"};
       },
       "HOSTKIT Error 6 in Line 60302 on ",
       [](const fs::path&) { return std::vector<std::string>{"  File: DOOR32.SYS"}; },
       false},
      {"ScoreFileMissing",
       [](const fs::path& folder) { fs::remove(folder / "TWINCLUE.SCR"); },
       {"TWINCLUE.CFG"},
       false,
       "",
       missing("TWINCLUE.SCR", "TWINCLUE.SCR"),
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{"  " + MissingLine(folder, "TWINCLUE.SCR"),
                                         "  Looked for: " + (folder / "TWINCLUE.SCR").string()};
       },
       true},
      {"HelpFileMissingWhenAskedFor",
       [](const fs::path& folder) { fs::remove(folder / "TWINCLUE.HLP"); },
       {"TWINCLUE.CFG"},
       false,
       "y",
       missing("TWINCLUE.HLP", "TWINCLUE.HLP"),
       "HOSTKIT Stop on ",
       [](const fs::path& folder) {
         return std::vector<std::string>{"  " + MissingLine(folder, "TWINCLUE.HLP"),
                                         "  Looked for: " + (folder / "TWINCLUE.HLP").string()};
       },
       true},
      {"DatabaseMissingAtTheFirstPuzzle",
       [](const fs::path& folder) { fs::remove(folder / "TWINCLUE"); },
       {"TWINCLUE.CFG"},
       false,
       "n",
       [](const fs::path&) {
         return std::vector<std::string>{"Error 53 in Line 1210  File not found",
                                         "  File: TWINCLUE"};
       },
       "TWINCLUE Error 53 in Line 1210 on ",
       [](const fs::path&) { return std::vector<std::string>{"  File: TWINCLUE"}; },
       true},
  };
}

// The lines match the wanted ones, a wanted line ending in "*" by its start.
testing::AssertionResult LinesMatch(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& wanted) {
  bool same = lines.size() == wanted.size();
  for (size_t i = 0; same && i < lines.size(); ++i) {
    const std::string& want = wanted[i];
    same = !want.empty() && want.back() == '*'
               ? lines[i].rfind(want.substr(0, want.size() - 1), 0) == 0
               : lines[i] == want;
  }
  if (same) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure() << "lines:";
  for (const auto& line : lines) failure << "\n  [" << line << "]";
  failure << "\nwanted:";
  for (const auto& line : wanted) failure << "\n  [" << line << "]";
  return failure;
}

// The lines of a text, without their ends (LF or CR LF).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The door run headless: standard output is the caller's pty (STDIO), or nowhere with the
// caller on a socket (SOCKET:3); standard error goes to a pipe the test reads, as a board's log.
class HeadlessStopTest : public ::testing::TestWithParam<std::tuple<HeadlessStop, Transport>> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    const auto& [stop, transport] = GetParam();
    folder_.WriteDoor32(2, transport == Transport::kStdio ? -1 : 3);
    stop.prepare(folder_.path());
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    stderr_read_ = err[0];
    fcntl(stderr_read_, F_SETFL, O_NONBLOCK);
    DoorLaunch launch;
    launch.args = stop.args;
    launch.stderr_fd = err[1];
    for (const char* name : {"NODE", "DRIVE", "DIRECTORY", "FOSSIL", "PORT", "IRQ"}) {
      bool set = false;
      for (const auto& variable : stop.environment) set = set || variable.first == name;
      if (!set) launch.unset.emplace_back(name);
    }
    launch.environment = stop.environment;
    if (stop.without_lib) launch.unset.push_back("LIB");
    int door_side = -1;
    if (transport == Transport::kStdio) {
      ASSERT_TRUE(testing_support::OpenPty(&caller_fd_, &door_side));
      // A command line without words cannot say that the caller is on standard output.
      if (!stop.args.empty()) {
        launch.args.push_back("STDIO");
        launch.stdin_fd = launch.stdout_fd = door_side;
        launch.controlling_tty = door_side;
      }
    } else {
      ASSERT_TRUE(testing_support::OpenCallerSocket(&door_side, &caller_fd_));
      if (!stop.args.empty()) launch.args.push_back("SOCKET:3");
      launch.handed_over = {{door_side, 3}};
    }
    caller_ = std::make_unique<Terminal>(caller_fd_, false);
    session_.Watch(caller_.get());
    door_.Start(launch, folder_.path());
    close(door_side);
    close(err[1]);
  }

  void TearDown() override {
    for (int fd : {caller_fd_, stderr_read_})
      if (fd >= 0) close(fd);
  }

  // What the door wrote on standard error.
  std::string StandardError() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(stderr_read_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }

  DoorFolder folder_;
  Session session_;
  DoorProcess door_;
  int caller_fd_ = -1;
  int stderr_read_ = -1;
  std::unique_ptr<Terminal> caller_;
};

TEST_P(HeadlessStopTest, TheSysopFindsItOnStandardErrorAndInTheLog) {
  const auto& [stop, transport] = GetParam();
  if (!stop.answer.empty()) {
    ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
      return Shows(s, "Do you want instructions");
    })) << caller_->screen().Text();
    ASSERT_TRUE(session_.TypeUntil(*caller_, stop.answer, [](const Screen& s) {
      const std::string row = s.Row(s.FindRow("Do you want instructions"));
      return !row.empty() && row.back() != ' ';
    })) << caller_->screen().Text();
    ASSERT_EQ(write(caller_fd_, "\r", 1), 1);
  }
  ASSERT_TRUE(session_.WaitForEnd(door_, 20000)) << "still running";
  ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);

  // Standard error: the whole text and what it concerns, each line after the program's name.
  const auto errors = LinesOf(StandardError());
  std::vector<std::string> wanted;
  for (const auto& line : stop.stderr_lines(folder_.path())) wanted.push_back("twinclue: " + line);
  EXPECT_TRUE(LinesMatch(errors, wanted));

  // The error log: its line in the log's form, the text and the file at fault under it.
  const std::string log = ReadWhole(folder_.path() / "HOSTKIT.ERR");
  if (stop.log_start.empty()) {
    EXPECT_EQ(log, "");
  } else {
    const auto lines = LinesOf(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(stop.log_start, 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '.') << lines[0];
    const std::vector<std::string> under(lines.begin() + 1, lines.end());
    EXPECT_TRUE(LinesMatch(
        under, stop.log_lines ? stop.log_lines(folder_.path()) : std::vector<std::string>{}));
    EXPECT_NE(log.find("\r\n"), std::string::npos);
  }

  // The caller: one plain line once the line is open, nothing before.
  const bool told = caller_->received().find(kNotSetUp) != std::string::npos;
  EXPECT_EQ(told, stop.caller_told) << caller_->received();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, HeadlessStopTest,
    ::testing::Combine(::testing::ValuesIn(HeadlessStops()),
                       ::testing::Values(Transport::kStdio, Transport::kSocket)),
    [](const ::testing::TestParamInfo<std::tuple<HeadlessStop, Transport>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) == Transport::kStdio ? "OnStdio" : "OnASocket");
    });

// A board that runs doors on a pty may hand the door that pty as standard error too: the
// sysop's report must not reach the caller's screen there. The log has it, and the caller reads
// only the one plain line.
TEST(HeadlessStopOnTheCallersPty, StandardErrorOnTheCallersTerminalGetsNothing) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  folder.WriteDoor32(2, -1);
  fs::remove(folder.path() / "TWINCLUE.HLP");
  int master = -1, slave = -1;
  ASSERT_TRUE(testing_support::OpenPty(&master, &slave));
  Terminal caller(master, false);
  Session session;
  session.Watch(&caller);
  DoorProcess door;
  DoorLaunch launch;
  launch.args = {"TWINCLUE.CFG", "STDIO"};
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave;
  launch.controlling_tty = slave;
  door.Start(launch, folder.path());
  close(slave);
  ASSERT_TRUE(session.WaitFor(caller, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << caller.screen().Text();
  ASSERT_TRUE(session.TypeUntil(caller, "y", [](const Screen& s) {
    const std::string row = s.Row(s.FindRow("Do you want instructions"));
    return !row.empty() && row.back() == 'Y';
  })) << caller.screen().Text();
  ASSERT_EQ(write(master, "\r", 1), 1);
  ASSERT_TRUE(session.WaitForEnd(door, 20000)) << "still running";
  ASSERT_TRUE(WIFEXITED(door.status()));
  EXPECT_EQ(WEXITSTATUS(door.status()), 0);
  EXPECT_NE(caller.received().find(kNotSetUp), std::string::npos) << caller.received();
  EXPECT_EQ(caller.received().find("twinclue:"), std::string::npos) << caller.received();
  EXPECT_EQ(caller.received().find("Looked for"), std::string::npos) << caller.received();
  EXPECT_NE(ReadWhole(folder.path() / "HOSTKIT.ERR").find("Looked for: "), std::string::npos);
  close(master);
}

}  // namespace
