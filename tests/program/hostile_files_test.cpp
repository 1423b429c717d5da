// Hostile files through the built program: drop files, score files, puzzle databases, help and
// prompt-text files that are cut short, binary, endless or missing what the door needs. The
// sysop sees the door either play on or stop with its error report; it never crashes, hangs or
// damages the shared score file.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AtGuess;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Noise;
using testing_support::ReadWhole;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The first lines of a CR LF text file.
std::string FirstLines(const std::string& text, int lines) {
  size_t at = 0;
  for (int i = 0; i < lines && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return text.substr(0, at);
}

// One hostile folder: what is written where, whether the call is local, and whether the caller
// asks for the help.
struct HostileFile {
  const char* what;
  const char* file;  // written into the door folder
  std::function<std::string(const fs::path& folder)> bytes;
  bool drop_file = false;  // read as the board's drop file (DOOR.SYS) instead of a local call
  bool ask_help = false;
  bool score_file_may_change = false;
  // The door cannot start on it: the trap reports and logs it and the call ends.
  bool stops_at_start = false;
};

// Failures name the case, not its bytes.
void PrintTo(const HostileFile& c, std::ostream* out) {
  *out << c.what;
}

// A local call on a 25 x 80 pty in the folder, the test being the sysop at its keyboard.
struct LocalCall {
  // Without the word LOCAL the door reads the drop file, which may say the call is local.
  explicit LocalCall(const fs::path& folder, bool local_word = true) {
    if (!testing_support::OpenPty(&master, &slave)) return;
    sysop = std::make_unique<Terminal>(master, /*utf8=*/true);
    session.Watch(sysop.get());
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    if (local_word) launch.args.push_back("LOCAL");
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave;
    launch.controlling_tty = slave;
    door.Start(launch, folder);
  }
  ~LocalCall() {
    close(master);
    close(slave);
  }
  // Answers "no" to the score list and to another game, and waits for the end.
  bool Finish() {
    if (door.Running() && Shows(sysop->screen(), "score list"))
      session.TypeUntil(*sysop, "n\r",
                        [&](const Screen& s) { return Shows(s, "play again") || door.Reap(); });
    if (door.Running()) {
      const ssize_t typed = write(master, "n\r", 2);
      (void)typed;
    }
    return session.WaitForEnd(door, 20000);
  }

  int master = -1;
  int slave = -1;
  std::unique_ptr<Terminal> sysop;
  Session session;
  DoorProcess door;
};

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFiles, TheDoorPlaysOnOrStopsWithItsReportAndStatusZero) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  const HostileFile& c = GetParam();
  DoorFolder folder(c.drop_file ? "DOOR.SYS" : "DOOR32.SYS");
  WriteWhole(folder.path() / c.file, c.bytes(folder.path()));
  const std::string scores_before = ReadWhole(folder.path() / "TWINCLUE.SCR");

  LocalCall call(folder.path(), /*local_word=*/!c.drop_file);
  ASSERT_NE(call.sysop, nullptr);
  Terminal& sysop = *call.sysop;
  Session& session = call.session;
  DoorProcess& door = call.door;

  // Either the game asks its first question, or the door stops on its own.
  session.WaitFor(
      sysop, [&](const Screen& s) { return Shows(s, "Do you want instructions") || door.Reap(); },
      15000);
  const bool played_on = door.Running();
  // What the sysop sees: the game's first question, or the error report of a file it cannot use.
  EXPECT_EQ(played_on, !c.stops_at_start) << sysop.screen().Text();
  if (!played_on) {
    // A door that stops shows its error report to the sysop and keeps it in the log.
    EXPECT_NE(ReadWhole(folder.path() / "HOSTKIT.ERR").find(" Error "), std::string::npos)
        << sysop.screen().Text();
  }
  if (played_on) {
    if (c.ask_help) {
      // The viewer shows its first page and the position line of the indexed part.
      EXPECT_TRUE(session.TypeUntil(sysop, "y\r", [](const Screen& s) {
        for (int row = 1; row <= 25; ++row) {
          const std::string text = s.Row(row);
          if (text.find("Line ") != std::string::npos && text.find(" of ") != std::string::npos)
            return true;
        }
        return false;
      })) << sysop.screen().Text();
    }
    // The sysop ends the call with F8.
    const std::string f8 = "\x1b[19~";
    ASSERT_EQ(write(call.master, f8.data(), f8.size()), static_cast<ssize_t>(f8.size()));
  }
  ASSERT_TRUE(session.WaitForEnd(door, 20000)) << "still running:\n" << sysop.screen().Text();
  ASSERT_TRUE(WIFEXITED(door.status())) << "ended by signal " << WTERMSIG(door.status());
  EXPECT_EQ(WEXITSTATUS(door.status()), 0);
  if (!c.score_file_may_change) {
    EXPECT_EQ(ReadWhole(folder.path() / "TWINCLUE.SCR"), scores_before);
  }
}

