// Recording a game as the caller lives it: the score shown, the shared table merged and
// written with its bulletins, the list offered; and the table kept right when other nodes'
// games have changed it since this node last read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostkit/failure.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/output/output.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/util/strings.h"
#include "tests/support/score_fixture.h"
#include "tests/support/screen.h"

namespace {

using testing_support::FileBytes;
using testing_support::kPlaceholder;
using testing_support::Rec;
using testing_support::ScoreFileBytes;
using testing_support::ScoreFileTexts;

constexpr const char* kToday = "03-14-1995";

class RecordGame : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.prompts.SetLine(29, "Your score: [@OPTEXT@] points");
    fixture.prompts.SetLine(30, "See the score list (Y/n) ");
    fixture.prompts.SetLine(31, "See the leader list (Y/n) ");
    texts.plain_bulletin = fixture.dir() + "/BULL.TXT";
    // As a record decoded earlier in the call would have left it.
    fixture.scores().RecordSpareNumber = 1;
  }

  // Plays out the end of a game with the given score and answer to the list question.
  void Record(double score, const std::string& answer) {
    auto& shared = fixture.call.shared();
    shared.CallerScore = score;
    shared.ExtraScoreValue1 = " 3";
    shared.ExtraScoreValue2 = " 4";
    fixture.call.line().Receive(answer + "\r", 1);
    fixture.call.line().Receive(" ", 3);  // the list's pause
    hostkit::RecordGameScore();
  }

  // The rows of the score file on the disk.
  std::vector<std::string> FileRows() {
    hostkit::ReadScoreFile(fixture.score_path());
    const auto& table = fixture.scores().ScoreTable;
    return std::vector<std::string>(table.begin() + 1, table.begin() + 13);
  }

  std::vector<std::string> Padded(std::vector<std::string> rows) {
    rows.resize(12, kPlaceholder);
    return rows;
  }

  testing_support::ScoreFixture fixture;
  ScoreFileTexts texts;
};

TEST_F(RecordGame, ShowsTheScoreStoresItAndSkipsTheListOnN) {
  texts.line1 = " 1, 1, 0, 2, 1, 0, 0,";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  hostkit::SetColour(14, 1);
  fixture.call.line().ClearSent();

  Record(50, "N");

  testing_support::Screen screen;
  screen.Feed(fixture.call.line().sent());
  const int row = screen.FindRow("Your score: 50 points");
  ASSERT_NE(row, 0) << screen.Text();
  const int column = static_cast<int>(screen.Row(row).find("50")) + 1;
  EXPECT_EQ(screen.At(row, column).foreground, 12);
  EXPECT_EQ(screen.At(row, 1).foreground, 10);
  EXPECT_EQ(screen.FindRow("TITLE"), 0);
  EXPECT_EQ(fixture.call.shared().CurrentForeground, 14);
  EXPECT_EQ(fixture.call.shared().CurrentBackground, 1);

  EXPECT_EQ(FileRows(), Padded({Rec("90", "ANN"), Rec("50", "JOHN DOE", " 3", " 4", 1, kToday)}));
  EXPECT_NE(FileBytes(texts.plain_bulletin).find("JOHN DOE"), std::string::npos);
}

TEST_F(RecordGame, AnyAnswerButNShowsTheList) {
  for (const std::string answer : {"Y", ""}) {
    fixture.WriteScoreFile(texts, {});
    fixture.call.line().ClearSent();
    Record(10, answer);
    const std::string& sent = fixture.call.line().sent();
    EXPECT_NE(sent.find("TITLE"), std::string::npos) << "answer '" << answer << "'";
    EXPECT_NE(sent.find("FOOTER"), std::string::npos) << "answer '" << answer << "'";
  }
}

// The caller hangs up right after quitting: the recording's first print finds the line down
// and ends the call, and by then the game is in the table and its bulletin.
TEST_F(RecordGame, TheGameIsStoredBeforeTheRecordingPrintsAnything) {
  texts.line1 = " 1, 1, 0, 2, 1, 0, 0,";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  fixture.call.line().DropCarrier();
  EXPECT_THROW(Record(50, "N"), hostkit::CallEnded);
  EXPECT_EQ(FileRows(), Padded({Rec("90", "ANN"), Rec("50", "JOHN DOE", " 3", " 4", 1, kToday)}));
  EXPECT_NE(FileBytes(texts.plain_bulletin).find("JOHN DOE"), std::string::npos);
}

