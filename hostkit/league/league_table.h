// The league table: the newest packet merged from each board, and the league list drawn from
// it. The table is text in the door folder:
//   TWINCLUE LEAGUE TABLE 1
//   league<TAB>name
//   sent<TAB>the last sequence number this board sent
//   board<TAB>zone:net/node<TAB>sequence<TAB>sent<TAB>signature   (then that board's rows)
//   row<TAB>score<TAB>name<TAB>date<TAB>extra...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

std::string LeagueTableText(const LeagueTable& table);
// The table a text holds, or none when it is not one the door wrote.
std::optional<LeagueTable> ParseLeagueTable(std::string_view text);

// What merging a packet into the table would do with it.
enum class MergeVerdict {
  kNewer,          // it is newer than the board's entry (or the board has none): it replaces it
  kAlreadyMerged,  // it is the very packet the table holds for its board
  kReplayed,       // it is older, or another packet of the same number
};
MergeVerdict JudgeAgainstTable(const LeagueTable& table, const LeaguePacket& packet,
                               const Signature& signature);

// Puts a newer packet in its board's place.
void MergeLeaguePacket(LeagueTable& table, const LeaguePacket& packet, const Signature& signature);

// A row of the league list: a caller's row with the board it was played on.
struct LeagueListRow {
  LeagueRow row;
  LeagueAddress board;
  std::string board_name;
};

// The best rows across the member boards, best score first, as many as most: among equal
// scores, the boards in the league file's order and each board's rows in its own order. A board
// no longer in the league file is left out.
std::vector<LeagueListRow> LeagueList(const LeagueTable& table, const LeagueConfig& config,
                                      size_t most = kMostRows);

}  // namespace hostkit::league
