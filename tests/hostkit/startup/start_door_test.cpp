// Start-up on the fake machine: command lines and environments with the fields they give, the
// configuration file, the caller's transport, the status-bar texts, the early stops, and the
// small services (ProperCase, FileExists, the prompt cache) that start-up owns.
#include "hostkit/startup/start_door.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/input/keys.h"
#include "hostkit/machine.h"
#include "hostkit/prompt_file.h"
#include "hostkit/random.h"
#include "hostkit/startup/command_line.h"
#include "hostkit/startup/proper_case.h"
#include "hostkit/startup/status_texts.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using hostkit::SharedRecord;
using hostkit::TransportChoice;
using testing_support::Screen;
using Kind = TransportChoice::Kind;

// Sets and unsets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    if (saved_.count(name) != 0) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// Writes a file under the working directory (creating its folders), lines ended by CR LF.
void WriteLines(const std::string& relative, const std::vector<std::string>& lines) {
  const fs::path path = fs::current_path() / relative;
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) file << line << "\r\n";
}

// A configuration whose drop file is DROP.TXT, a name of no format: it must be there, and
// nothing in it is taken.
void WriteConfig(const std::string& relative, const std::string& sysop = "Robin Keeper") {
  WriteLines(relative, {"drop.txt", "Harbour Light", sysop, "a sysop's own note"});
  WriteLines("DROP.TXT", {"nothing"});
}

// A door folder in a fresh temporary directory, which is also the working directory: the
// prompt-text file with "Line n" texts (line 24 names the missing file), LIB pointing at it,
// none of the other variables set, and a record as the program starts it with the game's
// identity written in. The caller's line is the fake one, so what start-up does to it shows.
class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    std::string pattern = (fs::temp_directory_path() / "start-door-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);

    std::vector<std::string> lines;
    for (int n = 1; n <= 100; ++n) lines.push_back("Line " + std::to_string(n));
    lines[23] = "Missing: @OPTEXT@";
    WriteLines("HOSTKIT.TXT", lines);

    env_.Set("LIB", dir_);
    for (const char* name : {"NODE", "DRIVE", "DIRECTORY", "FOSSIL", "PORT", "IRQ"})
      env_.Unset(name);

    fake_.MakeRemote();
    fake_.line().SetCarrierWatch(0);
    fake_.call().guard.port_opened = false;
    fake_.shared() = SharedRecord{};
    auto& shared = fake_.shared();
    shared.GameTitle = "Twin Clues";
    shared.GameVersion = "v2.5";
    shared.GameBaseName = "TWINCLUE";
  }

  ~StartUp() override {
    hostkit::RestoreBreakKeys();
    fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // What the local screen showed when the call ended: the text up to the end of the needle's
  // last occurrence (the closing screen clears the screen after it).
  void FeedUpTo(Screen& screen, const std::string& needle) {
    const std::string& output = fake_.console().output();
    const auto at = output.rfind(needle);
    ASSERT_NE(at, std::string::npos) << needle;
    screen.Feed(output.substr(0, at + needle.size()));
  }

  // Runs start-up, which must end the call; the exit status.
  int StartAndEnd(const std::vector<std::string>& args) {
    try {
      hostkit::StartDoor(args);
    } catch (const hostkit::CallEnded& ended) {
      return ended.exit_status;
    }
    ADD_FAILURE() << "start-up returned";
    return -1;
  }

  testing_support::FakeCall fake_;
  ScopedEnvironment env_;
  std::string dir_;
  fs::path old_cwd_;
};

// A whole start-up: the command line, the variables set for it, the files it finds, and what
// the record and the call hold afterwards.
struct StartCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::function<void()> files;
  std::function<void(const hostkit::Call&)> check;
};

void ExpectLocal(const hostkit::Call& call) {
  EXPECT_EQ(call.shared.ComPort, 0);
  EXPECT_EQ(call.shared.LocalMode, 1);
  EXPECT_EQ(call.shared.FlowControl, 0);
  EXPECT_EQ(call.shared.UseFossil, 0);
  EXPECT_EQ(call.transport.kind, Kind::kNone);
  EXPECT_FALSE(call.guard.port_opened);
}

void ExpectRemote(const hostkit::Call& call, int16_t port, Kind kind) {
  EXPECT_EQ(call.shared.ComPort, port);
  EXPECT_EQ(call.shared.LocalMode, 0);
  EXPECT_EQ(call.shared.FlowControl, 3);
  EXPECT_EQ(call.transport.kind, kind);
  EXPECT_TRUE(call.guard.port_opened);
}

const std::vector<std::string> kDoor32Local = {
    "0", "0", "38400", "Harbour Light", "7", "Jane Roe", "jane", "10", "30", "1", "2"};

