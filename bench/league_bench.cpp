// The league's costs: merging the packets of 200 member boards (each signature checked) in
// memory and from an inbound on disk into the league table, the packet a recorded game sends to
// 200 members, and the whole of what the league adds to the end of a game in the door (the
// packet, the league page drawn from the table and the league bulletins) with 3 and with 200
// members.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/league_hooks.h"
#include "hostkit/league/league_file.h"
#include "hostkit/league/league_inbound.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_table.h"
#include "hostkit/league/league_text.h"

namespace {

namespace fs = std::filesystem;
using namespace hostkit::league;

constexpr int kBoards = 200;

// A league of 200 boards (or as many as given) and one full packet of each, seen from board 1.
struct BenchLeague {
  fs::path folder;
  LeagueConfig config;
  std::vector<std::string> packets;

  explicit BenchLeague(int boards = kBoards) {
    folder = fs::temp_directory_path() /
             ("league-bench-" + std::to_string(getpid()) + "-" + std::to_string(boards));
    fs::remove_all(folder);
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    std::string text = "league Bench Cup\naddress 21:1/1\ninbound in\noutbound out\n";
    std::vector<KeyPair> keys;
    for (int b = 1; b <= boards; ++b) {
      keys.push_back(MakeKeyPair());
      text += MemberLine({21, 1, static_cast<uint16_t>(b)}, keys.back().public_key,
                         "Board number " + std::to_string(b)) +
              "\n";
    }
    config = ParseLeagueFile(text, folder.string()).config;
    WriteSecretKey(config.secret_key_path, keys[0].secret_key);
    for (int b = 1; b <= boards; ++b) {
      LeaguePacket packet{"Bench Cup", {21, 1, static_cast<uint16_t>(b)}, 1000, {}, {}};
      for (int r = 0; r < 12; ++r)
        packet.rows.push_back({1000 - r * 10 - b,
                               "Caller " + std::to_string(r) + " of board " + std::to_string(b),
                               {" 99", " 120"},
                               "01-02-2027"});
      packets.push_back(SignedPacket(packet, keys[static_cast<size_t>(b - 1)].secret_key));
    }
  }
  ~BenchLeague() { fs::remove_all(folder); }
};

BenchLeague& League() {
  static BenchLeague league;
  return league;
}

// Every packet read, checked and merged, and the league list drawn.
void BM_MergeInMemory(benchmark::State& state) {
  BenchLeague& league = League();
  for (auto _ : state) {
    LeagueTable table{"Bench Cup", 0, {}};
    for (const std::string& bytes : league.packets) {
      const PacketRead read = ReadLeaguePacket(bytes, league.config);
      if (read.packet &&
          JudgeAgainstTable(table, *read.packet, read.signature) == MergeVerdict::kNewer)
        MergeLeaguePacket(table, *read.packet, read.signature);
    }
    benchmark::DoNotOptimize(LeagueList(table, league.config));
  }
  state.counters["packets/s"] =
      benchmark::Counter(kBoards, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MergeInMemory)->Unit(benchmark::kMillisecond);

// The door's start-up import of 200 packets waiting in the inbound: read, merged, the table
// replaced and synced, the packets removed.
void BM_ImportInbound(benchmark::State& state) {
  BenchLeague& league = League();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(league.config.table_path);
    for (size_t b = 0; b < league.packets.size(); ++b)
      std::ofstream(league.folder / "in" / ("p" + std::to_string(b) + ".tclg"))
          << league.packets[b];
    state.ResumeTiming();
    const LeagueImportReport report =
        ImportLeagueInbound(league.config, std::chrono::system_clock::now());
    if (report.merged != kBoards) state.SkipWithError("not every packet merged");
  }
}
BENCHMARK(BM_ImportInbound)->Unit(benchmark::kMillisecond);

// What a league adds to the end of a game: the packet signed, merged into the board's own
// table and queued for 199 members.
void BM_SendToMembers(benchmark::State& state) {
  BenchLeague& league = League();
  std::vector<LeagueRow> rows;
  for (int r = 0; r < 12; ++r) rows.push_back({500 - r, "Caller", {" 9", " 12"}, "01-02-2027"});
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    now += std::chrono::seconds(1);
    const LeagueSendReport report = SendLeaguePacket(league.config, rows, now);
    if (report.sent_to.size() != kBoards - 1) state.SkipWithError("not sent to every member");
    state.PauseTiming();
    fs::remove_all(league.folder / "out");
    fs::create_directories(league.folder / "out");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SendToMembers)->Unit(benchmark::kMillisecond);

// The end of a game in the door with the league on, for a league of state.range(0) boards whose
// table holds a full packet of every other board: the board's 12 rows sent, the league table
// read back for the page, and both league bulletins replaced.
void BM_EndOfGameInTheDoor(benchmark::State& state) {
  const int boards = static_cast<int>(state.range(0));
  BenchLeague league(boards);
  for (size_t b = 1; b < league.packets.size(); ++b)
    std::ofstream(league.folder / "in" / ("p" + std::to_string(b) + ".tclg")) << league.packets[b];
  if (ImportLeagueInbound(league.config, std::chrono::system_clock::now()).merged != boards - 1)
    state.SkipWithError("not every packet merged");
  const twinclue::GameLeague game_league{true, league.config};
  twinclue::BoardView board;
  for (int r = 0; r < 12; ++r)
    board.records.push_back(std::to_string(500 - r) + ",CALLER " + std::to_string(r) +
                            ", 12, 14,,,1,,3,01-02-2027");
  board.extra_count = 2;
  board.date_line = "                          Scores as of 01-02-2027 10:00";
  board.plain_bulletin = (league.folder / "TWINLEAG.TXT").string();
  board.coded_bulletin = (league.folder / "TWINLEAG.CLR").string();
  board.colour_line = [](int16_t) { return std::string("@X0F"); };
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    now += std::chrono::seconds(1);
    twinclue::SendGameToLeague(game_league, board, now);
    state.PauseTiming();
    fs::remove_all(league.folder / "out");
    fs::create_directories(league.folder / "out");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EndOfGameInTheDoor)->Arg(3)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
