// The drop-file readers: every board format over its fixture files, the binary layout, DOOR32.SYS
// and the caller's transport, the 8.3 pattern match, and the failures of a missing or
// ill-formed file. Fixtures are copied under lower-case names into a temporary board folder
// and named by the upper-cased path that start-up makes of a Linux path.
#include "hostkit/startup/dropfiles/dropfile.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/util/strings.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using hostkit::DoorFailure;
using hostkit::LoadDropFile;
using hostkit::MatchFileName;
using hostkit::ShortNameForm;
using Kind = hostkit::TransportChoice::Kind;

const std::string kFixtures = std::string(TWINCLUE_SOURCE_DIR) + "/tests/fixtures/dropfiles/";

// The fields a drop file may write.
struct Fields {
  std::string name;
  int32_t baud;
  int16_t port;
  int16_t node;
  int16_t ansi;
  int32_t seconds;
};

// Values that no fixture holds, so that a field a file leaves alone shows.
const Fields kBefore{"BEFORE", 1, 4, 9, 5, 3599};

class DropFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/hostkit_drop_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    board = root + "/node1";
    std::filesystem::create_directories(board);
    Reset();
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // The record as start-up leaves it before the drop file is read.
  void Reset() {
    auto& door = CurrentCall();
    door.caller.user_name = kBefore.name;
    door.caller.baud_rate = kBefore.baud;
    door.settings.com_port = kBefore.port;
    door.caller.node_number = kBefore.node;
    door.caller.ansi_enabled = kBefore.ansi;
    door.time_rules.allowed = hostkit::TimeRules::Seconds{kBefore.seconds};
  }

  // Writes bytes into the board folder under the lower-cased name and points DropFilePath at
  // it as start-up would: the configured Linux path upper-cased.
  void PlaceDropFile(const std::string& name, const std::string& bytes) {
    std::ofstream(board + "/" + hostkit::util::LowerCase(name), std::ios::binary) << bytes;
    CurrentCall().settings.drop_file_path = hostkit::util::UpperCase(board + "/" + name);
  }
  void PlaceFixture(const std::string& fixture) {
    const std::filesystem::path source = kFixtures + fixture;
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    PlaceDropFile(source.filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
  }

  void ExpectFields(const Fields& want) {
    const auto& door = CurrentCall();
    EXPECT_EQ(door.caller.user_name, want.name);
    EXPECT_EQ(door.caller.baud_rate, want.baud);
    EXPECT_EQ(door.settings.com_port, want.port);
    EXPECT_EQ(door.caller.node_number, want.node);
    EXPECT_EQ(door.caller.ansi_enabled, want.ansi);
    EXPECT_EQ(door.time_rules.allowed.count(), want.seconds);
  }

  // The failure that loading raises; fails the test when there is none.
  DoorFailure FailureOfLoad() {
    try {
      LoadDropFile();
    } catch (const DoorFailure& failure) {
      return failure;
    }
    ADD_FAILURE() << "the drop file was read";
    return {};
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
  std::string root;
  std::string board;
};

TEST_F(DropFile, EveryTextFormatFillsItsFieldsAndAppliesItsRules) {
  struct Case {
    const char* fixture;
    Fields want;
  };
  for (const Case& c : {
           Case{"door_sys/DOOR.SYS", {"John Doe", 38400, 2, 3, 1, 2700}},
           Case{"door_sys_com0/DOOR.SYS", {"Local Sysop", 0, 0, 1, 0, 3000}},
           Case{"door_sys_rip/DOOR.SYS", {"Rip User", 14400, 1, 2, 1, 1200}},
           // Control characters never reach the record: the name is shown and written on.
           Case{"door_sys_control/DOOR.SYS", {"MARY SMITH", 2400, 1, 1, 1, 600}},
           Case{"callinfo/CALLINFO.BBS", {"JOHN DOE", 9600, 2, 4, 1, 2700}},
           // An unknown speed code gives 0 but leaves the port as read.
           Case{"callinfo_code5/CALLINFO.BBS", {"JOHN DOE", 0, 1, 2, 0, 2700}},
           Case{"callinfo_local/CALLINFO.BBS", {"JOHN DOE", 2400, 0, 1, 1, 2700}},
           Case{"sfdoors/SFDOORS.DAT", {"JANE ROE", 19200, 2, 5, 1, 1800}},
           // No port or node in the file: those keep their values.
           Case{"userinfo/USERINFO.DAT", {"AL SMITH", 2400, 4, 9, 1, 1200}},
           Case{"tribbs/TRIBBS.SYS", {"BOB JONES", 57600, 3, 6, 1, 1500}},
           Case{"chain/CHAIN.TXT", {"Carol King", 2400, 1, 1, 1, 1800}},
           // Only 14 lines: no remote flag, so a local call; time and speed untouched.
           Case{"chain_short/CHAIN.TXT", {"Carol King", 1, 0, 1, 1, 3599}},
           // ANSI 2 is not 1, so none; the node is the digit in the file's name.
           Case{"dorinfo2/DORINFO2.DEF", {"JOHN DOE", 2400, 1, 2, 0, 2400}},
           Case{"dorinfoa/DORINFOA.DEF", {"ANN LEE", 0, 0, 0, 1, 900}},
           // No digit where the pattern needs one: the file must exist, nothing is read.
           Case{"dorinfo_nothing/DORINFO.DEF", kBefore},
           // '  TRUE' gives the token's position, 3.
           Case{"jumper07/JUMPER07.DAT", {"DAVE", 9600, 2, 7, 3, 900}},
           // Node 00 is node 1; a speed of 0 does not make the call local here.
           Case{"jumper00/JUMPER00.DAT", {"EVE", 0, 1, 1, 0, 600}},
       }) {
    SCOPED_TRACE(c.fixture);
    Reset();
    PlaceFixture(c.fixture);
    LoadDropFile();
    ExpectFields(c.want);
  }
}

TEST_F(DropFile, Door32SysGivesTheCallerAndHowTheyReachTheDoor) {
  struct Case {
    const char* fixture;
    Fields want;
    int comm_type;
    Kind kind;
    int fd;
  };
  for (const Case& c : {
           // LF line ends; comm type 0 is a local call.
           Case{"door32_local_lf/DOOR32.SYS", {"Sysop", 0, 0, 1, 1, 7200}, 0, Kind::kNone, -1},
           // CR LF; a serial line on the inherited handle, the port number already set kept.
           Case{"door32_serial_crlf/DOOR32.SYS",
                {"JDoe", 38400, 4, 3, 0, 2700},
                1,
                Kind::kSerial,
                5},
           // An empty alias gives the real name; telnet with no socket is stdio; the trailing
           // blank line changes nothing.
           Case{"door32_telnet_blank/DOOR32.SYS",
                {"Real Name", 115200, 4, 2, 1, 1800},
                2,
                Kind::kStdio,
                -1},
           // Seven lines: no time, emulation or node.
           Case{"door32_short/DOOR32.SYS", {"Shorty", 2400, 4, 9, 5, 3599}, 2, Kind::kStdio, -1},
       }) {
    SCOPED_TRACE(c.fixture);
    Reset();
    call.call().transport = {};
    PlaceFixture(c.fixture);
    LoadDropFile();
    ExpectFields(c.want);
    const auto& transport = call.call().transport;
    EXPECT_EQ(transport.door32_comm_type, c.comm_type);
    EXPECT_EQ(transport.kind, c.kind);
    EXPECT_EQ(transport.fd, c.fd);
  }
}

// No call lasts more than a day: a minutes line above 1440 holds seconds, as WWIV 5 writes it.
TEST_F(DropFile, Door32MinutesAboveADayAreSeconds) {
  struct Case {
    const char* line9;
    int32_t seconds;
  };
  for (const Case& c : {Case{"120", 7200}, Case{"1440", 86400}, Case{"1441", 1441},
                        Case{"7080", 7080}, Case{"0", 0}}) {
    SCOPED_TRACE(c.line9);
    Reset();
    PlaceDropFile("DOOR32.SYS", "0\r\n0\r\n0\r\nBoard\r\n1\r\nAnn\r\nAnnie\r\n10\r\n" +
                                    std::string(c.line9) + "\r\n1\r\n1\r\n");
    LoadDropFile();
    EXPECT_EQ(CurrentCall().time_rules.allowed.count(), c.seconds);
  }
}

TEST_F(DropFile, Door32TelnetOnAnOpenSocketUsesItAndMakesTheCallRemote) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  CurrentCall().settings.com_port = 0;
  PlaceDropFile("DOOR32.SYS",
                "2\r\n" + std::to_string(pair[0]) +
                    "\r\n57600\r\nBoard\r\n1\r\nAnn\r\nAnnie\r\n10\r\n61\r\n1\r\n2\r\n");
  LoadDropFile();
  ExpectFields({"Annie", 57600, 1, 2, 1, 3660});
  EXPECT_EQ(call.call().transport.kind, Kind::kSocket);
  EXPECT_EQ(call.call().transport.fd, pair[0]);

  // STDIO or SOCKET:n on the command line win: only the comm type is noted.
  Reset();
  call.call().transport = {Kind::kStdio, -1, -1, true};
  PlaceDropFile("DOOR32.SYS", "2\n" + std::to_string(pair[0]) + "\n57600\n");
  LoadDropFile();
  EXPECT_EQ(call.call().transport.kind, Kind::kStdio);
  EXPECT_EQ(call.call().transport.fd, -1);
  EXPECT_EQ(call.call().transport.door32_comm_type, 2);
  close(pair[0]);
  close(pair[1]);
}