// dir is the door folder, for the case that names its configuration by a Linux path.
std::vector<StartCase> StartCases(const std::string& dir) {
  return {
      {"DosPathLocalNoColour",
       {"C:\\BBS\\DOOR.CFG", "/LOCAL", "/NOCOLOR"},
       {},
       // The drop file it names is missing: LOCAL does not read it.
       [] {
         WriteLines("C:/BBS/DOOR.CFG", {"C:\\BBS\\DOOR.SYS", "Harbour Light", "Robin Keeper"});
       },
       [](const hostkit::Call& call) {
         const auto& shared = call.shared;
         ExpectLocal(call);
         EXPECT_EQ(shared.AnsiEnabled, 0);
         EXPECT_EQ(shared.MusicEnabled, 1);
         EXPECT_EQ(shared.SoundEnabled, 1);
         EXPECT_EQ(shared.NodeNumber, 1);
         EXPECT_EQ(shared.UserName, "ROBIN KEEPER");
         EXPECT_EQ(shared.SysopName, "Robin Keeper");
         EXPECT_EQ(shared.BoardName, "Harbour Light");
         EXPECT_EQ(shared.DropFilePath, "C:\\BBS\\DOOR.SYS");
       }},
      {"LowerCaseWordsAreUpperCasedFirst",
       {"door.cfg", "local", "name:fred"},
       {},
       [] { WriteConfig("door.cfg"); },
       [](const hostkit::Call& call) {
         ExpectLocal(call);
         EXPECT_EQ(call.shared.UserName, "FRED");
         EXPECT_EQ(call.shared.AnsiEnabled, 1);
         // The door's own rules for keys unless the sysop asks otherwise.
         EXPECT_FALSE(call.keys.vt_keys);
       }},
      {"VtKeysIsTheSysopsChoice",
       {"DOOR.CFG", "LOCAL", "vtkeys"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) { EXPECT_TRUE(call.keys.vt_keys); }},
      {"NameOnTheCommandLineIsOneWord",
       {"DOOR.CFG", "LOCAL", "NAME:JOHN SMITH"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.UserName, "JOHN"); }},
      {"NameSysopTakesTheSysopsName",
       {"DOOR.CFG", "LOCAL", "NAME:sysop"},
       {},
       [] { WriteConfig("DOOR.CFG", "Ann Example"); },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.UserName, "ANN EXAMPLE"); }},
      {"PlaceholdersWithNode",
       {"node%NODE%.cfg", "LOCAL"},
       {{"NODE", "3"}, {"DRIVE", "D:"}, {"DIRECTORY", "doors"}},
       [] {
         WriteLines("NODE3.CFG", {"c:\\pcb%NODE%\\pcboard.sys", "Board", "Sysop"});
       },
       [](const hostkit::Call& call) {
         EXPECT_EQ(call.shared.DropFilePath, "C:\\PCB3\\PCBOARD.SYS");
       }},
      {"PlaceholdersWithoutNode",
       {"DOOR.CFG", "LOCAL"},
       {{"DIRECTORY", "/srv/bbs/node1"}},
       [] {
         WriteLines("DOOR.CFG",
                    {"c:\\pcb%NODE%\\pcboard.sys", "Board", "Sysop", "%DIRECTORY%/door.sys"});
       },
       [](const hostkit::Call& call) {
         EXPECT_EQ(call.shared.DropFilePath, "C:\\PCB\\PCBOARD.SYS");
       }},
      {"DirectoryValueKeepsItsCase",
       {"DOOR.CFG", "LOCAL"},
       {{"DIRECTORY", "/srv/bbs/node1"}},
       [] {
         WriteLines("DOOR.CFG", {"%directory%/door.sys", "B", "S"});
       },
       [](const hostkit::Call& call) {
         EXPECT_EQ(call.shared.DropFilePath, "/srv/bbs/node1/DOOR.SYS");
       }},
      {"MixedCase",
       {"DOOR.CFG", "LOCAL", "MIXEDCASE"},
       {},
       [] { WriteConfig("DOOR.CFG", "JOHN MCDONALD"); },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.UserName, "John Mcdonald"); }},
      {"PortFromTheEnvironmentMakesARemoteCall",
       {"DOOR.CFG"},
       {{"PORT", "2"}, {"IRQ", "5"}, {"FOSSIL", "7"}},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) {
         ExpectRemote(call, 2, Kind::kSerial);
         EXPECT_EQ(call.shared.ComIrq, 5);
         EXPECT_EQ(call.shared.UseFossil, 1);
         // No drop file said the caller has ANSI; music and sound are for local calls.
         EXPECT_EQ(call.shared.AnsiEnabled, 0);
         EXPECT_EQ(call.shared.MusicEnabled, 0);
         EXPECT_EQ(call.shared.SoundEnabled, 0);
         EXPECT_EQ(call.shared.NodeNumber, 0);
       }},
      {"PortWordThatIsNoNumberMakesALocalCall",
       {"DOOR.CFG", "PORT:X", "IRQ:7"},
       {{"PORT", "2"}, {"IRQ", "5"}, {"FOSSIL", "1"}},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) {
         ExpectLocal(call);
         EXPECT_EQ(call.shared.ComIrq, 7);
       }},
      {"OptionsAndNumbersLaterWordsWinning",
       {"DOOR.CFG", "LOCAL", "COLOR", "NOCOLOR", "COLOR", "NOMUSIC", "SOUND/NOSOUND", "NODE:4",
        "SECS:600.5", "NODE:5"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) {
         EXPECT_EQ(call.shared.ColourOption, 1);
         EXPECT_EQ(call.shared.MusicOption, 0);
         EXPECT_EQ(call.shared.SoundOption, 0);
         EXPECT_EQ(call.shared.AnsiEnabled, 1);
         EXPECT_EQ(call.shared.MusicEnabled, 0);
         EXPECT_EQ(call.shared.SoundEnabled, 0);
         EXPECT_EQ(call.shared.NodeNumber, 5);
         EXPECT_EQ(call.shared.TimeAllowedSeconds, 600);
       }},
      {"LinuxConfigurationPathIsOneWord",
       {dir + "/doors/twinclue/door.cfg", "NAME:FRED/NOCOLOR", "LOCAL"},
       {},
       [] { WriteConfig("doors/twinclue/door.cfg"); },
       [](const hostkit::Call& call) {
         ExpectLocal(call);
         EXPECT_EQ(call.shared.UserName, "FRED");
         EXPECT_EQ(call.shared.AnsiEnabled, 0);
       }},
      {"StdioWithoutPortGivesPortOne",
       {"DOOR.CFG", "STDIO"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) {
         ExpectRemote(call, 1, Kind::kStdio);
         EXPECT_TRUE(call.transport.chosen_on_command_line);
       }},
      {"SocketWinsOverADropFileThatSaysLocal",
       {"DOOR.CFG", "SOCKET:5"},
       {},
       [] {
         WriteLines("DOOR.CFG", {"door32.sys", "Board", "Sysop"});
         WriteLines("DOOR32.SYS", kDoor32Local);
       },
       [](const hostkit::Call& call) {
         ExpectRemote(call, 1, Kind::kSocket);
         EXPECT_EQ(call.transport.fd, 5);
         EXPECT_EQ(call.transport.door32_comm_type, 0);
         // The rest of the drop file still counts.
         EXPECT_EQ(call.shared.UserName, "JANE");
         EXPECT_EQ(call.shared.TimeAllowedSeconds, 1800);
         EXPECT_EQ(call.shared.NodeNumber, 2);
       }},
      {"StdioKeepsTheEnvironmentsPort",
       {"DOOR.CFG", "STDIO"},
       {{"PORT", "3"}},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) { ExpectRemote(call, 3, Kind::kStdio); }},
      {"LocalAfterStdioIsLocal",
       {"DOOR.CFG", "STDIO", "LOCAL"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) {
         ExpectLocal(call);
         EXPECT_FALSE(call.transport.chosen_on_command_line);
       }},
      // ENiGMA always writes 546 minutes: the sysop's cap holds over the drop file, SECS: and
      // the built-in hour alike; a cap above the time given changes nothing.
      {"MaxMinsCapsTheDropFilesTime",
       {"DOOR.CFG", "MAXMINS:30"},
       {},
       [] {
         WriteLines("DOOR.CFG", {"door32.sys", "Board", "Sysop"});
         auto lines = kDoor32Local;
         lines[8] = "546";
         WriteLines("DOOR32.SYS", lines);
       },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.TimeAllowedSeconds, 1800); }},
      {"MaxMinsAboveTheTimeGivenChangesNothing",
       {"DOOR.CFG", "MAXMINS:600"},
       {},
       [] {
         WriteLines("DOOR.CFG", {"door32.sys", "Board", "Sysop"});
         auto lines = kDoor32Local;
         lines[8] = "546";
         WriteLines("DOOR32.SYS", lines);
       },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.TimeAllowedSeconds, 546 * 60); }},
      {"MaxMinsCapsSecsAndTheBuiltInHour",
       {"DOOR.CFG", "LOCAL", "SECS:7200", "MAXMINS:45"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.TimeAllowedSeconds, 2700); }},
      {"MaxMinsOfNoneSetsNoCap",
       {"DOOR.CFG", "LOCAL", "MAXMINS:0"},
       {},
       [] { WriteConfig("DOOR.CFG"); },
       [](const hostkit::Call& call) { EXPECT_EQ(call.shared.TimeAllowedSeconds, 3600); }},
      // The board passes the drop file's path: it wins over configuration line 1, which names a
      // file that is not there, and its placeholders are replaced.
      {"DropWordNamesTheDropFile",
       {"DOOR.CFG", "DROP:" + dir + "/node%NODE%/door32.sys", "/NOCOLOR"},
       {{"NODE", "2"}},
       [] {
         WriteLines("DOOR.CFG", {"NOSUCH.SYS", "Board", "Sysop"});
         WriteLines("node2/DOOR32.SYS", kDoor32Local);
       },
       [dir](const hostkit::Call& call) {
         ExpectLocal(call);
         std::string upper = dir;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         EXPECT_EQ(call.shared.DropFilePath, upper + "/NODE2/DOOR32.SYS");
         EXPECT_EQ(call.shared.UserName, "JANE");
         EXPECT_EQ(call.shared.AnsiEnabled, 0);
       }},
      {"StdioAfterLocalIsRemoteWithoutADropFile",
       {"DOOR.CFG", "LOCAL", "STDIO"},
       {},
       // The drop file is missing: it is not read.
       [] {
         WriteLines("DOOR.CFG", {"NOSUCH.SYS", "Board", "Sysop"});
       },
       [](const hostkit::Call& call) { ExpectRemote(call, 1, Kind::kStdio); }},
  };
}

