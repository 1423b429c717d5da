// The program stopping at start-up, before any game, because the door's user could not record
// the game: a folder it may not write, a bulletin's folder, a sticky folder whose table belongs
// to another user. The report names the file and the user and reaches the sysop (standard
// error and the log here); the caller is told in one true line, and nothing is changed. Run as
// root, the test starts the door as nobody, as a board runs its doors as its own user.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

constexpr const char* kToldLine = "This door is not set up correctly; the sysop has been told.";
constexpr const char* kUntoldLine = "This door is not set up correctly; please tell the sysop.";

bool RunAsRoot() {
  return geteuid() == 0;
}

// The user the door runs as: nobody under a root test, else the test's own.
std::string DoorUser() {
  const passwd* entry = getpwuid(RunAsRoot() ? 65534 : geteuid());
  return entry != nullptr ? entry->pw_name : "?";
}

void Chmod(const fs::path& path, mode_t mode) {
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The folder as the door's user may read it but not write it.
void ReadOnlyForTheDoor(const fs::path& folder) {
  Chmod(folder, 0555);
}

// A folder the door's user may write whoever runs the test.
void WritableForTheDoor(const fs::path& folder) {
  Chmod(folder, 0777);
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) Chmod(entry.path(), 0666);
}

struct Unwritable {
  const char* name;
  // Makes the fault, given the door folder and the LIB folder.
  std::function<void(const fs::path& door, const fs::path& lib)> prepare;
  // The file the report names, as the sysop knows it, and why, given the door folder.
  std::string file;
  std::function<std::string(const fs::path& door)> why;
  // The log is in the door folder (LIB is the door folder) and standard error is the caller's
  // own pty: nothing the sysop reads can take the report but the system's log.
  bool nowhere_to_report = false;
  bool needs_root = false;
};

void PrintTo(const Unwritable& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Unwritable> Cases() {
  return {
      {"TheTablesFolder", [](const fs::path& door, const fs::path&) { ReadOnlyForTheDoor(door); },
       "TWINCLUE.SCR",
       [](const fs::path& door) {
         return "its folder " + door.string() + " is not writable for it";
       }},
      {"ABulletinsFolder",
       [](const fs::path& door, const fs::path&) {
         std::string table = ReadWhole(door / "TWINCLUE.SCR");
         table.replace(table.find("TWINBULL.TXT"), 12, "BULL\\TWINBULL.TXT");
         std::ofstream(door / "TWINCLUE.SCR", std::ios::binary) << table;
         fs::create_directory(door / "BULL");
         WritableForTheDoor(door);
         ReadOnlyForTheDoor(door / "BULL");
       },
       "BULL\\TWINBULL.TXT",
       [](const fs::path& door) {
         return "its folder " + (door / "BULL").string() + " is not writable for it";
       }},
      // A shared folder with the sticky bit: the door's user may write there, and may open the
      // table, but not rename over a table another user owns.
      {"AStickyFolderWithAnotherUsersTable",
       [](const fs::path& door, const fs::path&) {
         WritableForTheDoor(door);
         Chmod(door, 01777);
       },
       "TWINCLUE.SCR",
       [](const fs::path& door) {
         return "its folder " + door.string() + " is sticky and the file belongs to another user";
       },
       false,
       /*needs_root=*/true},
      {"WithNothingTheSysopReads",
       [](const fs::path& door, const fs::path&) { ReadOnlyForTheDoor(door); },
       "",
       {},
       /*nowhere_to_report=*/true},
  };
}

// The door on a pty with STDIO, as WWIV and ENiGMA run doors, standard error to a pipe (a
// board's log) or to the caller's pty.
class UnwritableAtStart : public ::testing::TestWithParam<Unwritable> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    const Unwritable& c = GetParam();
    if (c.needs_root && !RunAsRoot()) GTEST_SKIP() << "needs a file of another user";
    folder_.WriteDoor32(2, -1);
    fs::copy_file(folder_.path() / "HOSTKIT.TXT", lib_.path() / "HOSTKIT.TXT");
    WritableForTheDoor(lib_.path());
    Chmod(folder_.path(), 0755);
    c.prepare(folder_.path(), lib_.path());
    table_before_ = ReadWhole(folder_.path() / "TWINCLUE.SCR");

    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    stderr_read_ = err[0];
    fcntl(stderr_read_, F_SETFL, O_NONBLOCK);
    int door_side = -1;
    ASSERT_TRUE(testing_support::OpenPty(&caller_fd_, &door_side));
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG", "STDIO"};
    launch.stdin_fd = launch.stdout_fd = door_side;
    launch.stderr_fd = c.nowhere_to_report ? door_side : err[1];
    launch.controlling_tty = door_side;
    if (!c.nowhere_to_report) launch.environment = {{"LIB", lib_.path().string()}};
    if (RunAsRoot()) {
      launch.user = 65534;
      launch.group = 65534;
      // The build's folder may be closed to nobody (a checkout under a private folder), so
      // nobody runs a copy of the door from the LIB folder, as an installed door is run.
      const fs::path copy = lib_.path() / "twinclue";
      fs::copy_file(testing_support::DoorBinary(), copy);
      Chmod(copy, 0755);
      launch.program = copy.string();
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
    // The folders go back to their owner's hands, to be removed.
    std::error_code ignored;
    for (const auto& folder : {folder_.path(), folder_.path() / "BULL"})
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  std::string StandardError() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(stderr_read_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }

  DoorFolder folder_;
  DoorFolder lib_{DoorFolder::Empty{}};
  Session session_;
  DoorProcess door_;
  int caller_fd_ = -1;
  int stderr_read_ = -1;
  std::unique_ptr<Terminal> caller_;
  std::string table_before_;
};

TEST_P(UnwritableAtStart, StopsBeforeAnyGameAndTheReportReachesTheSysop) {
  const Unwritable& c = GetParam();
  ASSERT_TRUE(session_.WaitForEnd(door_, 20000)) << "still running";
  ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);

  // No game was offered, and nothing was written.
  EXPECT_EQ(caller_->received().find("Do you want instructions"), std::string::npos);
  EXPECT_EQ(ReadWhole(folder_.path() / "TWINCLUE.SCR"), table_before_);
  EXPECT_FALSE(fs::exists(folder_.path() / "HOSTKIT.ERR"));

  if (c.nowhere_to_report) {
    // Neither the log nor standard error could take it; no system logger listens here unless
    // the machine runs one, and the caller is told only what is true.
    const bool logger = fs::is_socket("/dev/log");
    EXPECT_NE(caller_->received().find(logger ? kToldLine : kUntoldLine), std::string::npos)
        << caller_->received();
    EXPECT_EQ(caller_->received().find("twinclue:"), std::string::npos);
    return;
  }
  EXPECT_NE(caller_->received().find(kToldLine), std::string::npos) << caller_->received();

  // Standard error and the log name the file, the door's user and why.
  const std::string detail = "File: " + c.file + " cannot be written by the door's user " +
                             DoorUser() + ": " + c.why(folder_.path());
  const std::string errors = StandardError();
  EXPECT_NE(errors.find("twinclue: Error 70 in Line 6097"), std::string::npos) << errors;
  EXPECT_NE(errors.find("twinclue:   " + detail + "\n"), std::string::npos) << errors;
  const std::string log = ReadWhole(lib_.path() / "HOSTKIT.ERR");
  EXPECT_EQ(log.rfind("HOSTKIT Error 70 in Line 6097", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n  " + detail + "\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableAtStart, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Unwritable>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
