// The door measured as a board runs it, over a telnet socket and over a cooked pty, beside a
// bare C door (bench/floor_door.c: one poll, one write per screen, TCP_NODELAY, asleep until its
// deadline) that writes the very screens the door wrote, on the same transports, the two run
// turn about: wake-ups and CPU while waiting for a key, the sends for the puzzle screen and the
// score list, "S" and Enter to the end of the score list, peak memory, exec to the first byte,
// and the CPU from a hang-up to the end. bench/measure-transports builds and runs it; it prints
// each figure with its ratio to the floor's.
#include <arpa/inet.h>
#include <limits.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using SteadyClock = std::chrono::steady_clock;

constexpr int kLimitMs = 10000;
constexpr int kRuns = 20;
constexpr int kQuietMs = 150;

enum class Transport { kSocket, kPty };
enum class Program { kDoor, kFloor };

// Where the floor door and its screens are: beside this program, and a folder of this run.
std::string FloorBinary() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  return (fs::path(std::string(self, static_cast<size_t>(n))).parent_path() / "floor_door")
      .string();
}
std::string screens_folder;

double MillisBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Nanoseconds the process has spent on a CPU.
int64_t CpuNanos(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t nanos = 0;
  in >> nanos;
  return nanos;
}

// A field of /proc/pid/status, as its number.
long StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

long ContextSwitches(pid_t pid) {
  return StatusField(pid, "voluntary_ctxt_switches") +
         StatusField(pid, "nonvoluntary_ctxt_switches");
}

// Both ends of a TCP connection over loopback: the board's accepted one and the caller's.
bool TcpPair(int& door_side, int& caller_side) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0)
    return false;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  caller_side = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(caller_side, reinterpret_cast<sockaddr*>(&address), size) != 0) return false;
  door_side = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  return door_side >= 0;
}

// One call: the door or the floor, and the caller's end of its line with what has arrived.
class Call {
 public:
  using Starter = std::function<void(DoorProcess&, const DoorLaunch&, const DoorFolder&)>;

  // The board's way: the accepted socket as descriptor 3 named in DOOR32.SYS, or a cooked pty
  // as the controlling terminal with STDIO.
  Call(Transport transport, Program program, const Starter& starter = {}) {
    DoorLaunch launch;
    int door_side = -1;
    const bool socket = transport == Transport::kSocket;
    if (socket) {
      if (!TcpPair(door_side, caller_)) return;
      folder_.WriteDoor32(2, 3);
      launch.args = {"TWINCLUE.CFG"};
      launch.handed_over = {{door_side, 3}};
    } else {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      if (openpty(&caller_, &door_side, nullptr, nullptr, &size) != 0) return;
      termios cooked{};
      tcgetattr(door_side, &cooked);
      cooked.c_iflag |= ICRNL | ISTRIP;
      tcsetattr(door_side, TCSANOW, &cooked);
      folder_.WriteDoor32(2, -1);
      launch.args = {"TWINCLUE.CFG", "STDIO"};
      launch.stdin_fd = door_side;
      launch.stdout_fd = door_side;
      launch.stderr_fd = door_side;
      launch.controlling_tty = door_side;
    }
    if (program == Program::kFloor) {
      launch.program = FloorBinary();
      launch.args = {socket ? "socket" : "stdio", screens_folder};
    }
    launch.traced = static_cast<bool>(starter);
    started_ = SteadyClock::now();
    if (starter)
      starter(door_, launch, folder_);
    else
      door_.Start(launch, folder_.path());
    close(door_side);
  }

  ~Call() {
    if (caller_ >= 0) close(caller_);
  }

  DoorProcess& door() { return door_; }
  const DoorFolder& folder() const { return folder_; }
  const Screen& screen() const { return screen_; }
  const std::string& received() const { return received_; }
  SteadyClock::time_point started() const { return started_; }