TEST_F(StartUp, CommandLinesAndEnvironments) {
  for (const StartCase& c : StartCases(dir_)) {
    SCOPED_TRACE(c.name);
    // Each case starts as a fresh program would.
    fake_.shared() = SharedRecord{};
    fake_.shared().GameTitle = "Twin Clues";
    fake_.shared().GameVersion = "v2.5";
    fake_.shared().GameBaseName = "TWINCLUE";
    fake_.call().transport = TransportChoice{};
    fake_.call().guard.port_opened = false;
    ScopedEnvironment env;
    for (const auto& [name, value] : c.env) env.Set(name, value);
    c.files();
    ASSERT_NO_THROW(hostkit::StartDoor(c.args));
    c.check(fake_.call());
    hostkit::RestoreBreakKeys();
  }
}

// The local screen's owner follows the transport start-up finally chose, later words winning:
// headless only when the caller is on standard output. A stop before the owner is known takes
// the screen for the caller's.
TEST_F(StartUp, LocalScreenBelongsToWhomTheTransportSays) {
  const auto door32 = [](std::vector<std::string> lines) {
    return [lines] {
      WriteLines("DOOR.CFG", {"door32.sys", "Board", "Sysop"});
      WriteLines("DOOR32.SYS", lines);
    };
  };
  const auto plain = [] { WriteConfig("DOOR.CFG"); };
  const std::vector<std::string> telnet_on_pty = {"2", "-1", "38400", "B", "7", "Jane Roe"};
  struct OwnerCase {
    const char* name;
    std::vector<std::string> args;
    std::function<void()> files;
    bool lib;
    bool headless;
  };
  const std::vector<OwnerCase> cases = {
      {"LocalAfterStdio", {"DOOR.CFG", "STDIO", "LOCAL"}, plain, true, false},
      {"StdioAfterLocal", {"DOOR.CFG", "LOCAL", "STDIO"}, plain, true, true},
      {"Socket", {"DOOR.CFG", "SOCKET:5"}, plain, true, false},
      {"DropFileOfNoTransport", {"DOOR.CFG"}, plain, true, false},
      {"Door32TelnetWithoutSocket", {"DOOR.CFG"}, door32(telnet_on_pty), true, true},
      {"Door32Local", {"DOOR.CFG"}, door32(kDoor32Local), true, false},
      {"Door32TelnetButLocalWord", {"DOOR.CFG", "LOCAL"}, door32(telnet_on_pty), true, false},
      {"StopBeforeTheWordsWithLocalLast", {"DOOR.CFG", "STDIO", "LOCAL"}, plain, false, false},
      {"StopBeforeTheWordsWithStdioLast", {"DOOR.CFG", "LOCAL", "STDIO"}, plain, false, true},
      {"StopBeforeTheWordsWithoutTransport", {"DOOR.CFG"}, plain, false, true},
      {"StopAtAMissingDoor32",
       {"DOOR.CFG"},
       [] {
         WriteLines("DOOR.CFG", {"door32.sys", "Board", "Sysop"});
         fs::remove("DOOR32.SYS");
       },
       true,
       true},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.shared() = SharedRecord{};
    fake_.shared().GameBaseName = "TWINCLUE";
    fake_.call().transport = TransportChoice{};
    fake_.call().guard = {};
    fake_.console().Unsettle();
    ScopedEnvironment env;
    if (!c.lib) env.Unset("LIB");
    c.files();
    try {
      hostkit::StartDoor(c.args);
    } catch (const hostkit::CallEnded&) {
    }
    ASSERT_TRUE(fake_.console().settled_headless().has_value());
    EXPECT_EQ(*fake_.console().settled_headless(), c.headless);
    hostkit::RestoreBreakKeys();
  }
}

