// The league table: a packet merges only when newer than its board's entry, the very packet
// merged before is known as such, and the table's text reads back whole or not at all. The
// league list takes the best rows across boards with each board's name.
#include <gtest/gtest.h>

#include "hostkit/league/league_table.h"
#include "tests/hostkit/league/league_fixture.h"

namespace {

using namespace league_testing;

struct Read {
  LeaguePacket packet;
  Signature signature;
};

Read ReadOk(League& league, size_t board, uint64_t sequence, std::vector<LeagueRow> rows) {
  const PacketRead read = ReadLeaguePacket(league.Packet(board, sequence, rows), league[0].config);
  EXPECT_TRUE(read.packet.has_value());
  return {*read.packet, read.signature};
}

TEST(LeagueTable, MergesOnlyNewerPacketsOfABoard) {
  League league(2);
  LeagueTable table{"Test League", 0, {}};
  const Read first = ReadOk(league, 1, 5, {Row(50, "ANN")});
  const Read older = ReadOk(league, 1, 4, {Row(90, "ANN")});
  const Read newer = ReadOk(league, 1, 6, {Row(70, "ANN")});
  const Read same_number = ReadOk(league, 1, 5, {Row(99, "ANN")});

  EXPECT_EQ(JudgeAgainstTable(table, first.packet, first.signature), MergeVerdict::kNewer);
  MergeLeaguePacket(table, first.packet, first.signature);
  EXPECT_EQ(JudgeAgainstTable(table, first.packet, first.signature), MergeVerdict::kAlreadyMerged);
  EXPECT_EQ(JudgeAgainstTable(table, older.packet, older.signature), MergeVerdict::kReplayed);
  EXPECT_EQ(JudgeAgainstTable(table, same_number.packet, same_number.signature),
            MergeVerdict::kReplayed);
  EXPECT_EQ(JudgeAgainstTable(table, newer.packet, newer.signature), MergeVerdict::kNewer);
  MergeLeaguePacket(table, newer.packet, newer.signature);
  ASSERT_EQ(table.boards.size(), 1u);
  EXPECT_EQ(table.boards[0].sequence, 6u);
  EXPECT_EQ(table.boards[0].rows, std::vector<LeagueRow>{Row(70, "ANN")});
}

TEST(LeagueTable, TextReadsBackOrNotAtAll) {
  League league(3);
  LeagueTable table{"Test League", 1234, {}};
  for (size_t b = 0; b < 3; ++b) {
    const Read read =
        ReadOk(league, b, 10 + b, {Row(static_cast<int32_t>(b * 10), "A"), Row(-5, "B", "")});
    MergeLeaguePacket(table, read.packet, read.signature);
  }
  const std::string text = LeagueTableText(table);
  const auto back = ParseLeagueTable(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(LeagueTableText(*back), text);
  EXPECT_EQ(back->last_sent, 1234u);
  ASSERT_EQ(back->boards.size(), 3u);
  EXPECT_EQ(back->boards[2].signature, table.boards[2].signature);

  // Cut anywhere but at its end, or changed in a field, the text is no table.
  EXPECT_FALSE(ParseLeagueTable(text.substr(0, text.size() - 3)).has_value());
  EXPECT_FALSE(ParseLeagueTable(text.substr(0, text.size() / 2)).has_value());
  std::string twice = text + text.substr(text.find("board\t"));
  EXPECT_FALSE(ParseLeagueTable(twice).has_value());
  std::string row_first = text;
  row_first.insert(row_first.find("board\t"), "row\t1\tX\t\n");
  EXPECT_FALSE(ParseLeagueTable(row_first).has_value());
}

TEST(LeagueList, BestRowsAcrossBoardsWithTheirNames) {
  League league(3);
  LeagueTable table{"Test League", 0, {}};
  // Board 3 merged first: the list still goes by the league file's order among equal scores.
  for (size_t b : {2, 0, 1}) {
    std::vector<LeagueRow> rows;
    for (int r = 0; r < 6; ++r)
      rows.push_back(
          Row(100 - r * 10 - static_cast<int32_t>(b), "P" + std::to_string(b) + std::to_string(r)));
    if (b == 1) rows.push_back(Row(100, "TIED"));
    const Read read = ReadOk(league, b, 1, rows);
    MergeLeaguePacket(table, read.packet, read.signature);
  }
  const auto list = LeagueList(table, league[0].config, 5);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].row.name, "P00");
  EXPECT_EQ(list[0].board_name, "Board 1");
  EXPECT_EQ(list[1].row.name, "TIED");
  EXPECT_EQ(list[1].board_name, "Board 2");
  EXPECT_EQ(list[2].row.name, "P10");
  EXPECT_EQ(list[3].row.name, "P20");
  EXPECT_EQ(list[3].board_name, "Board 3");
  EXPECT_EQ(list[4].row.name, "P01");

  // A board taken out of the league file drops out of the list.
  LeagueConfig fewer = league[0].config;
  fewer.members.erase(fewer.members.begin());
  for (const auto& row : LeagueList(table, fewer)) EXPECT_NE(row.board_name, "Board 1");
}

}  // namespace
