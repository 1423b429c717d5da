// The score table: merging a game's result into the ranked table, the score file's line 1 and
// its other texts read and written back, the caller's entry loaded at start-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hostkit/failure.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_table.h"
#include "hostkit/scores/table_merge.h"
#include "tests/support/score_fixture.h"

namespace {

using testing_support::kPlaceholder;
using testing_support::Rec;
using testing_support::ScoreFileTexts;

// The row written out in full in EncodeCallerRecordWritesTheRowIntoTheFile spells this date
// itself, so a change here has to be made there too.
constexpr const char* kToday = "03-14-1995";  // the fake clock's date

// The table before and after one game's merge. Rows not listed hold the placeholder record.
struct MergeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // With 1 a name already in the table has its row updated; with 0 every game adds a row, even for
  // a name that is there.
  int16_t one_entry_per_name;
  // 1 ranks the highest score first, -1 the lowest first, and 0 leaves the rows where they are.
  int16_t order;
  // Kept equal to rows.size() in these cases, as want_count is to want_rows.size(); the merge gets
  // the number, not the vector.
  int16_t count;
  std::vector<std::string> rows;
  // The game: the caller's name, score, extra values and games played so far.
  std::string user;
  double score;
  std::string extra1;
  std::string extra2;
  // The merge stores this number as given and adds nothing: a row holding 3 plays, merged with 4
  // here, comes out with 4.
  int16_t plays;
  std::vector<std::string> want_rows;
  int16_t want_count;
  // Row numbers start at 1. 13 means that the record ended in the spare row below the twelve
  // ranked ones.
  int16_t want_slot;
};

// Failures name the case, not its bytes.
void PrintTo(const MergeCase& c, std::ostream* out) {
  *out << c.name;
}

// Builds a row as the merge should write it for the current game. Rows that the merge must leave
// alone are built with Rec directly, without today's date.
std::string Today(const std::string& score, const std::string& name, const std::string& extra1,
                  const std::string& extra2, int plays) {
  return Rec(score, name, extra1, extra2, plays, kToday);
}

// Makes rows that are already ranked highest first, ten points apart: Ladder(100, 5) scores 100,
// 90, 80, 70, 60. A score ending in 5 therefore falls between two rows and never ties.
std::vector<std::string> Ladder(int from, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    const std::string score = std::to_string(from - 10 * i);
    // The score is part of the name, so no two rows share a name and one-entry-per-name mode finds
    // no match among them by accident.
    rows.push_back(Rec(score, "P" + score));
  }
  return rows;
}

// Gives the table expected after an insertion. The index counts from 0 while table rows count from
// 1, so With(rows, 3, row) puts the new row at table row 4. The index must not exceed rows.size().
std::vector<std::string> With(std::vector<std::string> rows, size_t at, const std::string& row) {
  rows.insert(rows.begin() + static_cast<long>(at), row);
  // Cuts the list back to the table's twelve rows, which is how the last of a full ladder drops
  // out. A shorter list keeps its length, because the size is never raised to 12.
  rows.resize(std::min<size_t>(rows.size(), 12));
  return rows;
}