// The command line cut into words: the first argument whole, the others at blanks and '/'.
TEST(CommandLine, SplitsIntoWords) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {{"C:\\BBS\\DOOR.CFG", "/LOCAL", "/NOCOLOR"}, {"C:\\BBS\\DOOR.CFG", "LOCAL", "NOCOLOR"}},
      {{"door.cfg", "local", "name:fred"}, {"DOOR.CFG", "LOCAL", "NAME:FRED"}},
      {{"DOOR.CFG", "NAME:JOHN SMITH"}, {"DOOR.CFG", "NAME:JOHN", "SMITH"}},
      {{"/home/bbs/doors/twinclue/door.cfg", "NAME:FRED/NOCOLOR"},
       {"/HOME/BBS/DOORS/TWINCLUE/DOOR.CFG", "NAME:FRED", "NOCOLOR"}},
      // The drop file's path is one word up to the next blank, its '/' and all.
      {{"door.cfg", "drop:/srv/bbs/node%NODE%/door32.sys/LOCAL", "/NOCOLOR", "DROP:A B"},
       {"DOOR.CFG", "DROP:/SRV/BBS/NODE%NODE%/DOOR32.SYS/LOCAL", "NOCOLOR", "DROP:A", "B"}},
      {{"door.cfg", "STDIO/DROP:C:\\BBS\\DOOR.SYS/x", "VTKEYS"},
       {"DOOR.CFG", "STDIO", "DROP:C:\\BBS\\DOOR.SYS/X", "VTKEYS"}},
      // Runs of separators give no empty words; blank arguments in front are leading blanks.
      {{"  ", " door.cfg ", "//LOCAL//  /", "  STDIO"}, {"DOOR.CFG", "LOCAL", "STDIO"}},
      {{}, {}},
      {{"", " "}, {}},
      // Every word's text is cleaned of control characters, as a drop file's names are: an
      // escape sequence in a name must not reach the sysop's terminal.
      {{"door.cfg", "LOCAL", "NAME:X\x1b]2;PWNED\aY"}, {"DOOR.CFG", "LOCAL", "NAME:X]2;PWNEDY"}},
      {{"do\x1b[2Jor.cfg", "DROP:/SRV/\x9b\x7f\tDOOR.SYS", "\x1b"},
       {"DO[2JOR.CFG",
        "DROP:/SRV/\x9b"
        "DOOR.SYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    hostkit::StartInputs inputs;
    hostkit::SplitCommandLine(c.args, inputs);
    ASSERT_EQ(inputs.CommandWordCount, static_cast<int16_t>(c.words.size()));
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(inputs.CommandWords[i + 1], c.words[i]);
  }
}