  // Reads until wanted holds; the time of the read that made it hold.
  bool ReadUntil(const std::function<bool()>& wanted, SteadyClock::time_point* when = nullptr) {
    const auto until = SteadyClock::now() + std::chrono::milliseconds(kLimitMs);
    while (!wanted()) {
      if (SteadyClock::now() > until) return false;
      pollfd p{caller_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(caller_, buffer, sizeof buffer);
      if (when != nullptr) *when = SteadyClock::now();
      if (n <= 0) return false;
      received_.append(buffer, static_cast<size_t>(n));
      screen_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
    return true;
  }

  bool ReadUntilShown(const std::string& text) {
    return ReadUntil([&] { return screen_.FindRow(text) > 0; });
  }

  // Takes everything until the line has been quiet for a while, as fast as it arrives; the
  // time the last byte came, and the bytes.
  SteadyClock::time_point ReadUntilQuiet(std::string* burst_out = nullptr) {
    std::string burst;
    SteadyClock::time_point last{};
    pollfd p{caller_, POLLIN, 0};
    while (poll(&p, 1, kQuietMs) > 0) {
      char buffer[65536];
      const ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) break;
      last = SteadyClock::now();
      burst.append(buffer, static_cast<size_t>(n));
    }
    received_ += burst;
    screen_.Feed(burst);
    if (burst_out != nullptr) *burst_out = burst;
    return last;
  }

  bool Write(const std::string& keys) const {
    return write(caller_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // The caller goes: the connection or the pty's board side is closed.
  void HangUp() {
    close(caller_);
    caller_ = -1;
  }

  bool WaitForEnd() {
    const auto until = SteadyClock::now() + std::chrono::milliseconds(kLimitMs);
    while (!door_.Reap()) {
      if (SteadyClock::now() > until) return false;
      usleep(100);
    }
    return true;
  }

 private:
  DoorFolder folder_{"DOOR32.SYS"};
  DoorProcess door_;
  int caller_ = -1;
  std::string received_;
  Screen screen_{25, 80, false};
  SteadyClock::time_point started_;
};

// From the first question: Enter to the puzzle screen, then "S" (echoed) at its prompt.
bool ToScoreCommand(Call& call, std::string* puzzle = nullptr) {
  call.ReadUntilQuiet();
  const size_t before = call.received().size();
  if (!call.Write("\r")) return false;
  if (!call.ReadUntil([&] { return testing_support::AtGuess(call.screen()); })) return false;
  call.ReadUntilQuiet();
  if (puzzle != nullptr) *puzzle = call.received().substr(before);
  const size_t mark = call.received().size();
  if (!call.Write("S")) return false;
  if (!call.ReadUntil([&] { return call.received().find('S', mark) != std::string::npos; }))
    return false;
  call.ReadUntilQuiet();
  return true;
}

// The door's screens as a caller on the socket got them, for the floor to write.
bool CaptureScreens(const std::string& folder) {
  Call call(Transport::kSocket, Program::kDoor);
  if (!call.ReadUntilShown("Do you want instructions")) return false;
  call.ReadUntilQuiet();
  const std::string first = call.received();
  std::string puzzle;
  if (!ToScoreCommand(call, &puzzle)) return false;
  std::string scores;
  if (!call.Write("\r")) return false;
  call.ReadUntilQuiet(&scores);
  if (scores.size() < 100) return false;
  fs::create_directories(folder);
  std::ofstream(folder + "/first.bin", std::ios::binary) << first;
  std::ofstream(folder + "/puzzle.bin", std::ios::binary) << puzzle;
  std::ofstream(folder + "/scores.bin", std::ios::binary) << scores;
  call.HangUp();
  call.WaitForEnd();
  return true;
}

// What one program measured on one transport.
struct Figures {
  double wakeups_per_second = -1;
  double idle_cpu_percent = -1;
  int puzzle_sends = -1;
  int scores_sends = -1;
  std::vector<double> scores_ms;
  std::vector<double> first_byte_ms;
  std::vector<double> exit_cpu_ms;
  std::vector<double> peak_kb;
  std::string trouble;
};

// The door's system calls that write (to the caller: no file is written while it is counted,
// and the door's stdio line writes through a descriptor of its own), counted by a tracer.
struct SendCount {
  std::atomic<int> sends{0};
};

#if defined(__x86_64__)
// Follows the door's system calls until it ends, counting its writes to the caller.
void TraceDoor(DoorProcess& door, const DoorLaunch& launch, const DoorFolder& folder,
               SendCount& count, std::promise<void>& running) {
  door.Start(launch, folder.path());
  const pid_t pid = door.pid();
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  running.set_value();
  bool inside = false;
  unsigned long long number = 0;
  unsigned long long fd = 0;
  ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      door.Ended(status);
      return;
    }
    long deliver = 0;
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      user_regs_struct regs{};
      ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
      if (!inside) {
        number = regs.orig_rax;
        fd = regs.rdi;
      } else if ((number == SYS_write || number == SYS_writev || number == SYS_sendto ||
                  number == SYS_sendmsg) &&
                 static_cast<int>(fd) != STDERR_FILENO && static_cast<long long>(regs.rax) > 0) {
        ++count.sends;
      }
      inside = !inside;
    } else if (WIFSTOPPED(status)) {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver));
  }
}