// A 126-byte PCBOARD.SYS image with the fields the reader takes.
std::string BinaryImage(char ansi, const std::string& speed, const std::string& name,
                        int16_t minutes, uint8_t node, char port) {
  std::string bytes(126, ' ');
  bytes[11] = ansi;
  bytes.replace(18, 5, speed);
  bytes.replace(84, name.size(), name);
  bytes[109] = static_cast<char>(minutes & 0xFF);
  bytes[110] = static_cast<char>((minutes >> 8) & 0xFF);
  bytes[111] = static_cast<char>(node);
  bytes[125] = port;
  return bytes;
}

// A name with a prefix ending in a colon and no directory: the format is what follows the first
// colon, and the file is read under its whole name.
TEST_F(DropFile, DevicePrefixBeforeTheFirstColonIsNoPartOfTheName) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(board);
  std::ifstream in(kFixtures + "door_sys/DOOR.SYS", std::ios::binary);
  std::ofstream("node1:door.sys", std::ios::binary) << in.rdbuf();
  Reset();
  CurrentCall().settings.drop_file_path = "NODE1:DOOR.SYS";
  LoadDropFile();
  std::filesystem::current_path(previous);
  ExpectFields({"John Doe", 38400, 2, 3, 1, 2700});
}

TEST_F(DropFile, BinaryLayoutOfPcboardAndAuntie) {
  struct Case {
    const char* file;
    std::string bytes;
    Fields want;
  };
  for (const Case& c : {
           Case{"PCBOARD.SYS",
                BinaryImage('Y', " 9600", "JOHN DOE", 45, 3, '1'),
                {"JOHN DOE", 9600, 1, 3, 1, 2700}},
           // A local caller: "Local" is no speed, so no port; a blank node byte is node 1.
           Case{"PCBOARD.SYS",
                BinaryImage('N', "Local", "SYSOP", 61, ' ', '1'),
                {"SYSOP", 0, 0, 1, 0, 3660}},
           // The minutes' high byte counts; a name filling its field keeps every character.
           Case{"AUNTIE.SYS",
                BinaryImage('R', "38400", "ABCDEFGHIJKLMNOPQRSTUVWXY", 300, 200, '2'),
                {"ABCDEFGHIJKLMNOPQRSTUVWXY", 38400, 2, 200, 1, 18000}},
       }) {
    SCOPED_TRACE(c.want.name);
    Reset();
    PlaceDropFile(c.file, c.bytes);
    LoadDropFile();
    ExpectFields(c.want);
  }
}