TEST(CommandLine, KeepsFifteenWords) {
  std::vector<std::string> args = {"DOOR.CFG"};
  for (int i = 2; i <= 20; ++i) args.push_back("W" + std::to_string(i));
  hostkit::StartInputs inputs;
  hostkit::SplitCommandLine(args, inputs);
  EXPECT_EQ(inputs.CommandWordCount, 15);
  EXPECT_EQ(inputs.CommandWords[15], "W15");
}

TEST_F(StartUp, FillsTheRestOfTheRecord) {
  fake_.clock().SetTimeOfDay(21 * 3600 + 7 * 60 + 45);
  WriteConfig("DOOR.CFG", "John Doe");

  hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
  const auto& shared = fake_.shared();
  EXPECT_EQ(shared.PromptFilePath, dir_ + "\\HOSTKIT.TXT");
  EXPECT_EQ(shared.ErrorLogPath, dir_ + "\\HOSTKIT.ERR");
  EXPECT_EQ(shared.StartSeconds, 76065);
  EXPECT_EQ(shared.StartTimeText, "21:07:45");
  EXPECT_EQ(shared.FileSharing, 1);
  EXPECT_EQ(shared.MultitaskerPresent, 1);
  EXPECT_EQ(shared.PromptLine1, "Line 1");
  EXPECT_EQ(shared.ScoreFilePath, "TWINCLUE.SCR");
  EXPECT_EQ(shared.LeaderFilePath, "TWINCLUE.LDR");
  EXPECT_EQ(shared.DefaultScoreRecord, "0,Line 2,0,0,,,1,,0,01-01-1980");
  EXPECT_EQ(shared.TimeAllowedSeconds, 3600);
  EXPECT_EQ(shared.ScreenWidth, 80);
  EXPECT_EQ(shared.LineEnd, "\r\n");
  EXPECT_EQ(shared.StatusText80.substr(0, 8), "JOHN DOE");
  EXPECT_EQ(shared.StatusText80.substr(34, 15), "Twin Clues v2.5");
  EXPECT_TRUE(fake_.call().machine.break_guard_installed);
  EXPECT_EQ(fake_.line().carrier_watch(), 0);

  // The text area is cleared; row 25 holds the bar with the name and the title.
  Screen screen;
  screen.Feed(fake_.console().output());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.Row(row), "") << row;
  EXPECT_EQ(screen.Row(25).substr(0, 49), "JOHN DOE                          Twin Clues v2.5");
}

