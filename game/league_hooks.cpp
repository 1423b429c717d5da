// Wiring the league into the game. CurrentBoardView is the one place that reads the board from
// the call's score table and prompt texts; the rest works on the values it gives.
#include "game/league_hooks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/absent_sysop.h"
#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_door.h"
#include "hostkit/league/league_inbound.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/machine.h"
#include "hostkit/prompt_file.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/leader_list.h"

namespace twinclue {
namespace {

namespace league = hostkit::league;

constexpr int32_t kLocLeagueRow = 61800;
constexpr int kTableRows = 12;

// The headings of the game's extra values, in their order.
constexpr const char* kExtraHeadings[] = {"Correct", "Attempted"};

// The league file's faults, for the sysop: the error log always, standard error when nobody
// watches the screen.
void ReportLeagueFaults(const std::vector<std::string>& faults) {
  if (faults.empty()) return;
  std::string entry =
      "HOSTKIT League on " + hostkit::SystemDateText() + " at " + hostkit::SystemTimeText() + ".";
  for (const std::string& fault : faults) entry += "\r\n  " + hostkit::PlainText(fault);
  hostkit::AppendReport(entry);
  hostkit::TellStandardError(faults, {});
}

league::LeagueListTexts PageTexts(const GameLeague& game_league, const BoardView& board) {
  league::LeagueListTexts texts{game_league.config.name, board.date_line, {}};
  for (int k = 0; k < board.extra_count && k < static_cast<int>(std::size(kExtraHeadings)); ++k)
    texts.extra_headings.emplace_back(kExtraHeadings[k]);
  return texts;
}

// The league bulletins from the league table as it stands; a file that cannot be written is
// logged and left as it was.
void WriteBulletins(const GameLeague& game_league, const BoardView& board,
                    std::chrono::system_clock::time_point now) {
  if (board.plain_bulletin.empty() && board.coded_bulletin.empty()) return;
  const auto lines = league::CurrentLeaguePage(game_league.config, PageTexts(game_league, board));
  const int err = league::WriteLeagueBulletins(board.plain_bulletin, board.coded_bulletin, lines,
                                               board.colour_line);
  if (err != 0)
    league::AppendLeagueLog(game_league.config.log_path,
                            {"the league bulletins " + board.plain_bulletin + " " +
                             board.coded_bulletin + " cannot be written: " + std::strerror(err)},
                            now);
}

// The league bulletin's file in the folder of the board's bulletin; none when that is off.
std::string Beside(const std::string& board_bulletin, std::string_view name) {
  if (board_bulletin.empty()) return {};
  return (std::filesystem::path(board_bulletin).parent_path() / name).string();
}

}  // namespace

BoardView CurrentBoardView() {
  const auto& call = hostkit::CurrentCall();
  auto& scores = hostkit::Scores();
  BoardView board;
  for (int r = 1; r <= std::min<int>(scores.ScoreEntryCount, kTableRows); ++r)
    board.records.push_back(hostkit::TableRow(r, kLocLeagueRow));
  board.extra_count = call.identity.extra_score_count;
  // The date and time as they are now, as the board's list builds them.
  hostkit::BuildListHeaderLines();
  board.date_line = scores.ListDateLine;
  // A table whose bulletin names cannot be trusted writes no bulletin of the board's, and so no
  // league bulletin either.
  try {
    const hostkit::BulletinFiles files = hostkit::BulletinTargets();
    board.plain_bulletin = Beside(files.plain, league::kLeaguePlainBulletinName);
    board.coded_bulletin = Beside(files.coded, league::kLeagueCodedBulletinName);
  } catch (const hostkit::DoorFailure&) {
  }
  board.colour_line = [](int16_t line) { return hostkit::FetchPromptLine(line); };
  return board;
}

GameLeague StartLeague(const std::string& door_folder, const BoardView& board,
                       std::chrono::system_clock::time_point now) {
  GameLeague game_league;
  league::LeagueSetup setup = league::LoadLeague(door_folder);
  ReportLeagueFaults(setup.faults);
  if (!setup.on) return game_league;
  game_league.on = true;
  game_league.config = std::move(setup.config);
  // Refused packets and other problems go to the league's own log.
  league::ImportLeagueInbound(game_league.config, now);
  WriteBulletins(game_league, board, now);
  return game_league;
}

void SendGameToLeague(const GameLeague& game_league, const BoardView& board,
                      std::chrono::system_clock::time_point now) {
  if (!game_league.on) return;
  std::vector<league::LeagueRow> rows;
  for (const std::string& record : board.records)
    rows.push_back(league::LeagueRowFromRecord(record, board.extra_count));
  league::SendLeaguePacket(game_league.config, rows, now);
  WriteBulletins(game_league, board, now);
}

void ShowLeaguePage(const GameLeague& game_league, const BoardView& board) {
  if (!game_league.on) return;
  std::vector<std::vector<hostkit::ListPiece>> page;
  for (const league::LeagueLine& line :
       league::CurrentLeaguePage(game_league.config, PageTexts(game_league, board))) {
    auto& shown = page.emplace_back();
    for (const league::LeaguePiece& piece : line)
      shown.push_back({piece.colour_line, piece.text, piece.is_name});
  }
  hostkit::ShowListPage(page);
}

hostkit::RecordExtras LeagueRecordExtras(const GameLeague& game_league) {
  if (!game_league.on) return {};
  return {[&game_league] {
            SendGameToLeague(game_league, CurrentBoardView(), std::chrono::system_clock::now());
          },
          [&game_league] { ShowLeaguePage(game_league, CurrentBoardView()); }};
}

}  // namespace twinclue
