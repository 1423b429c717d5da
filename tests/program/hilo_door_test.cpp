// Hi-Lo, the second door on the kit, built as a door author builds it: the kit installed from
// this build (`cmake --install --component kit`) into a prefix in hilo-example/, examples/hilo
// configured against that prefix with find_package(hostkit) and built beside it, and the program
// played as a board runs it: a caller on a telnet socket from DOOR32.SYS, a caller on the
// board's pty from DORINFO1.DEF with STDIO, and a local caller whose time runs out mid-game;
// and the door author's guide's first door, built on the same kit from the guide's own text.
// HOSTKIT_TEST_KIT names a kit installed elsewhere to build the door on instead.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A shell command's exit status, with what it printed added to the log.
int RunCommand(const std::string& command, std::string& log) {
  log += "$ " + command + "\n";
  FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) log.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The first code block of the language in a Markdown text.
std::string CodeBlock(const std::string& text, const std::string& language) {
  const std::string fence = "```" + language + "\n";
  const auto start = text.find(fence);
  if (start == std::string::npos) return {};
  const auto end = text.find("\n```", start + fence.size());
  return text.substr(start + fence.size(), end - start - fence.size() + 1);
}

// The guess prompt of the round, with the cursor after it.
bool AtGuessPrompt(const Screen& s) {
  const std::string row = s.Row(s.CursorRow());
  return row.rfind("Guess ", 0) == 0 && row.ends_with("scores):");
}

