// The bulletins, byte for byte: the plain one, the coded one with the raw colour lines in front
// of its parts, either one turned off by an empty name, and a bulletin that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostkit/failure.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "tests/support/score_fixture.h"

namespace {

using testing_support::FileBytes;
using testing_support::Rec;
using testing_support::ScoreFileTexts;

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

class Bulletins : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::pair<int, std::string>> lines = {
        {3, "@X07"},
        {4, "@X0D"},
        {5, "@X0F"},
        {6, "@0E@"},
        {7, "\x1b[1;31m"},
        {8, "@X0B"},
        {9, "@X0F"},
        {10, "@X0A"},
        {11, "@X07"},
        {12, "@X0D"},
        {32, "Scores of @DATE@"},
        {33, "No. @OPTEXT@"},
        {35, "Leader @PREVIOUSLEADERNAME@ @PREVIOUSLEADERSCORE@"}};
    for (const auto& [n, text] : lines) fixture.prompts.SetLine(n, text);
    texts.line1 = " 1, 1, 0, 2, 2, 0, 3,";
    texts.plain_bulletin = fixture.dir() + "/BULL.TXT";
    texts.coded_bulletin = fixture.dir() + "/BULL.COL";
  }

  void Write() {
    fixture.WriteScoreFile(texts,
                           {Rec("50", "JOHN DOE", " 5", " 7"), Rec("40", "ANN", " 4", " 6")});
    hostkit::ReadScoreFile(fixture.score_path());
    hostkit::WriteBulletins();
  }

  // The table's rows with the colour lines of rank, name and score in front of their parts (the
  // rank's in front of the indent).
  static std::string Rows(const std::string& rank, const std::string& name,
                          const std::string& score) {
    std::string rows = rank + Blanks(6) + " 1. " + name + "JOHN DOE" + score + Blanks(30) + "50" +
                       Blanks(9) + " 5" + Blanks(9) + " 7\r\n";
    rows += rank + Blanks(6) + " 2. " + name + "ANN" + score + Blanks(35) + "40" + Blanks(9) +
            " 4" + Blanks(9) + " 6\r\n";
    for (int r = 3; r <= 12; ++r) {
      const std::string number = r < 10 ? " " + std::to_string(r) : std::to_string(r);
      rows += rank + Blanks(6) + number + ". " + name + "Nobody yet";
      rows += score + Blanks(29) + "0" + Blanks(10) + "0" + Blanks(10) + "0\r\n";
    }
    return rows;
  }

  static std::string PlainText() {
    return "\r\nTITLE\r\n" + Blanks(30) + "Scores of 03-14-1995\r\n\r\n" + Blanks(38) +
           "No. 3\r\n" + Blanks(31) + "Leader OLD KING 90\r\n\r\nHEADING ONE\r\nHEADING TWO\r\n" +
           Rows("", "", "") + "\r\nFOOTER\r\n";
  }

  static std::string CodedText() {
    return "@X07\r\n\r\n@X0DTITLE\r\n@X0F" + Blanks(30) + "Scores of 03-14-1995\r\n\r\n@0E@" +
           Blanks(38) + "No. 3\r\n@0E@" + Blanks(31) +
           "Leader OLD KING 90\r\n\r\n\x1b[1;31mHEADING ONE\r\n@X0BHEADING TWO\r\n" +
           Rows("@X0F", "@X0A", "@X07") + "\r\n@X0DFOOTER\r\n";
  }

  testing_support::ScoreFixture fixture;
  ScoreFileTexts texts;
};

TEST_F(Bulletins, PlainAndCoded) {
  // An old bulletin, longer than the new one, is replaced whole.
  testing_support::WriteBytes(texts.plain_bulletin, std::string(5000, 'x'));
  Write();
  EXPECT_EQ(FileBytes(texts.plain_bulletin), PlainText());
  EXPECT_EQ(FileBytes(texts.coded_bulletin), CodedText());
}

