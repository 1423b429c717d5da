// Texts per second through the print path, for a puzzle-screen line with a colour code,
// centring and bracket highlighting, printed to a remote ANSI caller.
#include <benchmark/benchmark.h>

#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"

namespace {

void BM_PrintPuzzleLine(benchmark::State& state) {
  testing_support::FakeCall call;
  call.MakeRemote(1);
  hostkit::SetColour(10, 0);
  for (auto _ : state) {
    hostkit::PrintText("@X0BEnter the missing half, (H)elp, (S)cores or (Q)uit",
                       {.centre = true, .highlight = true});
    if (call.line().sent().size() > (1u << 20)) {
      call.line().ClearSent();
      call.console().ClearOutput();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintPuzzleLine);

}  // namespace

BENCHMARK_MAIN();