class HiLoDoor : public ::testing::Test {
 protected:
  // The kit installed and the door built in one folder of this build, which the test programs
  // running at once take turns at (a file lock): the first builds, the others find it up to
  // date. A kit installed elsewhere gets a door build of its own in a temporary folder.
  static void SetUpTestSuite() {
    log_ = new std::string;
    const char* given = std::getenv("HOSTKIT_TEST_KIT");
    temporary_ = given != nullptr && *given;
    if (temporary_) {
      char pattern[] = "/tmp/hilo-build-XXXXXX";
      const char* made = mkdtemp(pattern);
      if (made == nullptr) return;
      work_ = new fs::path(made);
    } else {
      work_ = new fs::path(fs::path(TWINCLUE_BUILD_DIR) / "hilo-example");
      fs::create_directories(*work_);
    }
    const fs::path kit = Kit();
    const int lock = open((*work_ / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    const std::string cmake = Quoted(TWINCLUE_CMAKE_COMMAND);
    built_ = (temporary_ || RunCommand(cmake + " --install " + Quoted(TWINCLUE_BUILD_DIR) +
                                           " --component kit --prefix " + Quoted(kit),
                                       *log_) == 0) &&
             RunCommand(cmake + " -S " + Quoted(fs::path(TWINCLUE_SOURCE_DIR) / "examples/hilo") +
                            " -B " + Quoted(Build()) + " -DCMAKE_PREFIX_PATH=" + Quoted(kit) +
                            " -DCMAKE_CXX_COMPILER=" + Quoted(TWINCLUE_CXX_COMPILER) +
                            " -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON",
                        *log_) == 0 &&
             RunCommand(cmake + " --build " + Quoted(Build()) + " -j 2", *log_) == 0;
    if (lock >= 0) close(lock);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    if (work_ != nullptr && temporary_) fs::remove_all(*work_, ignored);
    delete work_;
    delete log_;
    work_ = nullptr;
    log_ = nullptr;
  }

  static fs::path Build() { return *work_ / "build"; }
  static fs::path Kit() {
    return temporary_ ? fs::path(std::getenv("HOSTKIT_TEST_KIT")) : *work_ / "kit";
  }

  // A door folder as a sysop makes it from the built door's folder, the drop file named in
  // HILO.CFG.
  void SetUp() override {
    ASSERT_TRUE(built_) << "the kit's install or the door's build failed:\n" << *log_;
    for (const char* file : {"HILO.HLP", "HILO.SCR", "HOSTKIT.TXT"})
      fs::copy_file(Build() / file, folder_.path() / file);
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void WriteConfig(const std::string& drop_file) {
    WriteText(folder_.path() / "HILO.CFG", drop_file + "\r\nThe Test Board\r\nSam Sysop\r\n");
  }

  void Start(DoorLaunch launch, Terminal* caller) {
    if (launch.program.empty()) launch.program = (Build() / "hilo").string();
    caller_.reset(caller);
    session_.Watch(caller);
    door_.Start(launch, folder_.path());
  }

  // The caller's end of a 25 x 80 pty that the door gets as its standard descriptors.
  void OpenPty() { ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_)); }
  DoorLaunch OnPty(std::vector<std::string> args) {
    DoorLaunch launch;
    launch.args = std::move(args);
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    return launch;
  }

  const Screen& screen() const { return caller_->screen(); }

  bool TypeUntil(const std::string& keys, const testing_support::ScreenTest& answered) {
    return session_.TypeUntil(*caller_, keys, answered);
  }

  // The caller declines the instructions and stands at the first guess.
  testing::AssertionResult ReachFirstRound() {
    if (!session_.WaitFor(*caller_, [](const Screen& s) { return Shows(s, "instructions"); }))
      return testing::AssertionFailure() << "no instructions question:\n" << screen().Text();
    if (!TypeUntil("\r", AtGuessPrompt))
      return testing::AssertionFailure() << "no guess prompt:\n" << screen().Text();
    return testing::AssertionSuccess();
  }

  // One guess typed at the prompt; returns the door's answer on the row below.
  std::string Guess(int number) {
    const int row = screen().CursorRow();
    const std::string digits = std::to_string(number);
    // The first key is typed again should the door's flush of type-ahead have taken it.
    if (!TypeUntil(digits.substr(0, 1),
                   [&](const Screen& s) { return s.Row(row).ends_with(digits.substr(0, 1)); }))
      return "no echo";
    if (!TypeUntil(digits.substr(1) + "\r",
                   [&](const Screen& s) { return !s.Row(row + 1).empty(); }))
      return "no answer";
    return screen().Row(row + 1);
  }

  // Finds the round's number by halving the range; returns the guesses it took, 0 when the
  // door's answers led nowhere.
  int PlayRoundByHalving() {
    int low = 1;
    int high = 100;
    for (int guesses = 1; guesses <= 7; ++guesses) {
      const int guess = (low + high) / 2;
      const std::string answer = Guess(guess);
      if (answer.rfind("Right!", 0) == 0) return guesses;
      if (answer == "Higher!") {
        low = guess + 1;
      } else if (answer == "Lower!") {
        high = guess - 1;
      } else {
        ADD_FAILURE() << "answer to " << guess << ": " << answer << "\n" << screen().Text();
        return 0;
      }
      if (!session_.WaitFor(*caller_, AtGuessPrompt)) return 0;
    }
    return 0;
  }

  // Quits the game, says no to the score list and to another game; the door must then end
  // with status 0.
  void QuitAndLeave() {
    ASSERT_TRUE(TypeUntil("q\r", [](const Screen& s) { return Shows(s, "see the score list"); }))
        << screen().Text();
    ASSERT_TRUE(TypeUntil("n\r", [](const Screen& s) { return Shows(s, "play again"); }))
        << screen().Text();
    ASSERT_TRUE(TypeUntil("n", [](const Screen& s) { return s.Row(s.CursorRow()).ends_with("N"); }))
        << screen().Text();
    ASSERT_EQ(write(caller_->fd(), "\r", 1), 1);
    ExpectEndedWell();
  }

  void ExpectEndedWell() {
    ASSERT_TRUE(session_.WaitForEnd(door_, 20000)) << "still running:\n" << screen().Text();
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  static fs::path* work_;
  static bool temporary_;
  static std::string* log_;
  static bool built_;
  DoorFolder folder_{DoorFolder::Empty{}};
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> caller_;
  Session session_;
  DoorProcess door_;
};

fs::path* HiLoDoor::work_ = nullptr;
bool HiLoDoor::temporary_ = false;
std::string* HiLoDoor::log_ = nullptr;
bool HiLoDoor::built_ = false;

// 70 points for the first guess, 10 fewer for each further one.
int PointsFor(int guesses) {
  return 10 * (8 - guesses);
}

TEST_F(HiLoDoor, CallerOnTelnetSocketPlaysARoundIntoTheScoreTableAndBulletin) {
  int door_end = -1;
  int caller_end = -1;
  ASSERT_TRUE(testing_support::OpenCallerSocket(&door_end, &caller_end));
  WriteText(folder_.path() / "DOOR32.SYS",
            "2\r\n3\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\nROBIN\r\n10\r\n60\r\n1\r\n1\r\n");
  WriteConfig("DOOR32.SYS");
  DoorLaunch launch;
  launch.args = {"HILO.CFG"};
  launch.handed_over = {{door_end, 3}};
  Start(launch, new Terminal(caller_end, /*utf8=*/false));
  close(door_end);

  ASSERT_TRUE(ReachFirstRound());
  EXPECT_TRUE(Shows(screen(), "Round 1   Score: 0")) << screen().Text();
  const int guesses = PlayRoundByHalving();
  ASSERT_GT(guesses, 0);
  ASSERT_TRUE(TypeUntil(" ", [](const Screen& s) { return Shows(s, "Round 2"); }))
      << screen().Text();
  EXPECT_TRUE(Shows(screen(), "Score: " + std::to_string(PointsFor(guesses))));
  QuitAndLeave();

  // The caller's game is ranked in the door's own table, and its bulletin shows it.
  const std::string score = std::to_string(PointsFor(guesses));
  EXPECT_NE(ReadWhole(folder_.path() / "HILO.SCR").find(score + ",ROBIN, 1, 1,"), std::string::npos)
      << ReadWhole(folder_.path() / "HILO.SCR");
  const std::string bulletin = ReadWhole(folder_.path() / "HILOBULL.TXT");
  EXPECT_NE(bulletin.find("H I - L O   H A L L   O F   F A M E"), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("ROBIN"), std::string::npos) << bulletin;
  close(caller_end);
}

TEST_F(HiLoDoor, CallerOnBoardsPtyReadsTheHelpAndHearsHigherOrLower) {
  OpenPty();
  WriteText(folder_.path() / "DORINFO1.DEF",
            "THE TEST BOARD\r\nSAM\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nDANA\r\n"
            "GUESSER\r\nSPRINGFIELD\r\n1\r\n30\r\n15\r\n");
  WriteConfig("DORINFO1.DEF");
  Start(OnPty({"HILO.CFG", "STDIO"}), new Terminal(master_, /*utf8=*/false));
  close(slave_);
  slave_ = -1;

  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) { return Shows(s, "instructions"); }))
      << screen().Text();
  // The help text through the viewer, its macros filled from the drop file.
  ASSERT_TRUE(TypeUntil("y\r", [](const Screen& s) { return Shows(s, "How to play, for"); }))
      << screen().Text();
  EXPECT_TRUE(Shows(screen(), "How to play, for DANA GUESSER at The Test Board"))
      << screen().Text();
  // The help must be read to its end before Q leaves it.
  ASSERT_TRUE(TypeUntil("3q", AtGuessPrompt)) << screen().Text();

  // A number outside 1-100 is refused without costing a guess.
  EXPECT_EQ(Guess(100 + 1), "A number from 1 to 100, please.");
  ASSERT_TRUE(session_.WaitFor(*caller_, AtGuessPrompt));
  EXPECT_EQ(screen().Row(screen().CursorRow()).rfind("Guess 1 of 7, 1 to 100", 0), 0u)
      << screen().Text();
  const std::string answer = Guess(50);
  if (answer.rfind("Right!", 0) != 0) {
    ASSERT_TRUE(answer == "Higher!" || answer == "Lower!") << answer;
    ASSERT_TRUE(session_.WaitFor(*caller_, AtGuessPrompt));
    // The prompt keeps the range left.
    EXPECT_EQ(
        screen()
            .Row(screen().CursorRow())
            .rfind(answer == "Higher!" ? "Guess 2 of 7, 51 to 100" : "Guess 2 of 7, 1 to 49", 0),
        0u)
        << screen().Text();
  }
  QuitAndLeave();
}

