// The league in the built door on a terminal: with the command word LEAGUE the door merges the
// packets waiting in the mailer's inbound at start-up, writes the league bulletins beside the
// board's and shows the league page "League: NAME" after the board's list under S. A league
// file with a fault leaves the game as it is and tells the sysop in the error log.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/league/league_file.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"
#include "tests/support/door_process.h"
#include "tests/support/league_screens.h"

namespace {

namespace fs = std::filesystem;
using namespace hostkit::league;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::ReadWhole;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

constexpr LeagueAddress kHere{21, 1, 1};
constexpr LeagueAddress kOther{21, 1, 2};

class LeagueDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(testing_support::OpenPty(&master_, &slave_));
    person_ = std::make_unique<Terminal>(master_, /*utf8=*/true);
    session_.Watch(person_.get());
    for (const char* sub : {"in", "out"}) fs::create_directories(folder_.path() / sub);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // This board and Board B in the Test Cup; B's packet with ZED's 777 waits in the inbound.
  void JoinLeague() {
    const KeyPair here = MakeKeyPair();
    const KeyPair other = MakeKeyPair();
    ASSERT_EQ(
        WriteSecretKey((folder_.path() / std::string(kSecretKeyName)).string(), here.secret_key),
        0);
    std::ofstream(folder_.path() / std::string(kLeagueFileName))
        << "league Test Cup\naddress 21:1/1\ninbound in\noutbound out\n"
        << MemberLine(kHere, here.public_key, "Board A") << "\n"
        << MemberLine(kOther, other.public_key, "Board B") << "\n";
    const LeaguePacket packet{"Test Cup", kOther, 5, {}, {{777, "ZED", {"70", "80"}, ""}}};
    std::ofstream(folder_.path() / "in" / PacketFileName(kOther, 5), std::ios::binary)
        << SignedPacket(packet, other.secret_key);
  }

  void Start(const std::vector<std::string>& words) {
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG", "LOCAL"};
    launch.args.insert(launch.args.end(), words.begin(), words.end());
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    door_.Start(launch, folder_.path());
  }

  const testing_support::Screen& screen() const { return person_->screen(); }

  DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<Terminal> person_;
  Session session_;
  DoorProcess door_;
};

TEST_F(LeagueDoor, TheScoreListUnderSIsFollowedByTheLeaguePage) {
  JoinLeague();
  Start({"LEAGUE"});
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *person_));
  ASSERT_TRUE(testing_support::ReachLeaguePage(session_, *person_, "Test Cup"));
  // B's packet was merged at start-up: ZED stands first with B's name and the extras.
  const std::string zed = testing_support::RowWithBoth(screen(), "ZED", "Board B");
  EXPECT_NE(zed.find("1. ZED"), std::string::npos) << screen().Text();
  EXPECT_NE(zed.find("777"), std::string::npos) << zed;
  EXPECT_NE(zed.find("80"), std::string::npos) << zed;
  EXPECT_TRUE(Shows(screen(), "Correct")) << screen().Text();
  EXPECT_TRUE(fs::is_empty(folder_.path() / "in"));
  // After the league page's key the caller is back at the puzzle.
  ASSERT_TRUE(session_.TypeUntil(*person_, " ", testing_support::AtGuess)) << screen().Text();

  // The league bulletins beside the board's, plain and coded.
  const std::string plain = ReadWhole(folder_.path() / "TWINLEAG.TXT");
  EXPECT_NE(plain.find("League: Test Cup"), std::string::npos) << plain;
  EXPECT_NE(plain.find("ZED"), std::string::npos) << plain;
  EXPECT_NE(ReadWhole(folder_.path() / "TWINLEAG.CLR").find("Board B"), std::string::npos);
}

// Without LEAGUE the league file is not looked at; with a league file at fault the game plays
// without a league, and the error log says why.
TEST_F(LeagueDoor, WithoutTheWordOrWithAFaultyFileTheGameHasNoLeague) {
  JoinLeague();
  struct Case {
    std::vector<std::string> words;
    std::string league_file;  // replaces the good one when not empty
    std::string logged;       // in the error log, empty for nothing logged
  };
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{"LEAGUE"}, "league Test Cup\naddress 21:1/1\n", "the league is off"},
  };
  for (const Case& c : cases) {
    if (!c.league_file.empty())
      std::ofstream(folder_.path() / std::string(kLeagueFileName)) << c.league_file;
    Start(c.words);
    ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *person_));
    ASSERT_TRUE(session_.TypeUntil(*person_, "s\r", [](const testing_support::Screen& s) {
      return Shows(s, "H A L L   O F   F A M E");
    })) << screen().Text();
    ASSERT_TRUE(session_.TypeUntil(*person_, " ", testing_support::AtGuess)) << screen().Text();
    EXPECT_EQ(person_->received().find("League: "), std::string::npos) << screen().Text();
    EXPECT_FALSE(fs::is_empty(folder_.path() / "in"));
    EXPECT_FALSE(fs::exists(folder_.path() / "TWINLEAG.TXT"));
    const std::string log = ReadWhole(folder_.path() / "HOSTKIT.ERR");
    if (c.logged.empty()) {
      EXPECT_EQ(log.find("League"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    kill(door_.pid(), SIGKILL);
    ASSERT_TRUE(session_.WaitForEnd(door_));
  }
}

}  // namespace
