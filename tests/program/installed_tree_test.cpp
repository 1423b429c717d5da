// The door as a sysop installs it: `cmake --install` of this build into a prefix of its own (or
// the tree that TWINCLUE_TEST_PREFIX names, such as an unpacked package's usr/ folder),
// twinclue-setup making a door folder for a board, and the board starting the door through the
// start script the setup wrote. A local game plays on a terminal and a caller plays over the
// board's pty with STDIO, both from the installed programs, which stay out of the door folder.
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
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

// The user the tests run as, by name, for a setup that must name the door's user.
std::string OwnUser() {
  const passwd* entry = getpwuid(geteuid());
  return entry != nullptr ? entry->pw_name : std::to_string(geteuid());
}

// A second user, for what only shows when the door runs as someone other than root: nobody.
constexpr uid_t kOtherUser = 65534;

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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
    // The programs run as the door's user as well, who must reach them.
    fs::permissions(*prefix_, fs::perms(0755));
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

  // Skips a test that needs root and the second user, who must reach the installed programs
  // (a tree given from elsewhere may lie in a folder closed to them).
  static bool OtherUserCannotTest() {
    if (geteuid() != 0) return true;
    return RunCommand("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups -- test -x " +
                      Quoted(Bin("twinclue")))
               .status != 0;
  }

  static CommandRun RunSetup(const std::string& args) {
    return RunCommand(Quoted(Bin("twinclue-setup")) + " " + args);
  }

  CommandRun SetUpDoor(const std::string& board, const fs::path& folder,
                       const std::string& options = "") {
    return RunSetup(board + " " + Quoted(folder) +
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
  fs::create_directory(sbbs);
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
  ASSERT_EQ(SetUpDoor("synchronet", door, "--bbs-root " + Quoted(sbbs)).status, 0);
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.SCR"), "the season's scores\r\n");
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), "MY.SYS\r\nMine\r\nMe\r\n");
  // --force rewrites the drop-file line and keeps the names, unless new ones are given.
  const std::string drop_line = (sbbs / "node%NODE%/DOOR32.SYS").string() + "\r\n";
  ASSERT_EQ(RunSetup("synchronet " + Quoted(door) + " --force --bbs-root " + Quoted(sbbs)).status,
            0);
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.SCR"), "the season's scores\r\n");
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), drop_line + "Mine\r\nMe\r\n");
  ASSERT_EQ(
      RunSetup("synchronet " + Quoted(door) + " --force --sysop Kim --bbs-root " + Quoted(sbbs))
          .status,
      0);
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), drop_line + "Mine\r\nKim\r\n");
}