// Another node's game put a new leader above the caller after start-up found the caller in row
// 2: the caller's result goes to the caller's row, and the row now in 2 is kept.
TEST_F(RecordGame, OtherNodesGameMovedTheCallersRow) {
  texts.line1 = " 1, 1, 0, 2, 2, 0, 0,";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN"), Rec("60", "JOHN DOE", " 1", " 1", 1)});
  hostkit::LoadCallerScore();
  ASSERT_EQ(fixture.scores().CallerScoreSlot, 2);

  texts.line1 = " 1, 1, 0, 2, 3, 0, 0,";
  fixture.WriteScoreFile(
      texts, {Rec("99", "ZED"), Rec("90", "ANN"), Rec("60", "JOHN DOE", " 1", " 1", 1)});
  Record(70, "N");

  EXPECT_EQ(FileRows(), Padded({Rec("99", "ZED"), Rec("90", "ANN"),
                                Rec("70", "JOHN DOE", " 3", " 4", 2, kToday)}));
}

// The same name on two nodes: the other node's game, recorded after this call read the entry,
// is counted as well as this one's, whichever score stays.
TEST_F(RecordGame, GamesPlayedAreCountedFromTheTableAsItIsWhenTheGameIsRecorded) {
  for (const int score : {50, 70}) {
    SCOPED_TRACE(score);
    texts.line1 = " 1, 1, 0, 2, 1, 0, 0,";
    fixture.WriteScoreFile(texts, {Rec("60", "JOHN DOE", " 1", " 1", 1)});
    hostkit::LoadCallerScore();
    ASSERT_EQ(fixture.scores().CallerPlayCount, 1);
    // The other node's game of the same name.
    fixture.WriteScoreFile(texts, {Rec("60", "JOHN DOE", " 1", " 1", 2)});
    Record(score, "N");
    EXPECT_EQ(hostkit::util::GetField(FileRows()[0], ",", 9), "3");
    EXPECT_EQ(fixture.scores().CallerPlayCount, 3);
  }
}

// Line 1 as a hand or a fault may leave it: every finished game still reaches the table, with
// the rows in use taken as the nearest count the table can have; a number too large to hold
// is a failure that names the file and its line.
TEST_F(RecordGame, ALineOneOutOfRangeStillRecordsTheGameOrIsRefusedNamingTheLine) {
  struct Case {
    const char* line1;
    int16_t rows_after;
  };
  for (const Case& c : {Case{" 1, 1, 0, 2,-1, 0, 0,", 1}, Case{" 1, 1, 0, 2,-32768, 0, 0,", 1},
                        Case{" 1, 1, 0, 2, 99, 0, 0,", 12}, Case{" 7, 1, 0, 2, 1, 0, 0,", 2},
                        Case{"-3, 1, 0, 2, 1, 0, 0,", 2}}) {
    SCOPED_TRACE(c.line1);
    texts.line1 = c.line1;
    fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
    fixture.scores().CallerScoreSlot = 0;
    fixture.scores().CallerPlayCount = 0;
    Record(50, "N");
    const auto rows = FileRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), Rec("50", "JOHN DOE", " 3", " 4", 1, kToday)),
              rows.end())
        << testing::PrintToString(rows);
    EXPECT_EQ(fixture.scores().ScoreEntryCount, c.rows_after);
  }
  texts.line1 = " 1, 1, 0, 2, 99999, 0, 0,";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  try {
    hostkit::ReadScoreFile(fixture.score_path());
    ADD_FAILURE() << "read";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_EQ(failure.detail,
              "File: " + fixture.score_path() + " has a number on line 1 beyond what it can hold");
  }
}