TEST_F(Bulletins, EmptyNameTurnsThatOneOff) {
  const std::string plain = texts.plain_bulletin;
  const std::string coded = texts.coded_bulletin;
  texts.plain_bulletin.clear();
  Write();
  EXPECT_NE(access(plain.c_str(), F_OK), 0);
  EXPECT_EQ(FileBytes(coded), CodedText());

  unlink(coded.c_str());
  texts.plain_bulletin = plain;
  texts.coded_bulletin.clear();
  Write();
  EXPECT_EQ(FileBytes(plain), PlainText());
  EXPECT_NE(access(coded.c_str(), F_OK), 0);
}

TEST_F(Bulletins, UnwritablePathIsAFailureOfTheScoreModule) {
  texts.plain_bulletin = fixture.dir() + "/NO-SUCH-FOLDER/BULL.TXT";
  try {
    Write();
    FAIL() << "wrote into a missing folder";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, 53);
    EXPECT_GE(failure.location, 61000);
    EXPECT_LT(failure.location, 62000);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Bulletin names from a table that someone else may have written (a group member of a shared
// door folder, another user) name files in the door folder only; from the door's own table any
// name is the sysop's.
TEST(BulletinTrust, NamesFromATableOthersMayWriteStayInTheDoorFolder) {
  struct Case {
    const char* what;
    unsigned mode;
    bool other_owner;
    std::string name;
    bool refused;
  };
  testing_support::ScoreFixture fixture;
  const fs::path was = fs::current_path();
  fs::current_path(fixture.dir());
  const std::string victim = fixture.dir() + "/home/.bashrc";
  fs::create_directories(fixture.dir() + "/home");
  fs::create_directories(fixture.dir() + "/sub");
  fs::create_directory_symlink(fixture.dir() + "/home", fixture.dir() + "/linked");
  const std::vector<Case> cases = {
      {"door's own table", 0644, false, victim, false},
      {"group-writable, plain name", 0664, false, "BULL.TXT", false},
      {"group-writable, subfolder", 0664, false, "SUB\\BULL.TXT", false},
      {"group-writable, absolute", 0664, false, victim, true},
      {"writable by all, absolute", 0646, false, victim, true},
      {"group-writable, up and out", 0664, false, "..\\BULL.TXT", true},
      {"group-writable, up and back", 0664, false, "sub/../BULL.TXT", true},
      {"group-writable, drive", 0664, false, "C:\\BULL.TXT", true},
      {"group-writable, through a link", 0664, false, "linked/.bashrc", true},
      {"another user's, absolute", 0644, true, victim, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.other_owner && geteuid() != 0) continue;
    testing_support::WriteBytes(victim, "export SAFE=1\n");
    ScoreFileTexts texts;
    texts.plain_bulletin = c.name;
    texts.title = "rm -rf ~";
    fixture.WriteScoreFile(texts, {Rec("50", "JOHN DOE")});
    ASSERT_EQ(chmod(fixture.score_path().c_str(), c.mode), 0);
    if (c.other_owner) {
      ASSERT_EQ(chown(fixture.score_path().c_str(), 65534, 65534), 0);
    }
    const std::string table = FileBytes(fixture.score_path());
    fixture.call.shared().CallerScore = 70;
    try {
      hostkit::StoreGameResult();
      EXPECT_FALSE(c.refused);
    } catch (const hostkit::DoorFailure& failure) {
      EXPECT_TRUE(c.refused) << failure.detail;
      EXPECT_EQ(failure.error_number, hostkit::kErrPermissionDenied);
      EXPECT_TRUE(failure.detail.starts_with("File: " + fixture.score_path() + " "))
          << failure.detail;
      EXPECT_NE(failure.detail.find(c.name), std::string::npos) << failure.detail;
      EXPECT_EQ(FileBytes(fixture.score_path()), table);
    }
    EXPECT_EQ(FileBytes(victim) == "export SAFE=1\n", c.refused || c.name != victim);
    if (c.other_owner) {
      ASSERT_EQ(chown(fixture.score_path().c_str(), 0, 0), 0);
    }
  }
  fs::current_path(was);
}

}  // namespace