TEST_F(InstalledTree, SetupForEnigmaPrintsMenuLinesThatStayValidHjson) {
  const fs::path enigma = folder_.path() / "enigma-bbs";
  const fs::path door = folder_.path() / "door";
  fs::create_directory(enigma);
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

// Each refusal comes before anything is made: no stray folder is left.
TEST_F(InstalledTree, SetupRefusesWhatItCannotDo) {
  struct Case {
    std::string board;
    std::string folder;
    std::string options;
    int status;
    std::string says;
  };
  const std::string own = " --user " + OwnUser();
  const std::vector<Case> cases = {
      {"pcboard", "refused", "", 2, "unknown board"},
      {"mystic", "refused", "--socket", 2, "--socket is for"},
      {"serial", "refused", "--port 9", 2, "--port takes 1 to 4"},
      {"local", "refused", "--bogus", 2, "unknown option"},
      // A limit of one minute ends the call before its first puzzle.
      {"local", "refused", "--max-minutes 1" + own, 2, "--max-minutes takes 2 to 9999"},
      // The door would read the backslash as a slash and find none of its files.
      {"local", "back\\slash", own, 2, "holds a backslash"},
      {"synchronet", "refused", "--bbs-root " + Quoted(folder_.path() / "no-sbbs"), 1,
       "no-sbbs does not exist: give --bbs-root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board + " " + c.options);
    const CommandRun run = SetUpDoor(c.board, folder_.path() / c.folder, c.options);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(Has(run.output, c.says)) << run.output;
    EXPECT_TRUE(fs::is_empty(folder_.path()));
  }
  // A drop file's path given outright needs no board folder.
  EXPECT_EQ(SetUpDoor("synchronet", folder_.path() / "door",
                      "--bbs-root /no-sbbs --drop-file /no-sbbs/DOOR32.SYS" + own)
                .status,
            0);
  EXPECT_EQ(SetUpDoor("local", folder_.path() / "door2", "--max-minutes 2" + own).status, 0);
  // Run as root, a folder no board folder's owner tells the user of is refused unless named.
  if (geteuid() == 0) {
    const CommandRun run = SetUpDoor("local", folder_.path() / "root-local");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Has(run.output, "give --user")) << run.output;
    EXPECT_FALSE(fs::exists(folder_.path() / "root-local"));
  }
}

// The words the start script gives the door: today's terminals' keys and the hint by default.
TEST_F(InstalledTree, SetupGivesVtkeysAndHintUnlessLeftOff) {
  struct Case {
    std::string options;
    std::string words;
  };
  for (const Case& c :
       {Case{"", "LOCAL VTKEYS HINT \"$@\""}, Case{"--no-vtkeys", "LOCAL HINT \"$@\""},
        Case{"--no-hint --max-minutes 30", "LOCAL MAXMINS:30 VTKEYS \"$@\""},
        Case{"--no-vtkeys --no-hint", "TWINCLUE.CFG LOCAL \"$@\""}}) {
    SCOPED_TRACE(c.options);
    const fs::path door = folder_.path() / "door";
    ASSERT_EQ(SetUpDoor("local", door, c.options + " --user " + OwnUser()).status, 0);
    EXPECT_TRUE(Has(ReadWhole(door / "twinclue-door.sh"), c.words))
        << ReadWhole(door / "twinclue-door.sh");
    fs::remove_all(door);
  }
}

// A board moved to the other style gets a start script of that style, and is told so; a
// script the sysop wrote is theirs.
TEST_F(InstalledTree, AStyleChangeRewritesTheStartScript) {
  const fs::path sbbs = folder_.path() / "sbbs";
  const fs::path door = folder_.path() / "door";
  fs::create_directory(sbbs);
  const std::string setup = "synchronet " + Quoted(door) + " --bbs-root " + Quoted(sbbs);
  ASSERT_EQ(RunSetup(setup).status, 0);
  const fs::path script = door / "twinclue-door.sh";
  EXPECT_TRUE(Has(ReadWhole(script), " STDIO "));

  CommandRun run = RunSetup(setup + " --socket");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(
      Has(run.output, "rewritten: twinclue-door.sh, from the STDIO style to the socket style"))
      << run.output;
  EXPECT_FALSE(Has(run.output, "written: nothing")) << run.output;
  // The board's entry has to follow the script, which the sysop is told beside the new lines.
  EXPECT_TRUE(Has(run.output, "change the door's entry in the board's editor")) << run.output;
  EXPECT_TRUE(Has(ReadWhole(script), "\"SOCKET:$SOCKET\"")) << ReadWhole(script);
  EXPECT_FALSE(Has(ReadWhole(script), " STDIO "));
  EXPECT_TRUE(Has(run.output, "Command Line               " + script.string() + " %# %H"));

  run = RunSetup(setup + " --socket");
  EXPECT_TRUE(Has(run.output,
                  "kept as they were: TWINCLUE TWINCLUE.HLP TWINCLUE.SCR "
                  "HOSTKIT.TXT TWINCLUE.CFG twinclue-door.sh"))
      << run.output;
  EXPECT_FALSE(Has(run.output, "differs")) << run.output;
  // Other words asked of a kept script are not taken without --force, and the setup says so.
  run = RunSetup(setup + " --socket --no-hint");
  EXPECT_TRUE(Has(run.output, "twinclue-door.sh, kept, differs from what these options make"))
      << run.output;
  EXPECT_TRUE(Has(ReadWhole(script), " HINT "));
  run = RunSetup(setup);
  EXPECT_TRUE(Has(run.output, "from the socket style to the STDIO style")) << run.output;
  EXPECT_TRUE(Has(ReadWhole(script), " STDIO "));

  WriteText(script, "#!/bin/sh\nexec my-own-door\n");
  run = RunSetup(setup + " --socket");
  EXPECT_TRUE(Has(run.output, "kept as they were:")) << run.output;
  EXPECT_EQ(ReadWhole(script), "#!/bin/sh\nexec my-own-door\n");
}

// What was in the folder stays as it was: no link is written through, no mode widened.
TEST_F(InstalledTree, SetupWritesThroughNoLinkAndWidensNoMode) {
  const fs::path door = folder_.path() / "door";
  const fs::path outside = folder_.path() / "outside";
  fs::create_directories(door);
  fs::create_directories(outside);
  const std::string setup = "local " + Quoted(door) + " --user " + OwnUser();
  // A sysop's file that only its owner may read stays so; the start script gains only the
  // owner's right to run it.
  WriteText(door / "TWINCLUE.CFG", "DOOR.SYS\r\nMine\r\nMe\r\n");
  WriteText(door / "twinclue-door.sh", "old\n");
  fs::permissions(door / "TWINCLUE.CFG", fs::perms(0600));
  fs::permissions(door / "twinclue-door.sh", fs::perms(0600));
  // The sysop's own link to a file is a file already there: kept, and never written through.
  WriteText(outside / "kept", "not the door's\n");
  fs::create_symlink(outside / "kept", door / "TWINCLUE.HLP");
  CommandRun run = RunSetup(setup + " --force");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(StatOf(door / "TWINCLUE.CFG").st_mode & 07777, 0600u);
  EXPECT_EQ(StatOf(door / "twinclue-door.sh").st_mode & 07777, 0700u);
  EXPECT_EQ(ReadWhole(outside / "kept"), "not the door's\n");
  EXPECT_TRUE(fs::is_symlink(door / "TWINCLUE.HLP"));
  // New files are readable by the board's other nodes and never writable by them.
  EXPECT_EQ(StatOf(door / "TWINCLUE.SCR").st_mode & 07777, 0644u);

  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  // Another user's links, dangling, where the setup writes: refused before anything is
  // written, and their targets never made.
  const fs::path shared = folder_.path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(01777));
  for (const char* name : {"TWINCLUE.CFG", "twinclue-door.sh"}) {
    SCOPED_TRACE(name);
    const fs::path link = shared / name;
    fs::create_symlink(outside / (std::string("made-") + name), link);
    ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
    for (const std::string force : {"", " --force"}) {
      run = RunSetup("local " + Quoted(shared) + " --user root" + force);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_TRUE(Has(run.output, link.string() + " is a symbolic link of nobody")) << run.output;
      EXPECT_TRUE(Has(run.output, "warning: every user may write in " + shared.string()))
          << run.output;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(outside / (std::string("made-") + name)));
    fs::remove(link);
  }
}

