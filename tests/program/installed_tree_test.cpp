// The door as a sysop installs it: `cmake --install` of this build into a prefix of its own (or
// the tree that TWINCLUE_TEST_PREFIX names, such as an unpacked package's usr/ folder),
// twinclue-setup making a door folder for a board, and the board starting the door through the
// start script the setup wrote. A local game plays on a terminal and a caller plays over the
// board's pty with STDIO, both from the installed programs, which stay out of the door folder.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

struct CommandRun {
  int status = -1;
  std::string output;
};

// A shell command's exit status and what it printed on standard output and error.
CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One installed tree for the whole test program.
class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An installed tree made elsewhere, such as an unpacked package's usr/ folder, is tested
    // as it is.
    if (const char* given = std::getenv("TWINCLUE_TEST_PREFIX"); given != nullptr && *given) {
      prefix_ = new fs::path(given);
      installed_ = true;
      given_ = true;
      return;
    }
    char pattern[] = "/tmp/twinclue-prefix-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return;
    prefix_ = new fs::path(made);
    const CommandRun install =
        RunCommand(std::string("'") + TWINCLUE_CMAKE_COMMAND + "' --install '" +
                   TWINCLUE_BUILD_DIR + "' --prefix " + Quoted(*prefix_));
    installed_ = install.status == 0;
    if (!installed_) std::fprintf(stderr, "cmake --install failed:\n%s", install.output.c_str());
  }

  static void TearDownTestSuite() {
    if (prefix_ == nullptr) return;
    std::error_code ignored;
    if (!given_) fs::remove_all(*prefix_, ignored);
    delete prefix_;
    prefix_ = nullptr;
  }

  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(installed_) << "cmake --install failed";
  }

  static fs::path Bin(const char* name) { return *prefix_ / "bin" / name; }

  CommandRun SetUpDoor(const std::string& board, const fs::path& folder,
                       const std::string& options = "") {
    return RunCommand(Quoted(Bin("twinclue-setup")) + " " + board + " " + Quoted(folder) +
                      " --board-name 'The Test Board' --sysop 'Sam Sysop' " + options);
  }

  // The caller's terminal: a 25 x 80 pty whose slave side the door gets.
  void OpenPty() {
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_));
    person_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(person_.get());
  }

  // The board starts the start script on the pty, which controls it.
  void StartScript(const std::vector<std::string>& args) {
    DoorLaunch launch;
    launch.program = (folder_.path() / "twinclue-door.sh").string();
    launch.args = args;
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    // The start script sets LIB itself; the board's environment has none.
    launch.unset = {"LIB"};
    // A board that started its doors from its own folder.
    door_.Start(launch, "/");
    close(slave_);
    slave_ = -1;
  }

  void ExpectEndedWell() {
    ASSERT_TRUE(session_.WaitForEnd(door_, 20000)) << "still running:\n"
                                                   << person_->screen().Text();
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  static fs::path* prefix_;
  static bool installed_;
  static bool given_;
  DoorFolder folder_{DoorFolder::Empty{}};
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> person_;
  Session session_;
  DoorProcess door_;
};

fs::path* InstalledTree::prefix_ = nullptr;
bool InstalledTree::installed_ = false;
bool InstalledTree::given_ = false;

TEST_F(InstalledTree, ProgramsInBinAndDataInShare) {
  for (const char* program : {"twinclue", "twinclue-db", "twinclue-setup"})
    EXPECT_EQ(access(Bin(program).c_str(), X_OK), 0) << program;
  for (const char* data :
       {"TWINCLUE", "TWINCLUE.HLP", "TWINCLUE.SCR", "HOSTKIT.TXT", "TWINCLUE.CFG", "sysop-guide.md",
        "LICENSE", "WORDNET-LICENSE", "CHANGELOG.md"})
    EXPECT_TRUE(fs::is_regular_file(*prefix_ / "share/twinclue" / data)) << data;
  // Boards show FILE_ID.DIZ in their file areas: at most 10 lines of at most 45 columns.
  const std::string diz = ReadWhole(*prefix_ / "share/twinclue/FILE_ID.DIZ");
  EXPECT_TRUE(diz.starts_with("Twin Clues ")) << diz;
  int lines = 0;
  for (size_t start = 0; start < diz.size(); ++lines) {
    const size_t end = diz.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << diz.substr(start);
    EXPECT_LE(end - start, 45u) << diz.substr(start, end - start);
    start = end + 2;
  }
  EXPECT_LE(lines, 10);
  // The installed database is the one the build made and checks.
  EXPECT_EQ(RunCommand(Quoted(Bin("twinclue-db")) + " check " +
                       Quoted(*prefix_ / "share/twinclue/TWINCLUE"))
                .status,
            0);
}

TEST_F(InstalledTree, SetupFillsTheDoorFolderWithDataOnlyAndKeepsScores) {
  const fs::path sbbs = folder_.path() / "sbbs";
  const fs::path door = folder_.path() / "door";
  const CommandRun run = SetUpDoor("synchronet", door, "--bbs-root " + Quoted(sbbs));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"TWINCLUE", "TWINCLUE.HLP", "TWINCLUE.SCR", "HOSTKIT.TXT",
                           "TWINCLUE.CFG", "twinclue-door.sh"})
    EXPECT_TRUE(fs::is_regular_file(door / name)) << name;
  // No program in the door folder, under any case of its name.
  for (const auto& entry : fs::directory_iterator(door)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(name, "TWINCLUE-DB");
    if (name == "TWINCLUE") {
      EXPECT_EQ(ReadWhole(entry.path()), ReadWhole(*prefix_ / "share/twinclue/TWINCLUE"));
    }
  }
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"),
            (sbbs / "node%NODE%/DOOR32.SYS").string() + "\r\nThe Test Board\r\nSam Sysop\r\n");
  // What to enter in SCFG.
  EXPECT_NE(
      run.output.find("Command Line               " + (door / "twinclue-door.sh").string() + " %#"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("I/O Method                 Standard"), std::string::npos);

  // Run again on a played folder: the scores and the sysop's own settings stay.
  WriteText(door / "TWINCLUE.SCR", "the season's scores\r\n");
  WriteText(door / "TWINCLUE.CFG", "MY.SYS\r\nMine\r\nMe\r\n");
  ASSERT_EQ(SetUpDoor("synchronet", door).status, 0);
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.SCR"), "the season's scores\r\n");
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), "MY.SYS\r\nMine\r\nMe\r\n");
  ASSERT_EQ(SetUpDoor("synchronet", door, "--force").status, 0);
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.SCR"), "the season's scores\r\n");
  EXPECT_NE(ReadWhole(door / "TWINCLUE.CFG"), "MY.SYS\r\nMine\r\nMe\r\n");
}