// The writes for the puzzle screen and for the score list, counted on a traced run.
void MeasureSends(Transport transport, Program program, Figures& figures) {
  SendCount count;
  std::promise<void> running;
  std::thread tracer;
  auto starter = [&](DoorProcess& door, const DoorLaunch& launch, const DoorFolder& folder) {
    tracer = std::thread([&door, launch, &folder, &count, &running] {
      TraceDoor(door, launch, folder, count, running);
    });
    running.get_future().wait();
  };
  {
    Call call(transport, program, starter);
    if (call.ReadUntilShown("Do you want instructions")) {
      call.ReadUntilQuiet();
      const int before_puzzle = count.sends;
      call.Write("\r");
      if (call.ReadUntil([&] { return testing_support::AtGuess(call.screen()); })) {
        call.ReadUntilQuiet();
        figures.puzzle_sends = count.sends - before_puzzle;
        call.Write("S");
        call.ReadUntilQuiet();
        const int before_scores = count.sends;
        call.Write("\r");
        call.ReadUntilQuiet();
        figures.scores_sends = count.sends - before_scores;
      }
    }
    if (call.door().Running()) kill(call.door().pid(), SIGKILL);
    tracer.join();
  }
}
#else
void MeasureSends(Transport, Program, Figures&) {}
#endif

