// The viewer on a file of 16384 lines, the most its index holds: indexing the whole file, and
// redrawing one page from the middle of it for a remote ANSI caller.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "hostkit/call.h"
#include "hostkit/platform/file_reader.h"
#include "hostkit/viewer/viewer_index.h"
#include "hostkit/viewer/viewer_page.h"
#include "tests/support/fake_platform.h"

namespace {

// A help-like file in a temporary folder, removed at the end.
class LongFile {
 public:
  LongFile() {
    char dir[] = "/tmp/viewer_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    dir_ = dir;
    path_ = dir_ + "/LONG.TXT";
    std::ofstream out(path_, std::ios::binary);
    for (size_t i = 1; i <= hostkit::kViewerMaxLines; ++i) {
      out << "@0E@Line " << i << "@0F@: a puzzle is a pair of words, @CENTER@one half hidden\r\n";
    }
  }
  ~LongFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  LongFile(const LongFile&) = delete;
  LongFile& operator=(const LongFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

void BM_IndexLongFile(benchmark::State& state) {
  const LongFile file;
  testing_support::FakeCall call;
  for (auto _ : state) {
    hostkit::platform::FileReader in(open(file.path().c_str(), O_RDONLY | O_CLOEXEC));
    hostkit::IndexViewerFile(in);
    benchmark::DoNotOptimize(call.call().viewer.line_starts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hostkit::kViewerMaxLines));
}
BENCHMARK(BM_IndexLongFile)->Unit(benchmark::kMillisecond);

void BM_RedrawPage(benchmark::State& state) {
  const LongFile file;
  testing_support::FakeCall call;
  call.MakeRemote(1);
  hostkit::platform::FileReader in(open(file.path().c_str(), O_RDONLY | O_CLOEXEC));
  hostkit::IndexViewerFile(in);
  call.call().viewer.top_line = 8000;
  for (auto _ : state) {
    hostkit::ShowViewerPage(in);
    if (call.line().sent().size() > (1u << 20)) {
      call.line().ClearSent();
      call.console().ClearOutput();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