// A table just under the size the door reads, which the game's row would push over it, is left
// as it was with a failure naming it: the door never writes a table it would then refuse.
TEST_F(RecordGame, ATableThatWouldGrowPastWhatTheDoorReadsIsLeftAsItWas) {
  texts.line1 = " 1, 1, 0, 2, 0, 0, 0,";
  texts.footer = std::string(1024 * 1024 - 700, 'F');
  fixture.WriteScoreFile(texts, {});
  const std::string before = FileBytes(fixture.score_path());
  fixture.call.shared().UserName = std::string(30, 'Z');
  fixture.call.shared().ExtraScoreValue3 = std::string(200, '9');
  try {
    hostkit::StoreGameResult();
    ADD_FAILURE() << "written";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_NE(failure.detail.find("would grow beyond 1048576 bytes"), std::string::npos)
        << failure.detail;
  }
  EXPECT_EQ(FileBytes(fixture.score_path()), before);
}

// A game that fell out of a full table leaves the caller's record in the spare row; the next,
// better game must still get into the table.
TEST_F(RecordGame, CallerWhoDroppedOutGetsInWithABetterGame) {
  std::vector<std::string> ladder;
  for (int i = 0; i < 12; ++i)
    ladder.push_back(Rec(std::to_string(120 - 10 * i), "P" + std::to_string(i)));
  texts.line1 = " 1, 1, 0, 2, 12, 0, 0,";
  fixture.WriteScoreFile(texts, ladder);
  hostkit::LoadCallerScore();

  Record(5, "N");
  EXPECT_EQ(FileRows(), ladder);
  Record(500, "N");

  const auto rows = FileRows();
  EXPECT_EQ(rows[0], Rec("500", "JOHN DOE", " 3", " 4", 2, kToday));
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()),
            std::vector<std::string>(ladder.begin(), ladder.end() - 1));
}

// Leader-file mode keeps its table in the leader file, unranked, and asks with line 31.
TEST_F(RecordGame, LeaderModeUsesTheLeaderFile) {
  auto& shared = fixture.call.shared();
  shared.ScoreKind = 3;
  texts.line1 = " 1, 0, 0, 2, 2, 0, 0,";
  const std::string leader_path = shared.LeaderFilePath;
  testing_support::WriteBytes(leader_path,
                              ScoreFileBytes(texts, {Rec("10", "ANN"), Rec("90", "JOHN DOE")}));
  fixture.call.line().ClearSent();

  Record(20, "N");

  EXPECT_NE(fixture.call.line().sent().find("See the leader list"), std::string::npos);
  EXPECT_EQ(shared.ScoreOrder, 0);
  hostkit::ReadScoreFile(leader_path);
  EXPECT_EQ(fixture.scores().ScoreTable[1], Rec("10", "ANN"));
  // The entry's one game played and this one.
  EXPECT_EQ(fixture.scores().ScoreTable[2], Rec("20", "JOHN DOE", " 3", " 4", 2, kToday));
}

}  // namespace

namespace {

// A disk that fills up while the game's result is written: the sysop sees the error report, the
// log keeps its line, the caller gets the closing screen, and the score file is the old one,
// whole, whichever write step failed.
TEST_F(RecordGame, FullDiskAtAnyWriteStepEndsTheCallThroughTheTrapWithTheOldFileWhole) {
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  const std::string old_file = FileBytes(fixture.score_path());
  for (const hostkit::FileStep failing :
       {hostkit::FileStep::kCreateTemp, hostkit::FileStep::kWriteHalf,
        hostkit::FileStep::kWriteRest, hostkit::FileStep::kSyncTemp}) {
    SCOPED_TRACE(static_cast<int>(failing));
    fixture.scores().files.at_step = [failing](hostkit::FileStep step) {
      if (step == failing) throw hostkit::DoorFailure{hostkit::kErrDiskFull, 61500};
    };
    fixture.call.call().guard = {};
    fixture.call.call().guard.port_opened = true;
    fixture.call.line().ClearSent();
    const int status = hostkit::RunCall([&] { Record(50, "N"); });
    fixture.scores().files.at_step = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FileBytes(fixture.score_path()), old_file);
    EXPECT_NE(fixture.prompts.LogText().find("HOSTKIT Error 61 in Line 61500 on "),
              std::string::npos)
        << fixture.prompts.LogText();
    // The caller was seen off with the closing screen, as after any failure.
    EXPECT_NE(fixture.call.line().sent().find("Line 27"), std::string::npos);
  }
}

}  // namespace
