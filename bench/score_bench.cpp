// One game's RecordGameScore (read, merge and write of the shared score file and its two
// bulletins, under one lock) while other nodes record their own games on the same file as fast
// as they can. Reports this node's merges per second, the merges per second of all nodes
// together, and the longest this node waited for the lock.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hostkit/score_state.h"
#include "hostkit/scores/record_game.h"
#include "tests/support/score_fixture.h"

namespace {

namespace fs = std::filesystem;

// What the nodes share across processes.
struct Board {
  std::atomic<bool> stop{false};
  std::atomic<long> merges{0};
};

// A node's call in the folder, with the game's settings.
void SetUpNode(testing_support::FakeCall& call, const std::string& prompts,
               const std::string& name) {
  testing_support::SetUpScoreGame(
      call,
      {.score_path = "TWINCLUE.SCR", .leader_path = "", .prompt_path = prompts, .user = name});
  auto& door = call.call();
  door.result.extra_values[0] = " 5";
  door.result.extra_values[1] = " 9";
  testing_support::WaitForOtherNodesInRealTime(call, "TWINCLUE.SCR.LCK");
}

// One game recorded, the list declined; the fake line's record kept small.
void RecordOneGame(testing_support::FakeCall& call, double score) {
  call.call().result.score = score;
  call.line().Receive("N\r", 1);
  hostkit::RecordGameScore();
  call.line().ClearSent();
  call.console().ClearOutput();
}

// Another node: records games until told to stop.
[[noreturn]] void OtherNode(Board* board, const std::string& prompts, int node) {
  {
    testing_support::FakeCall call;
    SetUpNode(call, prompts, "NODE " + std::to_string(node));
    for (int game = 0; !board->stop.load(); ++game) {
      RecordOneGame(call, (game * 37 + node * 11) % 97 * 10);
      board->merges.fetch_add(1);
    }
  }
  _exit(0);
}

void BM_RecordGameScore(benchmark::State& state) {
  const int writers = static_cast<int>(state.range(0));
  testing_support::FakeCall main_call;
  testing_support::PromptFixture prompts;
  const std::string folder = prompts.dir();
  // A new score file as the door ships it: no entries yet, both bulletins named.
  testing_support::ScoreFileTexts texts;
  texts.line1 = " 1, 1, 0, 2, 0, 0, 1,";
  texts.plain_bulletin = "TWINBULL.TXT";
  texts.coded_bulletin = "TWINBULL.CLR";
  testing_support::WriteBytes(folder + "/TWINCLUE.SCR", testing_support::ScoreFileBytes(texts, {}));
  const std::string here = fs::current_path();
  fs::current_path(folder);

  auto* board = static_cast<Board*>(
      mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (board) Board;
  std::fflush(nullptr);
  std::vector<pid_t> others;
  for (int node = 2; node <= writers; ++node) {
    const pid_t pid = fork();
    if (pid == 0) OtherNode(board, prompts.prompt_path(), node);
    others.push_back(pid);
  }

  SetUpNode(main_call, prompts.prompt_path(), "NODE 1");
  int64_t worst_wait = 0;
  int game = 0;
  const long merges_before = board->merges.load();
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    RecordOneGame(main_call, ++game % 50 * 10);
    worst_wait = std::max(worst_wait, hostkit::Scores().files.last_lock_wait_nanos);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const long merges = board->merges.load() - merges_before + static_cast<long>(state.iterations());

  board->stop.store(true);
  for (pid_t pid : others) waitpid(pid, nullptr, 0);
  munmap(board, sizeof(Board));
  fs::current_path(here);

  state.SetItemsProcessed(state.iterations());
  state.counters["all_merges_per_s"] = benchmark::Counter(static_cast<double>(merges) / seconds);
  state.counters["worst_lock_wait_ms"] = static_cast<double>(worst_wait) / 1e6;
}
BENCHMARK(BM_RecordGameScore)
    ->ArgName("writers")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