// The random numbers come from the kernel's source: two start-ups in the same second of the
// same clock draw different numbers, and neither draws what a seed of the time of day gives.
TEST_F(StartUp, TwoStartsInTheSameSecondDrawDifferentNumbers) {
  WriteConfig("DOOR.CFG");
  std::vector<std::vector<double>> draws;
  for (int start = 0; start < 2; ++start) {
    auto& shared = fake_.shared();
    shared = SharedRecord{};
    shared.GameTitle = "Twin Clues";
    shared.GameVersion = "v2.5";
    shared.GameBaseName = "TWINCLUE";
    hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
    draws.emplace_back();
    for (int i = 0; i < 4; ++i) draws.back().push_back(hostkit::RandomUniform());
  }
  EXPECT_NE(draws[0], draws[1]);
  hostkit::SeedRandom(static_cast<uint32_t>(fake_.shared().StartSeconds));
  std::vector<double> by_time;
  for (int i = 0; i < 4; ++i) by_time.push_back(hostkit::RandomUniform());
  EXPECT_NE(draws[1], by_time);
}

TEST_F(StartUp, RemoteCallWatchesTheCarrier) {
  env_.Set("PORT", "1");
  WriteConfig("DOOR.CFG");
  hostkit::StartDoor({"DOOR.CFG"});
  EXPECT_EQ(fake_.line().carrier_watch(), 1);
  EXPECT_TRUE(fake_.call().guard.port_opened);
}

TEST_F(StartUp, LibWithAndWithoutItsTrailingBackslash) {
  WriteConfig("DOOR.CFG");
  // LIB as a DOS path, which the working directory holds as the folders "C:" and "DOORS".
  WriteLines("C:/DOORS/HOSTKIT.TXT", {"Dos line 1", "Dos line 2"});
  for (const std::string lib : {"C:\\DOORS", "C:\\DOORS\\", "c:\\doors"}) {
    SCOPED_TRACE(lib);
    env_.Set("LIB", lib);
    hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
    EXPECT_EQ(fake_.shared().PromptFilePath, lib.substr(0, 8) + "\\HOSTKIT.TXT");
    EXPECT_EQ(fake_.shared().PromptLine1, "Dos line 1");
    hostkit::RestoreBreakKeys();
  }
  // A Linux directory may end in '/'.
  env_.Set("LIB", dir_ + "/");
  hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
  EXPECT_EQ(fake_.shared().PromptFilePath, dir_ + "/HOSTKIT.TXT");
  EXPECT_EQ(fake_.shared().PromptLine1, "Line 1");
}

TEST_F(StartUp, ConfigurationFileFoundIgnoringCase) {
  WriteConfig("Door.Cfg");
  hostkit::StartDoor({"door.cfg", "LOCAL"});
  EXPECT_EQ(fake_.shared().BoardName, "Harbour Light");
}

TEST_F(StartUp, ConfigurationFileWithLinuxLineEnds) {
  {
    std::ofstream file(fs::path(dir_) / "DOOR.CFG", std::ios::binary);
    file << "drop.txt\nHarbour Light\nRobin Keeper";
  }
  WriteLines("DROP.TXT", {"x"});
  hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
  EXPECT_EQ(fake_.shared().BoardName, "Harbour Light");
  EXPECT_EQ(fake_.shared().SysopName, "Robin Keeper");
}

TEST_F(StartUp, ShortConfigurationFileIsALibraryFailure) {
  WriteLines("DOOR.CFG", {"drop.txt", "Harbour Light"});
  try {
    hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
    ADD_FAILURE() << "start-up returned";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, hostkit::kErrPastEndOfFile);
    EXPECT_GE(failure.location, 60000);
  }
}

