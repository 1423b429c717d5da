// The league in whole calls on the fake machine: a game the caller quits and a game the line
// drops in the middle of both send the board's table to the other member, and the league
// bulletin shows the game; after a quit, the score list the caller asked for is followed by the
// league page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostkit/league/league_file.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "tests/support/game_call.h"
#include "tests/support/score_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace hostkit::league;
using testing_support::FileBytes;
using testing_support::GameCall;
using testing_support::Player;

// This board and Board B in the Test Cup, the mailer's folders beside the game's files.
void JoinLeague() {
  const KeyPair here = MakeKeyPair();
  ASSERT_EQ(WriteSecretKey(std::string(kSecretKeyName), here.secret_key), 0);
  fs::create_directories("in");
  fs::create_directories("out");
  std::ofstream(std::string(kLeagueFileName))
      << "league Test Cup\naddress 21:1/1\ninbound in\noutbound out\n"
      << MemberLine({21, 1, 1}, here.public_key, "Board A") << "\n"
      << MemberLine({21, 1, 2}, MakeKeyPair().public_key, "Board B") << "\n";
}

// The flow files in the outbound and the packets they name.
std::string FlowFiles() {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator("out"))
    if (entry.path().extension() == ".flo") text += FileBytes(entry.path().string());
  return text;
}

TEST(LeagueGame, AQuitAndADroppedLineBothSendTheGame) {
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "the line drops" : "the caller quits");
    GameCall game({"SALT PEPPER"});
    JoinLeague();
    int guesses = 0;
    Player player;
    player.score_list = "Y";
    player.guess = [&](const testing_support::Screen&) -> std::string {
      if (++guesses == 1) return "PEPPER";
      if (drop) game.call().line().DropCarrier();
      return "Q";
    };
    twinclue::GameOptions options;
    options.league = true;
    EXPECT_EQ(game.Play(player.Reply(), options), 0);

    const std::string flows = FlowFiles();
    EXPECT_NE(flows.find("^"), std::string::npos) << flows;
    EXPECT_NE(flows.find("21-1-2"), std::string::npos) << flows;
    const std::string bulletin = FileBytes("TWINLEAG.TXT");
    EXPECT_NE(bulletin.find("SYSOP"), std::string::npos) << bulletin;
    EXPECT_NE(bulletin.find("Board A"), std::string::npos) << bulletin;
    const std::string& sent = game.sent();
    const auto board_list = sent.find("H A L L");
    const auto league_page = sent.find("League: Test Cup");
    if (drop) {
      EXPECT_EQ(league_page, std::string::npos);
    } else {
      ASSERT_NE(board_list, std::string::npos);
      EXPECT_LT(board_list, league_page);
      EXPECT_NE(league_page, std::string::npos);
    }
    EXPECT_EQ(game.prompts().LogText(), "");
  }
}

}  // namespace
