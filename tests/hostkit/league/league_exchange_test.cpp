// Packets through the outbound and the inbound on disk: a send queues a packet for every other
// member in its flow file and keeps the board's own rows; an import merges newer packets and
// removes them, refuses and moves aside the rest with a log line, follows no link and opens no
// FIFO, and a process killed in the middle of it leaves the old table whole and the packet in
// the inbound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostkit/league/league_inbound.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_store.h"
#include "hostkit/league/league_table.h"
#include "tests/hostkit/league/league_fixture.h"

namespace {

using namespace league_testing;

const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

// Moves every packet queued for the board in another's flow file into its inbound, as a mail
// session would.
void Deliver(Board& from, Board& to) {
  const MemberOutbound out = OutboundOf(from.config, to.address);
  std::istringstream flow(Slurp(out.flow_file));
  for (std::string line; std::getline(flow, line);) {
    ASSERT_EQ(line[0], '^');
    const fs::path packet = line.substr(1);
    fs::rename(packet, fs::path(to.config.inbound) / packet.filename());
  }
  fs::remove(out.flow_file);
}

std::vector<std::string> Names(const std::vector<LeagueListRow>& list) {
  std::vector<std::string> names;
  for (const auto& row : list) names.push_back(row.row.name + "@" + row.board_name);
  return names;
}

TEST(LeagueExchange, SendQueuesForEveryOtherMemberAndKeepsOwnRows) {
  League league(3);
  const auto report = SendLeaguePacket(league[0].config, {Row(80, "ANN"), Row(40, "BOB")}, kNow);
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  EXPECT_EQ(report.sequence, 1'800'000'000u);
  EXPECT_EQ(report.sent_to, (std::vector<LeagueAddress>{{21, 1, 2}, {21, 1, 3}}));
  const std::string flow = Slurp(league[0].folder + "/out/00010002.flo");
  EXPECT_EQ(flow,
            "^" + league[0].folder + "/out/twinclue-league/21-1-2/tl-21-1-1-1800000000.tclg\n");
  EXPECT_FALSE(fs::exists(league[0].folder + "/out/00010002.bsy"));
  EXPECT_TRUE(fs::exists(league[0].folder + "/out/00010003.flo"));
  EXPECT_FALSE(fs::exists(league[0].folder + "/out/00010001.flo"));
  // The board's own league list holds its rows at once; a second game the same second still
  // gets a higher number.
  const StoredTable own = LoadLeagueTable(league[0].config);
  EXPECT_EQ(Names(LeagueList(own.table, league[0].config)),
            (std::vector<std::string>{"ANN@Board 1", "BOB@Board 1"}));
  EXPECT_EQ(SendLeaguePacket(league[0].config, {Row(90, "ANN")}, kNow).sequence, 1'800'000'001u);
  const std::string two = Slurp(league[0].folder + "/out/00010002.flo");
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
}

TEST(LeagueExchange, FlowFileOfAnotherZoneAndABusyNode) {
  League league(2);
  LeagueConfig config = league[0].config;
  const MemberOutbound other_zone = OutboundOf(config, {2, 5020, 4660});
  EXPECT_EQ(other_zone.flow_file, config.outbound + ".002/139c1234.flo");
  EXPECT_EQ(other_zone.busy_flag, config.outbound + ".002/139c1234.bsy");

  // A session with board 2 holds its busy flag: this packet leaves board 2 out and says so.
  Put(league[0].folder + "/out/00010002.bsy", "77\n");
  const auto report = SendLeaguePacket(config, {Row(10, "ANN")}, kNow);
  EXPECT_TRUE(report.sent_to.empty());
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("not queued for 21:1/2"), std::string::npos);
  EXPECT_NE(Slurp(config.log_path).find("not queued for 21:1/2"), std::string::npos);
  EXPECT_FALSE(fs::exists(league[0].folder + "/out/00010002.flo"));
  EXPECT_EQ(Slurp(league[0].folder + "/out/00010002.bsy"), "77\n");
}

TEST(LeagueExchange, SendWithoutThisBoardsPrivateKeySendsNothing) {
  const struct {
    const char* name;
    void (*spoil)(League&);
    const char* logged;
  } cases[] = {
      {"readable by others", [](League& l) { chmod(l[0].config.secret_key_path.c_str(), 0640); },
       "may be read by others"},
      {"another board's key",
       [](League& l) {
         fs::remove(l[0].config.secret_key_path);
         WriteSecretKey(l[0].config.secret_key_path, l[1].keys.secret_key);
       },
       "is not the one of this board's member line"},
      {"not a member", [](League& l) { l[0].config.members.erase(l[0].config.members.begin()); },
       "is not among the members"},
  };
  for (const auto& c : cases) {
    League league(2);
    c.spoil(league);
    const auto report = SendLeaguePacket(league[0].config, {Row(10, "ANN")}, kNow);
    EXPECT_EQ(report.sequence, 0u) << c.name;
    EXPECT_NE(Slurp(league[0].config.log_path).find(c.logged), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(league[0].folder + "/out/00010002.flo")) << c.name;
  }
}

TEST(LeagueExchange, ImportMergesRefusesAndLogs) {
  League league(3);
  SendLeaguePacket(league[1].config, {Row(70, "CAT")}, kNow);
  Deliver(league[1], league[0]);
  SendLeaguePacket(league[2].config, {Row(90, "DAN")}, kNow);
  Deliver(league[2], league[0]);
  const std::string inbound = league[0].config.inbound;
  const auto first = ImportLeagueInbound(league[0].config, kNow);
  EXPECT_EQ(first.merged, 2);
  EXPECT_TRUE(first.refused.empty());
  const std::string forged = league.Packet(1, 9, {Row(999, "CAT")});
  Put(inbound + "/forged.tclg", forged.substr(0, forged.find("\t999\t")) + "\t998\t" +
                                    forged.substr(forged.find("\t999\t") + 5));
  Put(inbound + "/stale.tclg", league.Packet(2, 5, {Row(500, "DAN")}));
  Put(inbound + "/mail.pkt", "not ours");
  Put(inbound + "/line\nend.tclg", forged);
  mkfifo((inbound + "/fifo.tclg").c_str(), 0644);
  fs::create_symlink(league[0].config.secret_key_path, inbound + "/link.tclg");

  const auto report = ImportLeagueInbound(league[0].config, kNow);
  EXPECT_EQ(report.merged, 0);
  EXPECT_EQ(report.refused.size(), 4u);
  EXPECT_TRUE(report.problems.empty());
  const StoredTable table = LoadLeagueTable(league[0].config);
  EXPECT_EQ(Names(LeagueList(table.table, league[0].config)),
            (std::vector<std::string>{"DAN@Board 3", "CAT@Board 2"}));
  // Merged packets are gone, refused ones moved aside; other files stay as they were.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(inbound)) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"forged.tclg.bad", "stale.tclg.bad", "fifo.tclg.bad",
                                         "link.tclg.bad", "mail.pkt", "line\nend.tclg"}));
  EXPECT_TRUE(fs::is_symlink(inbound + "/link.tclg.bad"));
  const std::string log = Slurp(league[0].config.log_path);
  EXPECT_NE(log.find(inbound + "/forged.tclg: its signature is not the member's"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(inbound + "/stale.tclg: not newer than the last packet"), std::string::npos);
  EXPECT_NE(log.find(inbound + "/fifo.tclg: not a regular file"), std::string::npos);
  EXPECT_NE(log.find(inbound + "/link.tclg: not a regular file"), std::string::npos);
}