// One whole call: exec to the first byte, the puzzle, "S" and Enter to the end of the score
// list, peak memory, and the CPU from the hang-up to the end.
bool MeasureRun(Transport transport, Program program, Figures& figures) {
  Call call(transport, program);
  SteadyClock::time_point first;
  if (!call.ReadUntil([&] { return !call.received().empty(); }, &first)) return false;
  figures.first_byte_ms.push_back(MillisBetween(call.started(), first));
  if (!call.ReadUntilShown("Do you want instructions")) return false;
  if (!ToScoreCommand(call)) return false;
  const auto enter = SteadyClock::now();
  if (!call.Write("\r")) return false;
  const auto last = call.ReadUntilQuiet();
  if (last == SteadyClock::time_point{}) return false;
  figures.scores_ms.push_back(MillisBetween(enter, last));
  const pid_t pid = call.door().pid();
  figures.peak_kb.push_back(static_cast<double>(StatusField(pid, "VmHWM")));
  usleep(20'000);
  const int64_t cpu_before = CpuNanos(pid);
  call.HangUp();
  if (!call.WaitForEnd()) return false;
  figures.exit_cpu_ms.push_back(
      std::max(0.0, call.door().cpu_seconds() * 1000 - static_cast<double>(cpu_before) / 1e6));
  return true;
}

std::string Number(double value, int decimals) {
  if (value < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ratio(double door, double floor) {
  if (door < 0 || floor < 0) return "-";
  if (floor <= 0) return door <= 0 ? "1.00" : "(floor 0)";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", door / floor);
  return text;
}

}  // namespace

int main() {
  if (testing_support::DoorBinary().empty() || !fs::exists(FloorBinary())) {
    std::fprintf(stderr, "the twinclue program or floor_door is not built beside this one\n");
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  const char* idle_setting = std::getenv("TWINCLUE_IDLE_SECONDS");
  const int idle_seconds = idle_setting != nullptr ? std::atoi(idle_setting) : 60;
  char pattern[] = "/tmp/twinclue-floor-XXXXXX";
  screens_folder = mkdtemp(pattern);
  if (!CaptureScreens(screens_folder)) {
    std::fprintf(stderr, "measurement failed: the door's screens could not be captured\n");
    return 1;
  }

  const Transport transports[] = {Transport::kSocket, Transport::kPty};
  const Program programs[] = {Program::kDoor, Program::kFloor};
  Figures figures[2][2];

  // Waiting for a key: all four calls asleep at their first question at the same time.
  {
    std::vector<std::unique_ptr<Call>> calls;
    for (Transport t : transports)
      for (Program p : programs) {
        calls.push_back(std::make_unique<Call>(t, p));
        calls.back()->ReadUntilShown("Do you want instructions");
        calls.back()->ReadUntilQuiet();
      }
    usleep(200'000);
    std::vector<int64_t> cpu;
    std::vector<long> switches;
    for (auto& call : calls) {
      cpu.push_back(CpuNanos(call->door().pid()));
      switches.push_back(ContextSwitches(call->door().pid()));
    }
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const double seconds = MillisBetween(start, SteadyClock::now()) / 1000;
    for (size_t i = 0; i < calls.size(); ++i) {
      Figures& f = figures[i / 2][i % 2];
      const pid_t pid = calls[i]->door().pid();
      f.idle_cpu_percent = static_cast<double>(CpuNanos(pid) - cpu[i]) / 1e9 / seconds * 100;
      f.wakeups_per_second = static_cast<double>(ContextSwitches(pid) - switches[i]) / seconds;
      calls[i]->HangUp();
      calls[i]->WaitForEnd();
    }
  }

  for (int t = 0; t < 2; ++t)
    for (int p = 0; p < 2; ++p) MeasureSends(transports[t], programs[p], figures[t][p]);

  // Whole calls, the door and the floor turn about.
  for (int run = 0; run < kRuns; ++run)
    for (int t = 0; t < 2; ++t)
      for (int p = 0; p < 2; ++p)
        if (!MeasureRun(transports[t], programs[p], figures[t][p]))
          figures[t][p].trouble = "a whole call did not go through";
  bool ok = true;
  for (auto& row : figures)
    for (auto& f : row)
      if (!f.trouble.empty()) {
        std::fprintf(stderr, "measurement failed: %s\n", f.trouble.c_str());
        ok = false;
      }

  struct Row {
    const char* what;
    int decimals;
    std::function<double(const Figures&)> value;
  };
  const std::vector<Row> rows = {
      {"wake-ups a second while waiting for a key", 3,
       [](const Figures& f) { return f.wakeups_per_second; }},
      {"CPU while waiting for a key (% of a core)", 4,
       [](const Figures& f) { return f.idle_cpu_percent; }},
      {"sends for the puzzle screen", 0,
       [](const Figures& f) { return static_cast<double>(f.puzzle_sends); }},
      {"sends for the score list", 0,
       [](const Figures& f) { return static_cast<double>(f.scores_sends); }},
      {"\"S\", Enter to the end of the score list (ms)", 3,
       [](const Figures& f) { return Median(f.scores_ms); }},
      {"peak memory, VmHWM (MB)", 2, [](const Figures& f) { return Median(f.peak_kb) / 1024; }},
      {"exec to the first byte (ms)", 3, [](const Figures& f) { return Median(f.first_byte_ms); }},
      {"CPU from the hang-up to the end (ms)", 3,
       [](const Figures& f) { return Median(f.exit_cpu_ms); }},
  };
  const std::string heading =
      "medians of " + std::to_string(kRuns) + " calls, idle " + std::to_string(idle_seconds) + " s";
  std::printf("%-46s %9s %9s %9s   %9s %9s %9s\n", heading.c_str(), "socket", "floor", "ratio",
              "pty", "floor", "ratio");
  for (const Row& row : rows) {
    std::printf("%-46s", row.what);
    for (int t = 0; t < 2; ++t) {
      const double door = row.value(figures[t][0]);
      const double floor = row.value(figures[t][1]);
      std::printf(" %9s %9s %9s  ", Number(door, row.decimals).c_str(),
                  Number(floor, row.decimals).c_str(), Ratio(door, floor).c_str());
    }
    std::printf("\n");
  }
  fs::remove_all(screens_folder);
  return ok ? 0 : 1;
}