// A CDPATH exported by the sysop's shell sends no cd of the setup elsewhere.
TEST_F(InstalledTree, SetupTakesNoNoticeOfCdpath) {
  const fs::path elsewhere = folder_.path() / "elsewhere";
  fs::create_directories(elsewhere / "door");
  fs::create_directories(folder_.path() / "here");
  const CommandRun run =
      RunCommand("cd " + Quoted(folder_.path() / "here") + " && CDPATH=" + Quoted(elsewhere) + " " +
                 Quoted(Bin("twinclue-setup")) + " local door --user " + OwnUser());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_regular_file(folder_.path() / "here/door/twinclue-door.sh"));
  EXPECT_TRUE(fs::is_empty(elsewhere / "door"));
  EXPECT_TRUE(Has(ReadWhole(folder_.path() / "here/door/twinclue-door.sh"),
                  "cd " + Quoted(folder_.path() / "here/door") + " ||"));
}

// An upgrade brings the installed database, help and texts, and leaves the scores, the
// configuration and the start script, with the modes the sysop gave.
TEST_F(InstalledTree, UpgradeRefreshesTheShippedFilesAndKeepsTheFoldersOwn) {
  const fs::path door = folder_.path() / "door";
  ASSERT_EQ(SetUpDoor("local", door, "--user " + OwnUser()).status, 0);
  WriteText(door / "TWINCLUE.HLP", "last release's help\r\n");
  fs::permissions(door / "TWINCLUE.HLP", fs::perms(0640));
  fs::remove(door / "HOSTKIT.TXT");
  WriteText(door / "TWINCLUE.SCR", "the season's scores\r\n");
  // Run by root in a folder of the door's user, what it replaces or adds stays that user's.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(door.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chown((door / "TWINCLUE.HLP").c_str(), kOtherUser, kOtherUser), 0);
  }
  const std::string config = ReadWhole(door / "TWINCLUE.CFG");
  const std::string script = ReadWhole(door / "twinclue-door.sh");

  const CommandRun run = RunSetup("--upgrade " + Quoted(door));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "refreshed: TWINCLUE.HLP HOSTKIT.TXT")) << run.output;
  EXPECT_TRUE(Has(run.output, "already as installed: TWINCLUE")) << run.output;
  EXPECT_TRUE(Has(run.output, "kept as they were: TWINCLUE.SCR TWINCLUE.CFG twinclue-door.sh"))
      << run.output;
  for (const char* name : {"TWINCLUE", "TWINCLUE.HLP", "HOSTKIT.TXT"})
    EXPECT_EQ(ReadWhole(door / name), ReadWhole(*prefix_ / "share/twinclue" / name)) << name;
  EXPECT_EQ(StatOf(door / "TWINCLUE.HLP").st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(StatOf(door / "TWINCLUE.HLP").st_uid, kOtherUser);
    EXPECT_EQ(StatOf(door / "HOSTKIT.TXT").st_uid, kOtherUser);
  }
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.SCR"), "the season's scores\r\n");
  EXPECT_EQ(ReadWhole(door / "TWINCLUE.CFG"), config);
  EXPECT_EQ(ReadWhole(door / "twinclue-door.sh"), script);

  fs::create_directories(folder_.path() / "not-a-door");
  const CommandRun refused = RunSetup("--upgrade " + Quoted(folder_.path() / "not-a-door"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.output, "is not a door folder")) << refused.output;
  EXPECT_TRUE(fs::is_empty(folder_.path() / "not-a-door"));
}