TEST_F(HiLoDoor, TimeUpMidGameEndsTheCallAndKeepsTheRoundsPlayed) {
  OpenPty();
  WriteConfig("DOOR32.SYS");
  Start(OnPty({"HILO.CFG", "LOCAL", "NAME:TIMER", "SECS:75"}), new Terminal(master_, true));
  close(slave_);
  slave_ = -1;

  ASSERT_TRUE(ReachFirstRound());
  const int guesses = PlayRoundByHalving();
  ASSERT_GT(guesses, 0);
  // Under a minute left the call ends (about 15 s from the start): the caller waits at the next
  // round's first guess until then.
  ASSERT_TRUE(TypeUntil(" ", [](const Screen& s) { return Shows(s, "Round 2"); }));
  ExpectEndedWell();
  EXPECT_NE(ReadWhole(folder_.path() / "HILO.SCR")
                .find(std::to_string(PointsFor(guesses)) + ",TIMER, 1, 1,"),
            std::string::npos)
      << ReadWhole(folder_.path() / "HILO.SCR") << "\n"
      << screen().Text();
}

// The door author's guide opens with a whole door: its two code blocks, copied as a reader
// copies them and built on the same kit, greet a local caller and read a line.
TEST_F(HiLoDoor, TheGuidesFirstDoorBuildsAndRuns) {
  const std::string guide = ReadWhole(fs::path(TWINCLUE_SOURCE_DIR) / "docs/hostkit.md");
  const fs::path source = folder_.path() / "hello";
  fs::create_directories(source);
  WriteText(source / "CMakeLists.txt", CodeBlock(guide, "cmake"));
  WriteText(source / "hello.cpp", CodeBlock(guide, "cpp"));
  std::string log;
  const std::string cmake = Quoted(TWINCLUE_CMAKE_COMMAND);
  ASSERT_EQ(RunCommand(cmake + " -S " + Quoted(source) + " -B " + Quoted(source / "build") +
                           " -DCMAKE_PREFIX_PATH=" + Quoted(Kit()) + " -DCMAKE_CXX_COMPILER=" +
                           Quoted(TWINCLUE_CXX_COMPILER) + " -DCMAKE_COMPILE_WARNING_AS_ERROR=ON",
                       log),
            0)
      << log;
  ASSERT_EQ(RunCommand(cmake + " --build " + Quoted(source / "build"), log), 0) << log;

  OpenPty();
  WriteText(folder_.path() / "HELLO.CFG", "DOOR.SYS\r\nThe Test Board\r\nSam Sysop\r\n");
  DoorLaunch launch = OnPty({"HELLO.CFG", "LOCAL", "NAME:ANN"});
  launch.program = (source / "build/hello").string();
  Start(launch, new Terminal(master_, /*utf8=*/true));
  close(slave_);
  slave_ = -1;
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
    return Shows(s, "Hello, ANN, from The Test Board!");
  })) << screen().Text();
  ASSERT_TRUE(TypeUntil("b", [](const Screen& s) { return s.Row(s.CursorRow()).ends_with("B"); }))
      << screen().Text();
  ASSERT_TRUE(TypeUntil("lue\r", [](const Screen& s) { return Shows(s, "BLUE it is."); }))
      << screen().Text();
  // The pause takes a key, and the call ends as the body returns.
  bool ended = false;
  for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
    ASSERT_EQ(write(master_, " ", 1), 1);
    ended = session_.WaitForEnd(door_, 3000);
  }
  ASSERT_TRUE(ended) << screen().Text();
  EXPECT_TRUE(WIFEXITED(door_.status()) && WEXITSTATUS(door_.status()) == 0) << door_.status();
}

}  // namespace