TEST_F(InstalledTree, SetupForEnigmaPrintsMenuLinesThatStayValidHjson) {
  const fs::path enigma = folder_.path() / "enigma-bbs";
  const fs::path door = folder_.path() / "door";
  const CommandRun run = SetUpDoor("enigma", door, "--bbs-root " + Quoted(enigma));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), (enigma / "drop/node%NODE%/DOOR32.SYS").string() +
                                                  "\r\nThe Test Board\r\nSam Sysop\r\n");
  // A value without quotes runs to the end of its line in HJSON: nothing may follow the
  // menu action on its line, or ENiGMA refuses the whole menu file.
  EXPECT_NE(run.output.find("action: @menu:doorTwinClues\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cmd: " + (door / "twinclue-door.sh").string() + "\n"),
            std::string::npos)
      << run.output;
}

TEST_F(InstalledTree, SetupRefusesWhatItCannotDo) {
  struct Case {
    std::string board;
    std::string options;
    int status;
  };
  for (const Case& c : {Case{"pcboard", "", 2}, Case{"mystic", "--socket", 2},
                        Case{"serial", "--port 9", 2}, Case{"local", "--bogus", 2}}) {
    const CommandRun run = SetUpDoor(c.board, folder_.path() / "refused", c.options);
    EXPECT_EQ(run.status, c.status) << c.board << " " << c.options << ": " << run.output;
    EXPECT_FALSE(fs::exists(folder_.path() / "refused")) << c.board << " " << c.options;
  }
}

TEST_F(InstalledTree, ALocalGamePlaysFromTheSetUpFolder) {
  const CommandRun run = SetUpDoor("local", folder_.path());
  ASSERT_EQ(run.status, 0) << run.output;
  OpenPty();
  StartScript({});
  ASSERT_TRUE(session_.WaitFor(*person_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << person_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*person_, "\r", AtGuess)) << person_->screen().Text();
  const std::string answer = folder_.AnswerFor(person_->screen());
  ASSERT_GE(answer.size(), 2u);
  ASSERT_TRUE(session_.TypeUntil(*person_, answer.substr(0, 1), [](const Screen& s) {
    return s.Row(19).find_first_not_of(' ') != std::string::npos;
  })) << person_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*person_, answer.substr(1) + "\r", [](const Screen& s) {
    return Shows(s, "Congratulations, you got it right!") && s.CursorRow() == 23;
  })) << person_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*person_, " ", AtGuess)) << person_->screen().Text();
  EXPECT_NE(person_->screen().FindRow("(1 out of 1) Your score is: 10"), 0);
  ASSERT_TRUE(session_.TypeUntil(*person_, "q", [](const Screen& s) {
    const std::string row = s.Row(19);
    return !row.empty() && row.back() == 'Q';
  })) << person_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*person_, "\r", [](const Screen& s) {
    return Shows(s, "play again") || Shows(s, "score list");
  })) << person_->screen().Text();
  if (Shows(person_->screen(), "score list") && !Shows(person_->screen(), "play again")) {
    ASSERT_TRUE(session_.TypeUntil(*person_, "n\r", [](const Screen& s) {
      return Shows(s, "play again");
    })) << person_->screen().Text();
  }
  ASSERT_TRUE(session_.TypeUntil(*person_, "n", [](const Screen& s) {
    const std::string row = s.Row(s.CursorRow());
    return row.size() > 1 && row.back() == 'N';
  })) << person_->screen().Text();
  ASSERT_EQ(write(master_, "\r", 1), 1);
  ExpectEndedWell();
  // The game's results went to the door folder the script chose, under the sysop's name.
  EXPECT_NE(ReadWhole(folder_.path() / "TWINCLUE.SCR").find("SAM SYSOP"), std::string::npos)
      << ReadWhole(folder_.path() / "TWINCLUE.SCR");
  EXPECT_TRUE(fs::exists(folder_.path() / "TWINBULL.TXT"));
}

TEST_F(InstalledTree, ACallerOnTheBoardsPtyPlaysWithStdio) {
  const fs::path sbbs = folder_.path() / "sbbs";
  const CommandRun run = SetUpDoor("synchronet", folder_.path(), "--bbs-root " + Quoted(sbbs));
  ASSERT_EQ(run.status, 0) << run.output;
  // What the board writes for node 2: a telnet caller on a pty (no socket handle).
  WriteText(sbbs / "node2/door32.sys",
            "2\r\n-1\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\nROBIN\r\n10\r\n60\r\n1\r\n2\r\n");
  OpenPty();
  StartScript({"2"});
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, *person_, folder_));
  ExpectEndedWell();
  EXPECT_NE(ReadWhole(folder_.path() / "TWINCLUE.SCR").find("ROBIN"), std::string::npos);
}

}  // namespace