TEST_F(DropFile, IllFormedFilesGoToTheTrap) {
  // A binary file too short for its layout is not guessed at.
  PlaceDropFile("PCBOARD.SYS", std::string(125, ' '));
  EXPECT_EQ(FailureOfLoad().error_number, hostkit::kErrPastEndOfFile);
  ExpectFields(kBefore);
  // A number too large for its field overflows, as it did on the old machine.
  PlaceDropFile("DOOR.SYS", "COM1:\r\n2400\r\n8\r\n99999\r\n");
  EXPECT_EQ(FailureOfLoad().error_number, 6);
}

TEST_F(DropFile, AMissingFileStopsTheDoorWithItsPath) {
  prompts.SetLine(24, "File missing: @OPTEXT@");
  for (const std::string& path : {std::string("/NOWHERE/DOOR.SYS"), std::string()}) {
    SCOPED_TRACE(path);
    call.console().ClearOutput();
    CurrentCall().settings.drop_file_path = path;
    EXPECT_THROW(LoadDropFile(), hostkit::CallEnded);
    // The sysop's screen as the message stood, before the closing screen replaced it.
    const std::string message = "File missing: " + path + "\r\n";
    const std::string& output = call.console().output();
    const size_t at = output.find(message);
    ASSERT_NE(at, std::string::npos);
    testing_support::Screen local;
    local.Feed(output.substr(0, at + message.size()));
    EXPECT_GT(local.FindRow(hostkit::util::TrimBlanks(message)), 0);
    ExpectFields(kBefore);
  }
}