// A child process imports and is killed at a step of replacing the table.
void ImportKilledAt(const LeagueConfig& config, ReplaceStep step) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImportLeagueInbound(config, kNow, [step](ReplaceStep at) {
      if (at == step) raise(SIGKILL);
    });
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(LeagueExchange, KilledImportLeavesTableWholeAndPacketInInbound) {
  League league(2);
  SendLeaguePacket(league[1].config, {Row(70, "CAT")}, kNow);
  Deliver(league[1], league[0]);
  ImportLeagueInbound(league[0].config, kNow);
  const std::string before = Slurp(league[0].config.table_path);
  SendLeaguePacket(league[1].config, {Row(95, "CAT")}, kNow + std::chrono::seconds(60));
  Deliver(league[1], league[0]);
  const std::string packet = "tl-21-1-2-1800000060.tclg";
  const std::string in_inbound = league[0].config.inbound + "/" + packet;

  for (ReplaceStep step :
       {ReplaceStep::kTempCreated, ReplaceStep::kHalfWritten, ReplaceStep::kSynced}) {
    ImportKilledAt(league[0].config, step);
    EXPECT_EQ(Slurp(league[0].config.table_path), before);
    EXPECT_TRUE(fs::exists(in_inbound));
  }
  // Killed after the new table is in place and before the packet went: the next import knows
  // the packet as merged, removes it and logs nothing.
  ImportKilledAt(league[0].config, ReplaceStep::kRenamed);
  EXPECT_TRUE(fs::exists(in_inbound));
  const auto again = ImportLeagueInbound(league[0].config, kNow);
  EXPECT_EQ(again.merged, 0);
  EXPECT_EQ(again.already_merged, 1);
  EXPECT_TRUE(again.refused.empty());
  EXPECT_FALSE(fs::exists(in_inbound));
  EXPECT_FALSE(fs::exists(league[0].config.log_path));
  const StoredTable table = LoadLeagueTable(league[0].config);
  EXPECT_EQ(LeagueList(table.table, league[0].config).at(0).row.score, 95);
  // No temporary file of the killed imports stays behind to be mistaken for anything.
  for (const auto& entry : fs::directory_iterator(league[0].folder))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(LeagueExchange, UnreadableTableIsMovedAsideAndANewOneBegun) {
  League league(2);
  Put(league[0].config.table_path, "TWINCLUE LEAGUE TABLE 1\nleague\tTest League\nsent\tx\n");
  SendLeaguePacket(league[1].config, {Row(70, "CAT")}, kNow);
  Deliver(league[1], league[0]);
  const auto report = ImportLeagueInbound(league[0].config, kNow);
  EXPECT_EQ(report.merged, 1);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_TRUE(fs::exists(league[0].config.table_path + ".bad"));
  EXPECT_NE(Slurp(league[0].config.log_path).find("could not be read"), std::string::npos);
}

}  // namespace