TEST_F(StartUp, NumberTooLargeForItsFieldIsAnOverflow) {
  WriteConfig("DOOR.CFG");
  try {
    hostkit::StartDoor({"DOOR.CFG", "PORT:99999"});
    ADD_FAILURE() << "start-up returned";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, 6);
    EXPECT_GE(failure.location, 60000);
  }
}

// The stops before the prompt-text file can be read: built-in lines in light red, the tone,
// exit status 0.
TEST_F(StartUp, LibMissingOrEmptyStopsAtOnce) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "unset");
    fake_.console().ClearOutput();
    fake_.speaker().tones.clear();
    if (empty) {
      env_.Set("LIB", "");
    } else {
      env_.Unset("LIB");
    }
    const int64_t started = fake_.clock().MonotonicNanos();
    EXPECT_EQ(StartAndEnd({"DOOR.CFG"}), 0);
    Screen screen;
    screen.Feed(fake_.console().output());
    const int row = screen.FindRow("Environment variable: LIB is missing!  Please see DOCS.");
    ASSERT_GT(row, 0) << screen.Text();
    EXPECT_EQ(screen.Row(row + 1), "In AUTOEXEC.BAT add: SET LIB=<LOCATION OF HOSTKIT.TXT>");
    EXPECT_EQ(screen.At(row, 1).foreground, 12);
    EXPECT_EQ(screen.At(row + 1, 1).foreground, 12);
    ASSERT_EQ(fake_.speaker().tones.size(), 1u);
    EXPECT_EQ(fake_.speaker().tones[0], (std::pair<int, double>{50, 30}));
    EXPECT_EQ(fake_.clock().MonotonicNanos(), started);
    EXPECT_FALSE(fake_.call().machine.break_guard_installed);
  }
}

TEST_F(StartUp, PromptFileMissingStopsAfterThreeSeconds) {
  fs::remove(fs::path(dir_) / "HOSTKIT.TXT");
  WriteConfig("DOOR.CFG");
  const int64_t started = fake_.clock().MonotonicNanos();
  EXPECT_EQ(StartAndEnd({"DOOR.CFG"}), 0);
  Screen screen;
  screen.Feed(fake_.console().output());
  const int row = screen.FindRow("File: HOSTKIT.TXT is missing!  Please see SYSOP.DOC.");
  ASSERT_GT(row, 0) << screen.Text();
  EXPECT_EQ(screen.Row(row + 1), "Put HOSTKIT.TXT in AUTOEXEC.BAT's <SET LIB=> directory.");
  EXPECT_EQ(screen.At(row + 1, 1).foreground, 12);
  EXPECT_EQ(fake_.speaker().tones.size(), 1u);
  // 54 clock ticks.
  EXPECT_NEAR(static_cast<double>(fake_.clock().MonotonicNanos() - started) / 1e9, 3.0, 0.1);
  // Hooked at the step before, given back before the end.
  EXPECT_FALSE(fake_.call().machine.break_guard_installed);
  EXPECT_TRUE(fake_.line().sent().empty());
}

TEST_F(StartUp, MissingConfigurationFileShowsItsPath) {
  EXPECT_EQ(StartAndEnd({"nosuch.cfg", "LOCAL"}), 0);
  Screen screen;
  FeedUpTo(screen, "Missing: NOSUCH.CFG");
  const int row = screen.FindRow("Missing: NOSUCH.CFG");
  ASSERT_GT(row, 0) << screen.Text();
  // The fatal stop's bright white, blinking.
  EXPECT_EQ(screen.At(row, 1).foreground, 15);
  EXPECT_TRUE(screen.At(row, 1).blink);
}

TEST_F(StartUp, NoConfigurationWordShowsLine23) {
  EXPECT_EQ(StartAndEnd({" "}), 0);
  Screen screen;
  FeedUpTo(screen, "Line 23");
  EXPECT_GT(screen.FindRow("Line 23"), 0) << screen.Text();
  // The fatal stop turns colour, music and sound on for the closing screen.
  EXPECT_EQ(fake_.shared().AnsiEnabled, 1);
  EXPECT_FALSE(fake_.call().guard.port_opened);
}

// A caller with under four minutes left is warned by start-up's first time check, just before
// its screen clear: the warning is held two seconds, or until a key, which it takes.
TEST_F(StartUp, AWarningAtStartStaysTwoSecondsOrUntilAKey) {
  WriteConfig("DOOR.CFG");
  fake_.console().Type("x", 0.5);
  const int64_t started = fake_.clock().MonotonicNanos();
  hostkit::StartDoor({"DOOR.CFG", "LOCAL", "SECS:170"});
  EXPECT_NEAR(static_cast<double>(fake_.clock().MonotonicNanos() - started) / 1e9, 0.5, 0.1);
  EXPECT_EQ(hostkit::PollKey(), "");
  Screen screen;
  FeedUpTo(screen, "Line 17");
  EXPECT_GT(screen.FindRow("Line 17"), 0) << screen.Text();
}