TEST(ShortNameForm, FillsEightDotThreeWithStarsAndZeroBytes) {
  struct Case {
    const char* text;
    std::string form;
  };
  using namespace std::string_literals;
  for (const Case& c : {
           Case{"DORINFO1.DEF", "DORINFO1.DEF"},
           Case{"DORINFO.DEF", "DORINFO\0.DEF"s},
           Case{"DORINFO?.DEF", "DORINFO?.DEF"},
           Case{"JUMPER123.DATA", "JUMPER12.DAT"},  // past eight and three is skipped
           Case{"A*.D*", "A*******.D**"},
           Case{"*.TXT", "********.TXT"},
           Case{"AB*CD.E", "AB******.E\0\0"s},
           Case{"README", "README\0\0.\0\0\0"s},
           Case{"", "\0\0\0\0\0\0\0\0.\0\0\0"s},
       }) {
    SCOPED_TRACE(c.text);
    const std::array<char, 12> form = ShortNameForm(c.text);
    EXPECT_EQ(std::string(form.data(), form.size()), c.form);
  }
}

TEST(MatchFileName, WildcardsNeedTheirCharactersAndCaseCounts) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  for (const Case& c : {
           Case{"DORINFO?.DEF", "DORINFO1.DEF", true},
           Case{"DORINFO?.DEF", "DORINFOA.DEF", true},
           Case{"DORINFO?.DEF", "DORINFO.DEF", false},
           Case{"DORINFO?.DEF", "DORINFO12.DEF", true},  // the ninth character is skipped
           Case{"DORINFO?.DEF", "dorinfo1.def", false},
           Case{"DORINFO?.DEF", "DORINFO1.DEX", false},
           Case{"JUMPER??.DAT", "JUMPER07.DAT", true},
           Case{"JUMPER??.DAT", "JUMPER7.DAT", false},
           Case{"JUMPER??.DAT", "JUMPER.DAT", false},
           Case{"*.DAT", "JUMPER.DAT", true},
           Case{"*.*", "X", true},
           Case{"D?", "D", false},
       }) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(MatchFileName(c.pattern, c.name), c.match);
  }
}

}  // namespace
