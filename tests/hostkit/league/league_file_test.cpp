// The league file: a full file gives the league, its paths in the door folder and its members;
// each fault is named with its line, and a file with any fault runs no league.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hostkit/league/league_door.h"
#include "hostkit/league/league_file.h"

namespace {

using namespace hostkit::league;

// 64 hex digits is the exact length a member's key must have, so dropping one character gives a
// key that is one digit short.
const std::string kKey(64, 'a');

TEST(LeagueFile, GivesTheLeague) {
  // Carriage returns, a comment, a blank line and runs of spaces are mixed in, so the exact
  // comparisons below also prove that none of them reaches a value.
  const auto read = ParseLeagueFile(
      "# the coordinator's file\r\n"
      "league  Winter Cup 2027\r\n"
      "address 21:1/100\r\n"
      "inbound /var/spool/ftn/inb\r\n"
      "outbound out\r\n"
      "\r\n"
      "member 21:1/100 " +
          kKey +
          " The Lighthouse BBS\r\n"
          "member 21:2/7 " +
          std::string(64, 'B') + "   Nightowl  \r\n",
      "/bbs/door");
  ASSERT_TRUE(read.ok()) << read.faults[0];
  EXPECT_EQ(read.config.name, "Winter Cup 2027");
  EXPECT_EQ(read.config.self, (LeagueAddress{21, 1, 100}));
  EXPECT_EQ(read.config.inbound, "/var/spool/ftn/inb");
  // A relative path is joined to the folder passed in, while the absolute inbound above stays as
  // written.
  EXPECT_EQ(read.config.outbound, "/bbs/door/out");
  // No line of the text sets the key or table path; both come from the folder alone.
  EXPECT_EQ(read.config.secret_key_path, "/bbs/door/TWINCLUE.KEY");
  EXPECT_EQ(read.config.table_path, "/bbs/door/TWINCLUE.LTB");
  ASSERT_EQ(read.config.members.size(), 2u);
  EXPECT_EQ(read.config.members[0].name, "The Lighthouse BBS");
  EXPECT_EQ(read.config.members[1].address, (LeagueAddress{21, 2, 7}));
  EXPECT_EQ(read.config.members[1].name, "Nightowl");
  // Two digits make one byte and capitals count as hex: the leading "BB" becomes 0xbb.
  EXPECT_EQ(read.config.members[1].key[0], 0xbb);
}

TEST(LeagueFile, NamesEachFault) {
  const std::string head = "league L\naddress 1:1/1\ninbound i\noutbound o\n";
  // The control character's literal is split because B is itself a hex digit and would be read as
  // part of the escape.
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {head + "member 1:1/2 " + kKey.substr(1) + " B",
       "line 5: a member's key must be 64 hex digits"},
      {head + "member 1:1/2 " + kKey, "line 5: a member needs a name after its key"},
      {head + "member 1/2 " + kKey + " B", "line 5: a member's address must be zone:net/node"},
      {head + "member 1:1/2 " + kKey + " B\nmember 1:1/2 " + kKey + " C",
       "line 6: the member 1:1/2 is listed twice"},
      {head + "members 1:1/2", "line 5: \"members\" is no item of a league file"},
      {head + "league A\x1b"
              "B",
       "line 5: holds a control character"},
      {"address 1:1/1\ninbound i\noutbound o\n", "no league line names the league"},
      {"league L\naddress 1:1\ninbound i\noutbound o\n",
       "line 2: the address must be zone:net/node"},
      {"league L\naddress 1:1/1\noutbound o\n", "no inbound line names the mailer's inbound"},
  };
  for (const auto& c : cases) {
    const auto read = ParseLeagueFile(c.text, "/d");
    EXPECT_FALSE(read.ok()) << c.text;
    // Searched for anywhere in the list, since one text may give several faults.
    EXPECT_NE(std::find(read.faults.begin(), read.faults.end(), c.fault), read.faults.end())
        << c.text << "\nfirst fault: " << (read.faults.empty() ? "" : read.faults[0]);
  }
}

// The door and the tool give the folder they run in; the mailer reads the flow files from its
// own, so every path the league writes there is whole.
TEST(LeagueFile, LoadedFromARelativeFolderGivesWholePaths) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("league-file-" + std::to_string(getpid()));
  fs::create_directories(root / "door");
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(root / "door" / std::string(kLeagueFileName))
      << "league L\naddress 1:1/1\ninbound in\noutbound ../out\nmember 1:1/1 " << kKey << " A\n";
  // The working folder belongs to the whole process. It is put back before the first assertion, so
  // a failure cannot leave later tests in a deleted folder.
  const fs::path was = fs::current_path();
  fs::current_path(root);
  const LeagueSetup setup = LoadLeague("door/");
  const LeagueSetup missing = LoadLeague("nowhere");
  fs::current_path(was);
  fs::remove_all(root);
  ASSERT_TRUE(setup.on) << setup.faults[0];
  EXPECT_EQ(setup.config.inbound, (root / "door" / "in").string());
  // "../out" seen from door is root/out; the comparison is by string, so the dots must be resolved
  // away.
  EXPECT_EQ(setup.config.outbound, (root / "out").string());
  EXPECT_EQ(setup.config.table_path, (root / "door" / "TWINCLUE.LTB").string());
  EXPECT_FALSE(missing.on);
  ASSERT_EQ(missing.faults.size(), 1u);
  EXPECT_NE(missing.faults[0].find("(there is none)"), std::string::npos);
}

}  // namespace
