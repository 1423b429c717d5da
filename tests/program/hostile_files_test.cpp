// Hostile files through the built program: drop files, score files, puzzle databases, help and
// prompt-text files that are cut short, binary, endless or missing what the door needs. The
// sysop sees the door either play on or stop with its error report; it never crashes, hangs or
// damages the shared score file.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFiles, TheDoorPlaysOnOrStopsWithItsReportAndStatusZero) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  const HostileFile& c = GetParam();
  DoorFolder folder(c.drop_file ? "DOOR.SYS" : "DOOR32.SYS");
  WriteWhole(folder.path() / c.file, c.bytes(folder.path()));
  const std::string scores_before = ReadWhole(folder.path() / "TWINCLUE.SCR");

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  Terminal sysop(master, /*utf8=*/true);
  Session session;
  session.Watch(&sysop);
  DoorProcess door;
  DoorLaunch launch;
  launch.args = {"TWINCLUE.CFG"};
  if (!c.drop_file) launch.args.push_back("LOCAL");
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave;
  launch.controlling_tty = slave;
  door.Start(launch, folder.path());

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
    ASSERT_EQ(write(master, f8.data(), f8.size()), static_cast<ssize_t>(f8.size()));
  }
  ASSERT_TRUE(session.WaitForEnd(door, 20000)) << "still running:\n" << sysop.screen().Text();
  ASSERT_TRUE(WIFEXITED(door.status())) << "ended by signal " << WTERMSIG(door.status());
  EXPECT_EQ(WEXITSTATUS(door.status()), 0);
  if (!c.score_file_may_change) {
    EXPECT_EQ(ReadWhole(folder.path() / "TWINCLUE.SCR"), scores_before);
  }
  close(master);
  close(slave);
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

}  // namespace