std::string SampleText(const fs::path& folder, const char* name) {
  return ReadWhole(folder / name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    ::testing::Values(
        HostileFile{"drop_file_cut_short", "DOOR.SYS",
                    [](const fs::path&) { return std::string("COM1:\r\n38400\r\n8\r\n"); }, true},
        HostileFile{"drop_file_of_binary_noise", "DOOR.SYS",
                    [](const fs::path&) { return Noise(4096); }, true},
        HostileFile{"drop_file_one_huge_line", "DOOR.SYS",
                    [](const fs::path&) { return std::string(1 << 20, 'A'); }, true},
        HostileFile{"drop_file_without_line_ends", "DOOR.SYS",
                    [](const fs::path&) { return std::string("COM0: 38400 8 1 N Y Y Y"); }, true},
        HostileFile{"score_file_cut_short", "TWINCLUE.SCR",
                    [](const fs::path& f) { return FirstLines(SampleText(f, "TWINCLUE.SCR"), 5); },
                    false, false, true, true},
        HostileFile{"score_file_rows_not_records", "TWINCLUE.SCR",
                    [](const fs::path& f) {
                      std::string text = SampleText(f, "TWINCLUE.SCR");
                      std::string out = FirstLines(text, 7);
                      for (int i = 0; i < 13; ++i) out += Noise(60) + "\r\n";
                      return out;
                    },
                    false, false, true},
        HostileFile{"database_with_partial_last_record", "TWINCLUE",
                    [](const fs::path& f) {
                      const std::string db = SampleText(f, "TWINCLUE");
                      return db.substr(0, 27 * 3 + 10);
                    }},
        HostileFile{"database_of_nul_records", "TWINCLUE",
                    [](const fs::path&) { return std::string(27 * 4, '\0'); }},
        HostileFile{"help_file_of_20000_lines", "TWINCLUE.HLP",
                    [](const fs::path&) {
                      std::string out;
                      for (int i = 1; i <= 20000; ++i)
                        out += "Help line " + std::to_string(i) + "\r\n";
                      return out;
                    },
                    false, true},
        HostileFile{"help_file_without_line_ends", "TWINCLUE.HLP",
                    [](const fs::path&) { return std::string(200000, 'h'); }, false, true},
        HostileFile{
            "prompt_file_missing_lines", "HOSTKIT.TXT",
            [](const fs::path& f) { return FirstLines(SampleText(f, "HOSTKIT.TXT"), 10); }}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// What stands in the place of a file the door reads: a FIFO that nobody writes, or the endless
// /dev/zero (through a link the door's user made).
enum class NoFile { kFifo, kZero };

// A file the door reads, and how far the call must go for the door to read it.
struct UnreadableFile {
  const char* what;
  const char* file;
  NoFile stand_in;
  bool drop_file = false;   // the board's DOOR.SYS instead of a local call
  bool ask_help = false;    // read when the caller asks for the instructions
  bool first_turn = false;  // read at the first puzzle
  // Read before any message can be shown: the door stops with its built-in lines, unlogged.
  bool prompt_file = false;
};

// Failures name the case, not its bytes.
void PrintTo(const UnreadableFile& c, std::ostream* out) {
  *out << c.what;
}

// The door's resident memory in kB, 0 once it has gone.
long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

class UnreadableFiles : public ::testing::TestWithParam<UnreadableFile> {};

// The door neither waits for the FIFO nor reads /dev/zero without end: it names the file as no
// regular file, logs the failure where it can, and gives the board back status 0.
TEST_P(UnreadableFiles, TheDoorNamesTheFileAndEndsWithoutWaitingOrGrowing) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  const UnreadableFile& c = GetParam();
  DoorFolder folder(c.drop_file ? "DOOR.SYS" : "DOOR32.SYS");
  const fs::path target = folder.path() / c.file;
  fs::remove(target);
  if (c.stand_in == NoFile::kFifo) {
    ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
  } else {
    fs::create_symlink("/dev/zero", target);
  }

  LocalCall call(folder.path(), /*local_word=*/!c.drop_file);
  ASSERT_NE(call.sysop, nullptr);
  Terminal& sysop = *call.sysop;
  Session& session = call.session;
  DoorProcess& door = call.door;
  const pid_t pid = door.pid();

  // A door that reads /dev/zero into memory grows by hundreds of megabytes a second.
  long most_kb = 0;
  const auto watch = [&](const Screen&) {
    most_kb = std::max(most_kb, ResidentKb(pid));
    return most_kb > 400 * 1024;
  };
  const auto asked = [&](const Screen& s) {
    return watch(s) || Shows(s, "Do you want instructions") || door.Reap();
  };
  session.WaitFor(sysop, asked, 10000);
  if (door.Running() && (c.ask_help || c.first_turn) && most_kb <= 400 * 1024)
    session.TypeUntil(sysop, c.ask_help ? "y\r" : "\r",
                      [&](const Screen& s) { return watch(s) || door.Reap(); });
  session.WaitFor(
      sysop, [&](const Screen& s) { return watch(s) || door.Reap(); }, 10000);
  EXPECT_LE(most_kb, 400 * 1024) << "memory grew";
  ASSERT_TRUE(door.Reap()) << "still running:\n" << sysop.screen().Text();
  ASSERT_TRUE(WIFEXITED(door.status())) << "ended by signal " << WTERMSIG(door.status());
  EXPECT_EQ(WEXITSTATUS(door.status()), 0);

  const std::string shown = sysop.received();
  if (c.prompt_file) {
    EXPECT_NE(shown.find("HOSTKIT.TXT cannot be read (not a regular file)"), std::string::npos)
        << sysop.screen().Text();
  } else {
    const std::string detail = std::string("File: ") + c.file + " is not a regular file";
    EXPECT_NE(shown.find(detail), std::string::npos) << sysop.screen().Text();
    const std::string log = ReadWhole(folder.path() / "HOSTKIT.ERR");
    EXPECT_NE(log.find(" Error 75 in Line "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n  " + detail + "\r\n"), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFiles,
    ::testing::Values(
        UnreadableFile{"drop_file_fifo", "DOOR.SYS", NoFile::kFifo, true},
        UnreadableFile{"drop_file_zero", "DOOR.SYS", NoFile::kZero, true},
        UnreadableFile{"prompt_file_fifo", "HOSTKIT.TXT", NoFile::kFifo, false, false, false, true},
        UnreadableFile{"prompt_file_zero", "HOSTKIT.TXT", NoFile::kZero, false, false, false, true},
        UnreadableFile{"configuration_fifo", "TWINCLUE.CFG", NoFile::kFifo},
        UnreadableFile{"configuration_zero", "TWINCLUE.CFG", NoFile::kZero},
        UnreadableFile{"help_file_fifo", "TWINCLUE.HLP", NoFile::kFifo, false, true},
        UnreadableFile{"help_file_zero", "TWINCLUE.HLP", NoFile::kZero, false, true},
        UnreadableFile{"score_file_fifo", "TWINCLUE.SCR", NoFile::kFifo},
        UnreadableFile{"score_file_zero", "TWINCLUE.SCR", NoFile::kZero},
        UnreadableFile{"database_fifo", "TWINCLUE", NoFile::kFifo, false, false, true},
        UnreadableFile{"database_zero", "TWINCLUE", NoFile::kZero, false, false, true}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// Drives a local call to its first puzzle and quits there, which records the game.
bool QuitAtFirstPuzzle(Session& session, Terminal& sysop, DoorProcess& door) {
  if (!session.WaitFor(sysop, [&](const Screen& s) {
        return Shows(s, "Do you want instructions") || door.Reap();
      }))
    return false;
  if (!door.Running()) return true;
  if (!session.TypeUntil(sysop, "\r", [&](const Screen& s) { return AtGuess(s) || door.Reap(); }))
    return false;
  if (!door.Running()) return true;
  return session.TypeUntil(sysop, "q\r",
                           [&](const Screen& s) { return Shows(s, "score list") || door.Reap(); });
}

// A link that another user planted in the door folder, in place of the score file or a
// bulletin, or one that the door's own user made there.
struct PlantedLink {
  const char* what;
  const char* file;
  bool planted_by_another_user;
};

// Failures name the case, not its bytes.
void PrintTo(const PlantedLink& c, std::ostream* out) {
  *out << c.what;
}

class PlantedLinks : public ::testing::TestWithParam<PlantedLink> {};

// The door follows a link only when the door's user or root made it: a planted one is reported
// (trap and log) and the file it points to is left as it was, and so is the score table.
TEST_P(PlantedLinks, AreFollowedOnlyWhenTheDoorsUserMadeThem) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  const PlantedLink& c = GetParam();
  DoorFolder folder;
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directory(elsewhere);
  // What the link points to: a good score file, so that one followed would be read and written.
  const fs::path victim = elsewhere / "victim";
  fs::copy_file(folder.path() / "TWINCLUE.SCR", victim);
  const std::string victim_before = ReadWhole(victim);
  const fs::path link = folder.path() / c.file;
  fs::remove(link);
  fs::create_symlink(victim, link);
  if (c.planted_by_another_user && lchown(link.c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "only root can give the link to another user";
  const std::string scores_before = ReadWhole(folder.path() / "TWINCLUE.SCR");

  LocalCall call(folder.path());
  ASSERT_NE(call.sysop, nullptr);
  ASSERT_TRUE(QuitAtFirstPuzzle(call.session, *call.sysop, call.door))
      << call.sysop->screen().Text();
  ASSERT_TRUE(call.Finish()) << "still running:\n" << call.sysop->screen().Text();
  ASSERT_TRUE(WIFEXITED(call.door.status()));
  EXPECT_EQ(WEXITSTATUS(call.door.status()), 0);
  EXPECT_TRUE(fs::is_symlink(link));

  const std::string log = ReadWhole(folder.path() / "HOSTKIT.ERR");
  if (c.planted_by_another_user) {
    EXPECT_EQ(ReadWhole(victim), victim_before);
    const std::string detail =
        std::string("File: ") + c.file + " is a link that neither the door's user nor root made";
    EXPECT_NE(call.sysop->received().find(detail), std::string::npos)
        << call.sysop->screen().Text();
    EXPECT_NE(log.find(" Error 70 in Line "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n  " + detail + "\r\n"), std::string::npos) << log;
    if (std::string(c.file) != "TWINCLUE.SCR") {
      EXPECT_EQ(ReadWhole(folder.path() / "TWINCLUE.SCR"), scores_before);
    }
  } else {
    // The sysop's own link stays a link, and what it points to is replaced.
    EXPECT_EQ(log, "");
    EXPECT_NE(ReadWhole(victim), victim_before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinks,
    ::testing::Values(PlantedLink{"score_file_planted", "TWINCLUE.SCR", true},
                      PlantedLink{"plain_bulletin_planted", "TWINBULL.TXT", true},
                      PlantedLink{"coded_bulletin_planted", "TWINBULL.CLR", true},
                      PlantedLink{"score_file_of_the_doors_user", "TWINCLUE.SCR", false}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// What another user may plant for the files the door reads or appends to: the help text or
// the error log as a link to a file of the door's user, or the log as a FIFO. The score file
// is a FIFO beside a planted log, so that the door has a failure to log.
struct PlantedOther {
  const char* what;
  const char* file;
  bool fifo;  // a FIFO, else a link of another user's to a secret file
};

class PlantedOthers : public ::testing::TestWithParam<PlantedOther> {};

TEST_P(PlantedOthers, NeitherShowNorAppendToAnotherFileNorHoldTheDoor) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  const PlantedOther& c = GetParam();
  DoorFolder folder;
  const fs::path secret = folder.path() / "secret";
  WriteWhole(secret, "SECRET: sysop password swordfish\r\n");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  const fs::path planted = folder.path() / c.file;
  fs::remove(planted);
  if (c.fifo) {
    ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
  } else {
    fs::create_symlink(secret, planted);
    if (lchown(planted.c_str(), 65534, 65534) != 0)
      GTEST_SKIP() << "only root can give the link to another user";
  }
  const bool help = std::string(c.file) == "TWINCLUE.HLP";
  // The score file is no file the door can use, so the error log is written.
  if (!help) {
    fs::remove(folder.path() / "TWINCLUE.SCR");
    ASSERT_EQ(mkfifo((folder.path() / "TWINCLUE.SCR").c_str(), 0644), 0);
  }

  LocalCall call(folder.path());
  ASSERT_NE(call.sysop, nullptr);
  Terminal& sysop = *call.sysop;
  ASSERT_TRUE(call.session.WaitFor(sysop, [&](const Screen& s) {
    return Shows(s, "Do you want instructions") || call.door.Reap();
  })) << sysop.screen().Text();
  if (help) {
    call.session.TypeUntil(sysop, "y\r", [&](const Screen& s) {
      return Shows(s, "SECRET") || Shows(s, "Error ") || call.door.Reap();
    });
  } else {
    ASSERT_TRUE(QuitAtFirstPuzzle(call.session, sysop, call.door)) << sysop.screen().Text();
  }
  ASSERT_TRUE(call.session.WaitForEnd(call.door, 20000)) << "still running:\n"
                                                         << sysop.screen().Text();
  ASSERT_TRUE(WIFEXITED(call.door.status()));
  EXPECT_EQ(WEXITSTATUS(call.door.status()), 0);
  const std::string shown = sysop.received();
  EXPECT_EQ(shown.find("SECRET"), std::string::npos) << sysop.screen().Text();
  EXPECT_EQ(ReadWhole(secret), "SECRET: sysop password swordfish\r\n");
  // The help's own refusal is the report; the log's leaves the game end's report on the screen.
  const std::string reported =
      help ? "File: TWINCLUE.HLP is a link that neither the door's user nor root made"
           : "File: TWINCLUE.SCR is not a regular file";
  EXPECT_NE(shown.find(reported), std::string::npos) << sysop.screen().Text();
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedOthers,
                         ::testing::Values(PlantedOther{"help_file_linked", "TWINCLUE.HLP", false},
                                           PlantedOther{"error_log_linked", "HOSTKIT.ERR", false},
                                           PlantedOther{"error_log_fifo", "HOSTKIT.ERR", true}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

// Another user who may read the score table holds a read lock on it for ever, as anyone may
// (run as nobody when the test runs as root): the game is still recorded at once.
TEST(ScoreLocks, AReadLockOnTheTableByAnotherUserHoldsNoGame) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  const std::string table = (folder.path() / "TWINCLUE.SCR").string();
  const std::string before = ReadWhole(table);
  // A door folder as boards keep it: every user may read the table.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(table.c_str(), 0644), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const int fd = open(table.c_str(), O_RDONLY);
    struct flock whole {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) _exit(3);
    if (write(ready[1], "1", 1) != 1) _exit(4);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1) << "the lock holder could not lock the table";
  close(ready[0]);

  LocalCall call(folder.path());
  ASSERT_NE(call.sysop, nullptr);
  const bool quit = QuitAtFirstPuzzle(call.session, *call.sysop, call.door);
  const bool ended = call.Finish();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(quit) << call.sysop->screen().Text();
  ASSERT_TRUE(ended) << "still running:\n" << call.sysop->screen().Text();
  EXPECT_EQ(ReadWhole(folder.path() / "HOSTKIT.ERR"), "");
  EXPECT_NE(ReadWhole(table), before);
}

// A lock on the lock file that is never given up (a node stuck on a dead network share): the
// board's SIGTERM ends the wait, and the sysop is told which file held the door.
TEST(ScoreLocks, AWaitForTheLockEndsOnSigtermNamingTheLockFile) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  const std::string lock = (folder.path() / "TWINCLUE.SCR.LCK").string();
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);

  LocalCall call(folder.path());
  ASSERT_NE(call.sysop, nullptr);
  ASSERT_TRUE(call.session.WaitFor(*call.sysop, [&](const Screen& s) {
    return Shows(s, "Do you want instructions") || call.door.Reap();
  })) << call.sysop->screen().Text();
  ASSERT_TRUE(call.session.TypeUntil(*call.sysop, "\r", AtGuess)) << call.sysop->screen().Text();
  ASSERT_EQ(write(call.master, "q\r", 2), 2);
  usleep(500000);
  ASSERT_TRUE(call.door.Running()) << call.sysop->screen().Text();
  kill(call.door.pid(), SIGTERM);
  ASSERT_TRUE(call.session.WaitForEnd(call.door, 20000)) << "still running:\n"
                                                         << call.sysop->screen().Text();
  close(fd);
  ASSERT_TRUE(WIFEXITED(call.door.status()));
  EXPECT_EQ(WEXITSTATUS(call.door.status()), 0);
  const std::string log = ReadWhole(folder.path() / "HOSTKIT.ERR");
  EXPECT_NE(log.find(" Error 70 in Line "), std::string::npos) << log;
  EXPECT_NE(log.find("File: TWINCLUE.SCR.LCK stayed locked by another process"), std::string::npos)
      << log;
}

// With every descriptor in use when the game is recorded, the sysop is told that too many files
// are open, not that the score file is missing.
TEST(DescriptorLimit, AFailedOpenOfTheScoreFileNamesItsCause) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  LocalCall call(folder.path());
  ASSERT_NE(call.sysop, nullptr);
  ASSERT_TRUE(call.session.WaitFor(*call.sysop, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << call.sysop->screen().Text();
  ASSERT_TRUE(call.session.TypeUntil(*call.sysop, "\r", AtGuess)) << call.sysop->screen().Text();
  // Standard input, output and error are all the door may keep open while it records.
  rlimit before{};
  ASSERT_EQ(prlimit(call.door.pid(), RLIMIT_NOFILE, nullptr, &before), 0);
  const rlimit three{3, before.rlim_max};
  ASSERT_EQ(prlimit(call.door.pid(), RLIMIT_NOFILE, &three, nullptr), 0);
  call.session.TypeUntil(*call.sysop, "q\r", [&](const Screen& s) {
    return Shows(s, "Error ") || Shows(s, "score list") || call.door.Reap();
  });
  // The report is out: the rest of the end may open files again (the sanitizers of the test
  // build need descriptors of their own).
  if (call.door.Running()) prlimit(call.door.pid(), RLIMIT_NOFILE, &before, nullptr);
  ASSERT_TRUE(call.Finish()) << "still running:\n" << call.sysop->screen().Text();
  ASSERT_TRUE(WIFEXITED(call.door.status()));
  EXPECT_EQ(WEXITSTATUS(call.door.status()), 0);
  const std::string shown = call.sysop->received();
  EXPECT_NE(shown.find("Error 67 in Line "), std::string::npos) << call.sysop->screen().Text();
  EXPECT_NE(shown.find("Too many files open"), std::string::npos) << call.sysop->screen().Text();
  EXPECT_NE(shown.find("File: TWINCLUE.SCR"), std::string::npos) << call.sysop->screen().Text();
  EXPECT_EQ(shown.find("is missing"), std::string::npos) << call.sysop->screen().Text();
}

// A caller's alias from the drop file reaches the score file and both bulletins without the
// bytes that terminals take as controls (155 is CSI), and with its colour code as text.
TEST(HostileAlias, LeavesNoControlByteOrColourCodeInTheScoreFileOrBulletins) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  std::ofstream(folder.path() / "DOOR32.SYS", std::ios::binary)
      << "0\r\n0\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\nROB\x9B"
         "2JIN @X0E\r\n10\r\n60\r\n"
         "1\r\n1\r\n";
  LocalCall call(folder.path(), /*local_word=*/false);
  ASSERT_NE(call.sysop, nullptr);
  ASSERT_TRUE(QuitAtFirstPuzzle(call.session, *call.sysop, call.door))
      << call.sysop->screen().Text();
  ASSERT_TRUE(call.Finish()) << "still running:\n" << call.sysop->screen().Text();
  EXPECT_EQ(ReadWhole(folder.path() / "HOSTKIT.ERR"), "");
  const std::string scores = ReadWhole(folder.path() / "TWINCLUE.SCR");
  const std::string plain = ReadWhole(folder.path() / "TWINBULL.TXT");
  const std::string coded = ReadWhole(folder.path() / "TWINBULL.CLR");
  EXPECT_NE(scores.find(",ROB?2JIN @X0E,"), std::string::npos) << scores;
  EXPECT_NE(plain.find("ROB?2JIN @X0E"), std::string::npos) << plain;
  EXPECT_NE(coded.find("ROB?2JIN @x0E"), std::string::npos) << coded;
  for (const std::string* file : {&scores, &plain, &coded})
    EXPECT_EQ(file->find('\x9b'), std::string::npos);
}

// An alias of 1,100,000 letters is cut to what the table, the list and the bulletins hold: the
// table stays small enough to read, and the next caller plays as usual.
TEST(HostileAlias, OfAMillionLettersIsCutAndLeavesATableTheNextCallReads) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  DoorFolder folder;
  std::ofstream(folder.path() / "DOOR32.SYS", std::ios::binary)
      << "0\r\n0\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\n"
      << std::string(1'100'000, 'A') << "\r\n10\r\n60\r\n1\r\n1\r\n";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    LocalCall call(folder.path(), /*local_word=*/false);
    ASSERT_NE(call.sysop, nullptr);
    ASSERT_TRUE(QuitAtFirstPuzzle(call.session, *call.sysop, call.door))
        << call.sysop->screen().Text();
    ASSERT_TRUE(call.Finish()) << "still running:\n" << call.sysop->screen().Text();
    EXPECT_EQ(ReadWhole(folder.path() / "HOSTKIT.ERR"), "");
  }
  const std::string scores = ReadWhole(folder.path() / "TWINCLUE.SCR");
  EXPECT_LT(scores.size(), 4096u);
  EXPECT_NE(scores.find("," + std::string(30, 'A') + ","), std::string::npos) << scores;
  EXPECT_EQ(scores.find(std::string(31, 'A')), std::string::npos) << scores;
}

}  // namespace