// The values follow the order of MergeCase's fields. Take NewCallerRanksIntoTheTable: 75 against
// 100, 90, 80, 70, 60 goes behind 80, so the record is at index 3, the count rises from 5 to 6 and
// the slot is 4. Ties go two ways: a new caller's equal score ranks behind those already there,
// while a returning caller's equal score replaces the old one together with its extra values.
const std::vector<MergeCase> kMergeCases = {
    {"NewCallerBelowAllTakesRowSix", 1, 1, 5, Ladder(100, 5), "NEW", 10, " 1", " 3", 1,
     With(Ladder(100, 5), 5, Today("10", "NEW", " 1", " 3", 1)), 6, 6},
    {"NewCallerRanksIntoTheTable", 1, 1, 5, Ladder(100, 5), "NEW", 75, " 8", " 9", 1,
     With(Ladder(100, 5), 3, Today("75", "NEW", " 8", " 9", 1)), 6, 4},
    // The record sorts to the spare row, where the search for the caller's row still finds it.
    {"ThirteenthCallerBelowAllDropsOut", 1, 1, 12, Ladder(120, 12), "NEW", 5, " 0", " 4", 1,
     Ladder(120, 12), 12, 13},
    {"ThirteenthCallerPushesTheLastOut", 1, 1, 12, Ladder(120, 12), "NEW", 15, " 2", " 4", 1,
     With(Ladder(120, 12), 11, Today("15", "NEW", " 2", " 4", 1)), 12, 12},
    {"ReturningCallerLowerKeepsOldScoreWithNewCountAndDate",
     1,
     1,
     2,
     {Rec("90", "ANN"), Rec("60", "JOHN DOE", " 5", " 7", 3)},
     "JOHN DOE",
     40,
     " 2",
     " 9",
     4,
     {Rec("90", "ANN"), Rec("60", "JOHN DOE", " 5", " 7", 4, kToday)},
     2,
     2},
    {"ReturningCallerEqualScoreReplaces",
     1,
     1,
     2,
     {Rec("90", "ANN"), Rec("60", "JOHN DOE", " 5", " 7", 3)},
     "JOHN DOE",
     60,
     " 6",
     " 8",
     4,
     {Rec("90", "ANN"), Today("60", "JOHN DOE", " 6", " 8", 4)},
     2,
     2},
    {"ReturningCallerBetterMovesUp",
     1,
     1,
     2,
     {Rec("90", "ANN"), Rec("60", "JOHN DOE")},
     "JOHN DOE",
     95,
     " 9",
     " 9",
     2,
     {Today("95", "JOHN DOE", " 9", " 9", 2), Rec("90", "ANN")},
     2,
     1},
    {"EqualScoresKeepTheirOrder",
     1,
     1,
     2,
     {Rec("50", "ANN"), Rec("50", "BOB")},
     "CAT",
     50,
     " 5",
     " 5",
     1,
     {Rec("50", "ANN"), Rec("50", "BOB"), Today("50", "CAT", " 5", " 5", 1)},
     3,
     3},
    {"LowerFirstOrder",
     1,
     -1,
     2,
     {Rec("30", "ANN"), Rec("50", "BOB")},
     "CAT",
     40,
     " 4",
     " 4",
     1,
     {Rec("30", "ANN"), Today("40", "CAT", " 4", " 4", 1), Rec("50", "BOB")},
     3,
     2},
    {"LowerFirstOrderKeepsTheBetterLowScore",
     1,
     -1,
     1,
     {Rec("30", "JOHN DOE", " 3", " 3", 1)},
     "JOHN DOE",
     40,
     " 4",
     " 4",
     2,
     {Rec("30", "JOHN DOE", " 3", " 3", 2, kToday)},
     1,
     1},
    {"LeaderModeReplacesWhateverTheScoreWithoutRanking",
     1,
     0,
     2,
     {Rec("90", "ANN"), Rec("40", "JOHN DOE")},
     "JOHN DOE",
     10,
     " 1",
     " 1",
     5,
     {Rec("90", "ANN"), Today("10", "JOHN DOE", " 1", " 1", 5)},
     2,
     2},
    {"LeaderModeAppendsANewCallerUnranked",
     1,
     0,
     1,
     {Rec("10", "ANN")},
     "BOB",
     99,
     " 9",
     " 9",
     1,
     {Rec("10", "ANN"), Today("99", "BOB", " 9", " 9", 1)},
     2,
     2},
    {"EveryGameModeAddsAnEntryForTheSameName",
     0,
     1,
     1,
     {Rec("60", "JOHN DOE")},
     "JOHN DOE",
     40,
     " 4",
     " 4",
     2,
     {Rec("60", "JOHN DOE"), Today("40", "JOHN DOE", " 4", " 4", 2)},
     2,
     2},
};

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, TableAfterOneGame) {
  const MergeCase& c = GetParam();
  testing_support::ScoreFixture fixture;
  auto& scores = fixture.scores();
  auto& door = fixture.call.call();
  door.identity.score_order = static_cast<hostkit::ScoreOrder>(c.order);
  door.caller.user_name = c.user;
  door.result.score = c.score;
  door.result.extra_values[0] = c.extra1;
  door.result.extra_values[1] = c.extra2;
  scores.OneEntryPerName = c.one_entry_per_name;
  scores.ScoreEntryCount = c.count;
  scores.CallerPlayCount = c.plays;
  scores.RecordSpareNumber = 1;
  for (int row = 1; row <= 12; ++row)
    scores.ScoreTable[row] =
        row <= static_cast<int>(c.rows.size()) ? c.rows[row - 1] : kPlaceholder;
  scores.ScoreTable[13] = kPlaceholder;

  hostkit::UpdateScoreTable(hostkit::CallerResult());

  for (int row = 1; row <= 12; ++row) {
    const std::string want =
        row <= static_cast<int>(c.want_rows.size()) ? c.want_rows[row - 1] : kPlaceholder;
    EXPECT_EQ(scores.ScoreTable[row], want) << "row " << row;
  }
  EXPECT_EQ(scores.ScoreEntryCount, c.want_count);
  EXPECT_EQ(scores.CallerScoreSlot, c.want_slot);
}