// Set up by root for a board that runs its doors as another user: the folder is that user's,
// and a game that user's door plays is recorded in the table, which stays that user's.
TEST_F(InstalledTree, SetupAsRootGivesTheFolderToTheDoorsUserWhoseGameIsRecorded) {
  if (OtherUserCannotTest()) GTEST_SKIP() << "needs root, and nobody able to run the programs";
  const fs::path sbbs = folder_.path() / "sbbs";
  fs::create_directories(sbbs / "node2");
  fs::permissions(folder_.path(), fs::perms(0755));
  const CommandRun run =
      SetUpDoor("synchronet", folder_.path(), "--bbs-root " + Quoted(sbbs) + " --user nobody");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "owner: nobody")) << run.output;
  EXPECT_FALSE(Has(run.output, "warning")) << run.output;
  for (const char* name : {"", "TWINCLUE", "TWINCLUE.HLP", "TWINCLUE.SCR", "HOSTKIT.TXT",
                           "TWINCLUE.CFG", "twinclue-door.sh"})
    EXPECT_EQ(StatOf(folder_.path() / name).st_uid, kOtherUser) << name;

  WriteText(sbbs / "node2/door32.sys",
            "2\r\n-1\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\nROBIN\r\n10\r\n60\r\n1\r\n2\r\n");
  OpenPty();
  // The board starts the start script as its own user.
  DoorLaunch launch;
  launch.program = "/usr/bin/setpriv";
  launch.args = {"--reuid=" + std::to_string(kOtherUser),
                 "--regid=" + std::to_string(kOtherUser),
                 "--clear-groups",
                 "--",
                 (folder_.path() / "twinclue-door.sh").string(),
                 "2"};
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
  launch.controlling_tty = slave_;
  launch.unset = {"LIB"};
  door_.Start(launch, "/");
  close(slave_);
  slave_ = -1;
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, *person_, folder_));
  ExpectEndedWell();
  EXPECT_TRUE(Has(ReadWhole(folder_.path() / "TWINCLUE.SCR"), "ROBIN"))
      << ReadWhole(folder_.path() / "TWINCLUE.SCR");
  EXPECT_EQ(StatOf(folder_.path() / "TWINCLUE.SCR").st_uid, kOtherUser);
  EXPECT_FALSE(fs::exists(folder_.path() / "HOSTKIT.ERR"))
      << ReadWhole(folder_.path() / "HOSTKIT.ERR");
}

// Without --user, root's setup takes the owner of the board's folder; a folder the door's
// user cannot reach is warned of; only root gives a folder to someone else.
TEST_F(InstalledTree, SetupFindsTheDoorsUserAndSaysWhatItCannotDo) {
  if (OtherUserCannotTest()) GTEST_SKIP() << "needs root, and nobody able to run the programs";
  const fs::path sbbs = folder_.path() / "sbbs";
  fs::create_directories(sbbs);
  ASSERT_EQ(chown(sbbs.c_str(), kOtherUser, kOtherUser), 0);
  fs::permissions(folder_.path(), fs::perms(0755));
  CommandRun run =
      RunSetup("mystic " + Quoted(folder_.path() / "door") + " --bbs-root " + Quoted(sbbs));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "owner: nobody")) << run.output;
  EXPECT_EQ(StatOf(folder_.path() / "door/TWINCLUE.SCR").st_uid, kOtherUser);
  // A folder made on the way is the door's user's too, for the board's other doors.
  run = RunSetup("local " + Quoted(folder_.path() / "doors/twinclue") + " --user nobody");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(StatOf(folder_.path() / "doors").st_uid, kOtherUser);

  const fs::path closed = folder_.path() / "closed";
  fs::create_directories(closed);
  fs::permissions(closed, fs::perms(0700));
  run = RunSetup("local " + Quoted(closed / "door") + " --user nobody");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "warning: nobody cannot write in " + (closed / "door").string()))
      << run.output;

  run = RunCommand("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups -- " +
                   Quoted(Bin("twinclue-setup")) + " local /tmp/never --user root");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "only root can give the folder to root")) << run.output;
  EXPECT_FALSE(fs::exists("/tmp/never"));
}

TEST_F(InstalledTree, ALocalGamePlaysFromTheSetUpFolder) {
  const CommandRun run = SetUpDoor("local", folder_.path(), "--user " + OwnUser());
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
  fs::create_directory(sbbs);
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