TEST_F(StartUp, AWarningAtStartStaysTwoSecondsWithoutAKey) {
  WriteConfig("DOOR.CFG");
  const int64_t started = fake_.clock().MonotonicNanos();
  hostkit::StartDoor({"DOOR.CFG", "LOCAL", "SECS:170"});
  EXPECT_NEAR(static_cast<double>(fake_.clock().MonotonicNanos() - started) / 1e9, 2.0, 0.1);
  // An hour left gives no warning and no hold.
  const int64_t again = fake_.clock().MonotonicNanos();
  fake_.shared().LastWarnedMinutes = 0;
  hostkit::StartDoor({"DOOR.CFG", "LOCAL"});
  EXPECT_LT(fake_.clock().MonotonicNanos() - again, 100'000'000);
}

TEST(StatusTexts, NameAndTitle) {
  struct Case {
    std::string name;
    size_t title_column;  // 1-based, where "Twin Clues v2.5" starts on the wide bar
  };
  const std::string title = "Twin Clues v2.5";
  const std::vector<Case> cases = {
      // (15 + 8 + 2.49) / 2 = 12.745 gives 13, so 40 - 13 = 27 columns after the name.
      {"JOHN DOE", 35},
      // (15 + 0 + 2.49) / 2 = 8.745 gives 9.
      {"", 31},
      // (15 + 45 + 2.49) / 2 = 31.245 gives 31.
      {std::string(45, 'N'), 54},
      // (15 + 80 + 2.49) / 2 = 48.745 gives 49: the title covers the name's end, and its own
      // end falls off.
      {std::string(80, 'M'), 71},
  };
  testing_support::FakeCall fake;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedRecord shared;
    hostkit::SetBuiltInValues(shared);
    shared.GameTitle = "Twin Clues";
    shared.GameVersion = "v2.5";
    shared.UserName = c.name;
    hostkit::PrepareStatusTexts(shared);
    ASSERT_EQ(shared.StatusText40.size(), 40u);
    ASSERT_EQ(shared.StatusText80.size(), 80u);
    std::string narrow = c.name.substr(0, 40);
    narrow.resize(40, ' ');
    EXPECT_EQ(shared.StatusText40, narrow);
    std::string wide = c.name.substr(0, 80);
    wide.resize(80, ' ');
    wide.replace(c.title_column - 1, std::min(title.size(), 81 - c.title_column),
                 title.substr(0, 81 - c.title_column));
    EXPECT_EQ(shared.StatusText80, wide);
  }
}

TEST(ProperCase, CapitalAfterEachBlank) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"JOHN MCDONALD", "John Mcdonald"},
      {"mary  o'neil-smith", "Mary  O'neil-smith"},
      {" leading blank", " Leading Blank"},
      {"3RD TRY", "3rd Try"},
      {"", ""},
  };
  for (const auto& [text, cased] : cases) EXPECT_EQ(hostkit::ProperCase(text), cased) << text;
}

TEST_F(StartUp, FileExistsOnlyForAReadableFile) {
  WriteLines("Some.Txt", {"x"});
  fs::create_directories(fs::path(dir_) / "FOLDER");
  EXPECT_EQ(hostkit::FileExists("SOME.TXT"), 1);
  EXPECT_EQ(hostkit::FileExists(dir_ + "\\some.txt"), 1);
  EXPECT_EQ(hostkit::FileExists("FOLDER"), 0);
  EXPECT_EQ(hostkit::FileExists("NOSUCH.TXT"), 0);
  EXPECT_EQ(hostkit::FileExists(""), 0);
}

// A line cached once keeps its text even when a later request reads the changed file again.
TEST_F(StartUp, CachedPromptLinesStayWhenLaterLinesAreRead) {
  fake_.shared().PromptFilePath = dir_ + "/HOSTKIT.TXT";
  EXPECT_EQ(hostkit::FetchPromptLine(3), "Line 3");
  WriteLines("HOSTKIT.TXT", {"new 1", "new 2", "new 3", "new 4", "new 5"});
  EXPECT_EQ(hostkit::FetchPromptLine(5), "new 5");
  EXPECT_EQ(hostkit::FetchPromptLine(2), "Line 2");
  EXPECT_EQ(hostkit::FetchPromptLine(4), "new 4");
}

}  // namespace