// The same merges as values alone, with no call: the rows, the count and the caller's row out
// of the rows, the result and the rules in.
TEST_P(Merge, SameTableByValues) {
  const MergeCase& c = GetParam();
  std::vector<std::string> rows = c.rows;
  rows.resize(13, kPlaceholder);
  const hostkit::TableRows merged = hostkit::MergeResult(
      {rows, c.count, std::nullopt}, {c.score, {c.extra1, c.extra2, ""}}, {c.user, c.plays, 1, ""},
      kToday, {c.order, c.one_entry_per_name == 1, 12});
  std::vector<std::string> want = c.want_rows;
  want.resize(12, kPlaceholder);
  EXPECT_EQ(std::vector<std::string>(merged.rows.begin(), merged.rows.begin() + 12), want);
  EXPECT_EQ(merged.entry_count, c.want_count);
  ASSERT_TRUE(merged.caller_row.has_value());
  EXPECT_EQ(*merged.caller_row + 1, static_cast<size_t>(c.want_slot));
}

INSTANTIATE_TEST_SUITE_P(Cases, Merge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A row the merge reaches beyond the rows it was given is a failure at its step: a new caller
// after a spare row already in use, or a search over more rows than the table has.
TEST(MergeByValues, ARowBeyondTheTableIsAFailureAtItsStep) {
  const std::vector<std::string> rows(13, kPlaceholder);
  struct Case {
    int16_t count;
    int table_size;
    int32_t location;
  };
  for (const Case& c : {Case{13, 12, 61301}, Case{3, 13, 61300}}) {
    SCOPED_TRACE(c.location);
    try {
      hostkit::MergeResult({rows, c.count, std::nullopt}, {50, {}}, {"NEW", 1, 1, ""}, kToday,
                           {1, true, c.table_size});
      ADD_FAILURE() << "merged";
    } catch (const hostkit::DoorFailure& failure) {
      EXPECT_EQ(failure.error_number, 9);
      EXPECT_EQ(failure.location, c.location);
    }
  }
}

// A comma in the name would split the record's fields: it is stored as a semicolon, and the
// caller is found again under it.
TEST(ScoreRecord, CommaInNameOrValueStaysInsideItsField) {
  testing_support::ScoreFixture fixture;
  auto& scores = fixture.scores();
  auto& door = fixture.call.call();
  door.caller.user_name = "SMITH, JOHN";
  door.result.score = 50;
  door.result.extra_values[0] = " 5";
  door.result.extra_values[1] = "7,8";
  scores.OneEntryPerName = 1;
  scores.CallerPlayCount = 1;
  scores.RecordSpareNumber = 1;
  scores.ScoreTable.fill(kPlaceholder);

  hostkit::UpdateScoreTable(hostkit::CallerResult());
  ASSERT_EQ(scores.ScoreTable[1], Rec("50", "SMITH; JOHN", " 5", "7;8", 1, kToday));
  hostkit::DecodeScoreRecord(1);
  EXPECT_EQ(scores.RowPlayCount, 1);
  EXPECT_EQ(scores.RowDate, kToday);

  // The next game finds the same row.
  scores.CallerScoreSlot = 0;
  scores.CallerPlayCount = 2;
  door.result.score = 20;
  hostkit::UpdateScoreTable(hostkit::CallerResult());
  EXPECT_EQ(scores.ScoreEntryCount, 1);
  EXPECT_EQ(scores.ScoreTable[1], Rec("50", "SMITH; JOHN", " 5", "7;8", 2, kToday));
}

// Each field is read from its own place however many the row holds: a missing one is empty,
// an empty one stays empty, and what follows the tenth is not part of it.
TEST(ScoreRecord, DecodeTakesEachFieldFromItsPlace) {
  struct Case {
    std::string row;
    std::vector<std::string> texts;  // score, name, the three extras, game file, date
    int16_t spare;
    int16_t plays;
  };
  for (const auto& [row, texts, spare, plays] : std::vector<Case>{
           {"90,ANN,1,2,3,,4,SAVE.DAT,7,03-14-1995",
            {"90", "ANN", "1", "2", "3", "SAVE.DAT", "03-14-1995"},
            4,
            7},
           {"90,ANN", {"90", "ANN", "", "", "", "", ""}, 0, 0},
           {"90", {"90", "", "", "", "", "", ""}, 0, 0},
           {",,,,,,,,,", {"", "", "", "", "", "", ""}, 0, 0},
           {"1,B,,,,,2,G,3,D,X,Y", {"1", "B", "", "", "", "G", "D"}, 2, 3},
           {"1,B,,,,,2,G,3,", {"1", "B", "", "", "", "G", ""}, 2, 3},
       }) {
    testing_support::ScoreFixture fixture;
    auto& scores = fixture.scores();
    fixture.call.call().identity.extra_score_count = 3;
    scores.ScoreTable[1] = row;
    hostkit::DecodeScoreRecord(1);
    EXPECT_EQ((std::vector<std::string>{scores.RowScoreText, scores.RowName, scores.RowExtra1,
                                        scores.RowExtra2, scores.RowExtra3, scores.RowGameFile,
                                        scores.RowDate}),
              texts)
        << row;
    EXPECT_EQ(scores.RecordSpareNumber, spare) << row;
    EXPECT_EQ(scores.RowPlayCount, plays) << row;
  }
}

// The record goes into the caller's row as it stands, unranked, and the file is written.
TEST(ScoreRecord, EncodeCallerRecordWritesTheRowIntoTheFile) {
  testing_support::ScoreFixture fixture;
  fixture.WriteScoreFile({}, {Rec("90", "ANN"), Rec("80", "BOB")});
  hostkit::ReadScoreFile(fixture.score_path());
  auto& door = fixture.call.call();
  auto& scores = fixture.scores();
  door.result.score = 95;
  door.result.extra_values[0] = " 9";
  door.result.extra_values[1] = " 9";
  door.result.extra_values[2] = " 3";
  scores.CallerScoreSlot = 2;
  scores.CallerPlayCount = 7;
  scores.CallerGameFile = "SAVE.DAT";
  scores.RecordSpareNumber = 4;
  hostkit::EncodeCallerRecord();
  scores.ScoreTable.fill("");
  hostkit::ReadScoreFile(fixture.score_path());
  EXPECT_EQ(scores.ScoreTable[1], Rec("90", "ANN"));
  EXPECT_EQ(scores.ScoreTable[2], "95,JOHN DOE, 9, 9, 3,,4,SAVE.DAT,7,03-14-1995");
}

// Never with an exponent: "1e+05" would read back as a score of 1.
TEST(ScoreRecord, ScoreIsWrittenInItsShortestForm) {
  // 1e21 is past the range of a 64-bit integer, so the digits cannot be made by converting through
  // one. Negative zero must lose its sign.
  for (const auto& [score, text] :
       std::vector<std::pair<double, std::string>>{{50, "50"},
                                                   {-20, "-20"},
                                                   {0, "0"},
                                                   {-0.0, "0"},
                                                   {12.5, "12.5"},
                                                   {100000, "100000"},
                                                   {-2500000, "-2500000"},
                                                   {1e21, "1000000000000000000000"}}) {
    EXPECT_EQ(hostkit::ScoreText(score), text) << score;
    // The text must also read back to the same number, since ranking works from the stored row:
    // SortKey takes the number in front of the first comma.
    EXPECT_EQ(hostkit::SortKey(hostkit::ScoreText(score) + ",NAME"), score) << score;
  }
}

// A name from the command line can hold any byte but NUL: a line end in it would cut the row
// in two and shift every line after it, and other control bytes would reach other callers.
TEST(ScoreRecord, ControlBytesInANameStayOutOfTheFile) {
  testing_support::ScoreFixture fixture;
  fixture.WriteScoreFile({}, {Rec("90", "ANN"), Rec("80", "BOB")});
  hostkit::ReadScoreFile(fixture.score_path());
  auto& scores = fixture.scores();
  fixture.call.call().caller.user_name = "JOHN\r\nDOE\x1b[2J";
  fixture.call.call().result.score = 70;
  scores.CallerScoreSlot = 3;
  scores.CallerPlayCount = 1;
  hostkit::EncodeCallerRecord();

  scores.ScoreTable.fill("");
  hostkit::ReadScoreFile(fixture.score_path());
  EXPECT_EQ(scores.ScoreTable[2], Rec("80", "BOB"));
  EXPECT_EQ(scores.ScoreTable[4], kPlaceholder);
  EXPECT_EQ(scores.ScoreListFooter, "FOOTER");
  hostkit::DecodeScoreRecord(3);
  EXPECT_EQ(scores.RowName, "JOHNDOE[2J");
  EXPECT_EQ(scores.RowDate, kToday);
}

// Line 1 read back: what it sets, and the game's own order and extra count staying in force.
struct LineOneCase {
  const char* name;
  int16_t kind;
  // Seven numbers and a note, parted by commas. The first is the entry mode, the second the order,
  // the fourth the extra count, the fifth the entry count, the sixth and seventh the kept and
  // shown numbers.
  std::string line1;
  int16_t one_entry_per_name;
  int16_t count;
  int16_t kept;
  // Wider than the other numbers: the 123456 used below would not fit in 16 bits.
  int32_t shown;
  // Everything after the seventh comma, so commas within the note belong to it.
  std::string note;
  int16_t order_after;
};

// Failures name the case, not its bytes.
void PrintTo(const LineOneCase& c, std::ostream* out) {
  *out << c.name;
}

class LineOne : public ::testing::TestWithParam<LineOneCase> {};

TEST_P(LineOne, ReadsItsItems) {
  const LineOneCase& c = GetParam();
  testing_support::ScoreFixture fixture;
  auto& door = fixture.call.call();
  door.identity.score_kind = static_cast<hostkit::ScoreKind>(c.kind);
  ScoreFileTexts texts;
  texts.line1 = c.line1;
  fixture.WriteScoreFile(texts, {});

  hostkit::ReadScoreFile(fixture.score_path());
  const auto& scores = fixture.scores();
  EXPECT_EQ(scores.OneEntryPerName, c.one_entry_per_name);
  EXPECT_EQ(scores.ScoreEntryCount, c.count);
  EXPECT_EQ(scores.ScoreFileKeptNumber, c.kept);
  EXPECT_EQ(scores.ScoreFileShownNumber, c.shown);
  EXPECT_EQ(scores.ScoreFileNote, c.note);
  EXPECT_EQ(static_cast<int>(door.identity.score_order), c.order_after);
  EXPECT_EQ(door.identity.extra_score_count, 2);
  EXPECT_EQ(scores.ScoreTable[13], kPlaceholder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineOne,
    ::testing::Values(
        LineOneCase{"AsWritten", 1, " 1, 1, 0, 2, 5, 0, 0,x", 1, 5, 0, 0, "x", 1},
        LineOneCase{"OtherGamesSettingsIgnored", 1, " 0,-1, 1, 3, 7,-4, 123456,a note, with comma",
                    0, 7, -4, 123456, "a note, with comma", 1},
        LineOneCase{"EmptyNoteAndLooseBlanks", 1, "1,1,0,2,  3,0,   9,", 1, 3, 0, 9, "", 1},
        LineOneCase{"EveryGameMode", 2, " 1, 1, 0, 2, 5, 0, 0,x", 0, 5, 0, 0, "x", 1},
        LineOneCase{"LeaderMode", 3, " 0, 1, 0, 2, 5, 0, 0,x", 1, 5, 0, 0, "x", 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Everything the program does not own goes back byte for byte; line 1 is rewritten from the
// program's values and line ends become CR LF.
TEST(ScoreFile, WrittenBackUnchanged) {
  ScoreFileTexts odd;
  odd.line1 = " 1, 1, 0, 2, 3,-7, 42,Season note, with a comma  ";
  odd.plain_bulletin = "C:\\BBS\\BULL\\TWIN.TXT";
  odd.coded_bulletin = "";
  odd.previous_leader = "  $120,Someone Else,,,,,9,,1,12-31-1999";
  odd.title = "  @X0E*** Title with trailing blanks ***   ";
  odd.header1 = "\tTabbed heading";
  odd.header2 = "";
  odd.footer = "Footer @X0C with codes";
  const std::vector<std::string> rows = {Rec("80", "ANN"),
                                         Rec("70", "BOB"),
                                         Rec("60", "CAT"),
                                         "not a record at all",
                                         "",
                                         "  9,with blanks , , ,,,,,,"};
  const std::string odd_file = testing_support::ScoreFileBytes(odd, rows);
  // The same file with bare LF line ends; it must read the same and come back with CR LF, which is
  // why its expected bytes are those of odd_file.
  std::string lf_only;
  for (char c : odd_file)
    if (c != '\r') lf_only += c;
  const std::string sample = testing_support::FileBytes(TWINCLUE_SOURCE_DIR "/data/TWINCLUE.SCR");
  // Two empty texts would compare equal and prove nothing about the sample.
  ASSERT_FALSE(sample.empty());

  for (const auto& [name, given, written] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"sample", sample, sample},
           {"odd", odd_file, odd_file},
           {"lf only", lf_only, odd_file}}) {
    testing_support::ScoreFixture fixture;
    testing_support::WriteBytes(fixture.score_path(), given);
    hostkit::ReadScoreFile(fixture.score_path());
    hostkit::WriteScoreFile(fixture.score_path());
    EXPECT_EQ(testing_support::FileBytes(fixture.score_path()), written) << name;
  }
}

TEST(ScoreFile, ShortFileIsInputPastEnd) {
  testing_support::ScoreFixture fixture;
  std::string bytes = testing_support::ScoreFileBytes({}, {});
  // Cuts from the last occurrence, so only the closing footer line goes and every line before it
  // stays whole.
  bytes.erase(bytes.rfind("FOOTER"));
  testing_support::WriteBytes(fixture.score_path(), bytes);
  try {
    hostkit::ReadScoreFile(fixture.score_path());
    FAIL() << "read a file without its footer";
  } catch (const hostkit::DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, 62);
    // Only the range is checked, so the test does not depend on which read within the score file
    // code ran out of input.
    EXPECT_GE(failure.location, 61000);
    EXPECT_LT(failure.location, 62000);
  }
}

// A count past the table is read as the table's rows: the merge stays inside the table, and
// the new caller's row is the spare one that the ranking drops when it is last.
TEST(ScoreFile, CountBeyondTheTableIsReadAsTheTablesRows) {
  testing_support::ScoreFixture fixture;
  ScoreFileTexts texts;
  texts.line1 = " 1, 1, 0, 2, 13, 0, 0,";
  fixture.WriteScoreFile(texts, {});
  hostkit::ReadScoreFile(fixture.score_path());
  EXPECT_EQ(fixture.scores().ScoreEntryCount, 12);
  fixture.scores().CallerPlayCount = 1;
  fixture.call.call().caller.user_name = "NEW";
  hostkit::UpdateScoreTable(hostkit::CallerResult());
  EXPECT_EQ(fixture.scores().ScoreEntryCount, 12);
}

// A sysop's number too large for its field is the overflow failure the other items give, not
// undefined arithmetic or another number written back.
TEST(ScoreFile, LineOneNumbersBeyondTheirFieldsAreOverflows) {
  // The first line overflows in its first item, with 97 digits. The second overflows in the
  // seventh, where 5000000000 is above the 32-bit limit of 2147483647.
  for (const std::string& line1 : {" " + std::string(97, '4') + ", 1, 0, 2, 0, 0, 0,",
                                   std::string(" 1, 1, 0, 2, 0, 0, 5000000000,")}) {
    testing_support::ScoreFixture fixture;
    ScoreFileTexts texts;
    texts.line1 = line1;
    fixture.WriteScoreFile(texts, {});
    try {
      hostkit::ReadScoreFile(fixture.score_path());
      FAIL() << "read " << line1;
    } catch (const hostkit::DoorFailure& failure) {
      EXPECT_EQ(failure.error_number, 6) << line1;
      EXPECT_EQ(failure.location, 61103) << line1;
    }
  }
}

TEST(ScoreFile, MissingFileStopsWithItsPath) {
  testing_support::ScoreFixture fixture;
  // Puts a known text at the prompt line used for a missing file; @OPTEXT@ is where the path is
  // filled in.
  fixture.prompts.SetLine(24, "File: @OPTEXT@ is missing!");
  // A missing file ends the call after a message, with CallEnded, and does not raise the
  // DoorFailure that a damaged file gives.
  EXPECT_THROW(hostkit::LoadCallerScore(), hostkit::CallEnded);
  EXPECT_NE(fixture.call.console().output().find("File: " + fixture.score_path() + " is missing!"),
            std::string::npos);
}

TEST(LoadCallerScore, TakesTheCallersEntry) {
  testing_support::ScoreFixture fixture;
  auto& door = fixture.call.call();
  fixture.WriteScoreFile({}, {Rec("90", "ANN"), "$70,JOHN DOE, 6, 9,,,3,GAME.DAT,4,01-01-1995"});
  door.result.score = 5;
  hostkit::LoadCallerScore();
  const auto& scores = fixture.scores();
  EXPECT_EQ(scores.CallerScoreSlot, 2);
  EXPECT_EQ(door.result.score, 70);
  EXPECT_EQ(door.result.extra_values[0], " 6");
  EXPECT_EQ(door.result.extra_values[1], " 9");
  EXPECT_EQ(scores.CallerGameFile, "GAME.DAT");
  EXPECT_EQ(scores.CallerPlayCount, 4);
  EXPECT_EQ(scores.RecordSpareNumber, 3);
}

TEST(LoadCallerScore, NewCallerStartsFromNothing) {
  testing_support::ScoreFixture fixture;
  auto& door = fixture.call.call();
  fixture.WriteScoreFile({}, {Rec("90", "ANN")});
  door.result.score = 5;
  door.result.extra_values[0] = "x";
  fixture.scores().CallerPlayCount = 3;
  hostkit::LoadCallerScore();
  EXPECT_EQ(fixture.scores().CallerScoreSlot, 0);
  EXPECT_EQ(door.result.score, 0);
  EXPECT_EQ(door.result.extra_values[0], "");
  EXPECT_EQ(fixture.scores().CallerPlayCount, 0);
}

TEST(LoadCallerScore, KindZeroReadsNothing) {
  testing_support::ScoreFixture fixture;  // no score file: reading it would stop the door
  fixture.call.call().identity.score_kind = hostkit::ScoreKind::kNone;
  fixture.call.call().result.score = 5;
  hostkit::LoadCallerScore();
  EXPECT_EQ(fixture.call.call().result.score, 5);
}

}  // namespace
