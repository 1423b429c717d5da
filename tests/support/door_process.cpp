// Running the built program as a board does, and watching its screens.
#include "tests/support/door_process.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// The build folder: the test programs live in its tests/ folder.
fs::path BuildFolder() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  return fs::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// In the child, before exec: every descriptor the door is given lands on its number, and no
// other of the test's stays open.
[[noreturn]] void BecomeDoor(const DoorLaunch& launch, const fs::path& folder,
                             const std::string& binary) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
  setsid();
  if (launch.controlling_tty >= 0) ioctl(launch.controlling_tty, TIOCSCTTY, 0);

  const int null_fd = open("/dev/null", O_RDWR);
  // Moved out of the way first, so that no source is overwritten by another's target.
  constexpr int kParking = 200;
  const int standard[3] = {launch.stdin_fd, launch.stdout_fd, launch.stderr_fd};
  for (int i = 0; i < 3; ++i) dup2(standard[i] >= 0 ? standard[i] : null_fd, kParking + i);
  for (size_t i = 0; i < launch.handed_over.size(); ++i)
    dup2(launch.handed_over[i].first, kParking + 3 + static_cast<int>(i));
  for (int i = 0; i < 3; ++i) dup2(kParking + i, i);
  for (size_t i = 0; i < launch.handed_over.size(); ++i)
    dup2(kParking + 3 + static_cast<int>(i), launch.handed_over[i].second);
  for (int fd = 3; fd < 1024; ++fd) {
    bool kept = false;
    for (const auto& handed : launch.handed_over) kept = kept || handed.second == fd;
    if (!kept) close(fd);
  }

  if (launch.user != static_cast<uid_t>(-1)) {
    if (setgroups(0, nullptr) != 0 || setgid(launch.group) != 0 || setuid(launch.user) != 0)
      _exit(125);
  }
  if (chdir(folder.c_str()) != 0) _exit(126);
  setenv("LIB", folder.c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TERM", "xterm", 1);
  unsetenv("PORTDEV");
  for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
  for (const auto& name : launch.unset) unsetenv(name.c_str());
  if (launch.traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.empty() ? "twinclue" : binary.c_str()));
  for (const auto& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

}  // namespace

std::string DoorBinary() {
  const fs::path binary = BuildFolder() / "twinclue";
  return fs::exists(binary) ? binary.string() : std::string();
}

DoorFolder::DoorFolder(Empty) {
  char pattern[] = "/tmp/twinclue-door-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made != nullptr ? fs::path(made) : fs::temp_directory_path();
}

DoorFolder::DoorFolder(const std::string& drop_file_name) : DoorFolder(Empty{}) {
  for (const auto& entry : fs::directory_iterator(fs::path(TWINCLUE_SOURCE_DIR) / "data"))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), path_ / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  // The database the build makes from the reviewed pairs, where the build makes one.
  const fs::path built = BuildFolder() / "TWINCLUE";
  if (fs::exists(built))
    fs::copy_file(built, path_ / "TWINCLUE", fs::copy_options::overwrite_existing);
  WriteText(path_ / "TWINCLUE.CFG", drop_file_name + "\r\nThe Test Board\r\nSam Sysop\r\n");
}

DoorFolder::~DoorFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void DoorFolder::WriteDoor32(int comm_type, int handle) const {
  WriteText(path_ / "DOOR32.SYS", std::to_string(comm_type) + "\r\n" + std::to_string(handle) +
                                      "\r\n38400\r\nTest BBS\r\n7\r\nRobin Caller\r\nROBIN\r\n"
                                      "10\r\n60\r\n1\r\n1\r\n");
}

std::string DoorFolder::AnswerFor(const Screen& screen) const {
  const std::string row = screen.Row(14);
  const auto open = row.find('(');
  if (open == std::string::npos) return {};
  const int record = std::atoi(row.c_str() + open + 1);
  if (record <= 0) return {};
  std::ifstream database(path_ / "TWINCLUE", std::ios::binary);
  std::string text(25, ' ');
  database.seekg(static_cast<std::streamoff>(record - 1) * 27);
  database.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.erase(text.find_last_not_of(' ') + 1);
  const auto blank = text.find(' ');
  return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void DoorProcess::Start(const DoorLaunch& launch, const fs::path& folder) {
  const std::string binary = launch.program.empty() ? DoorBinary() : launch.program;
  pid_ = fork();
  if (pid_ == 0) BecomeDoor(launch, folder, binary);
}

bool DoorProcess::Reap() {
  if (pid_ <= 0) return true;
  int status = 0;
  rusage usage{};
  const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
  if (done != pid_) return false;
  pid_ = -1;
  status_ = status;
  cpu_seconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return true;
}

bool Terminal::Take() {
  if (ended_) return false;
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    received_.append(bytes);
    screen_.Feed(bytes);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // End of file, or EIO from a pty whose other side has closed.
  ended_ = true;
  return false;
}

void Session::Pump(int wait_ms) {
  for (;;) {
    std::vector<pollfd> polls;
    std::vector<Terminal*> open;
    for (Terminal* terminal : terminals_) {
      if (terminal->ended()) continue;
      polls.push_back({terminal->fd(), POLLIN, 0});
      open.push_back(terminal);
    }
    if (polls.empty()) {
      if (wait_ms > 0) usleep(static_cast<useconds_t>(wait_ms) * 1000);
      return;
    }
    if (poll(polls.data(), polls.size(), wait_ms) <= 0) return;
    for (size_t i = 0; i < polls.size(); ++i)
      if (polls[i].revents != 0) open[i]->Take();
    wait_ms = 0;
  }
}

bool Session::WaitFor(const Terminal& terminal, const ScreenTest& wanted, int limit_ms) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(limit_ms);
  while (!wanted(terminal.screen())) {
    if (SteadyClock::now() > until) return false;
    Pump(50);
  }
  return true;
}

bool Session::TypeUntil(Terminal& terminal, const std::string& keys, const ScreenTest& answered) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    Pump(100);
    if (write(terminal.fd(), keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      return false;
    if (WaitFor(terminal, answered, 3000)) return true;
  }
  return false;
}

bool Session::WaitForEnd(DoorProcess& door, int limit_ms) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(limit_ms);
  while (!door.Reap()) {
    if (SteadyClock::now() > until) return false;
    Pump(20);
  }
  Pump(50);
  return true;
}

bool OpenPty(int* master, int* slave, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return openpty(master, slave, nullptr, nullptr, &size) == 0;
}

bool OpenCallerSocket(int* door_end, int* caller_end) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  *door_end = fds[0];
  *caller_end = fds[1];
  fcntl(*caller_end, F_SETFL, fcntl(*caller_end, F_GETFL) | O_NONBLOCK);
  return true;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Noise(size_t total) {
  std::string out(total, '\0');
  uint32_t state = 2463534242u;
  for (char& c : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state & 0xFF);
  }
  return out;
}

bool AtGuess(const Screen& s) {
  return s.Row(16).starts_with("Hint:") && s.CursorRow() == 19 && s.Row(19).empty() &&
         s.FindRow("Congratulations") == 0;
}

bool Shows(const Screen& s, const std::string& text) {
  return s.FindRow(text) > 0;
}

testing::AssertionResult ReachFirstPuzzle(Session& session, Terminal& caller) {
  if (!session.WaitFor(caller,
                       [](const Screen& s) { return Shows(s, "Do you want instructions"); }))
    return testing::AssertionFailure() << "no instructions question:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, "\r", AtGuess))
    return testing::AssertionFailure() << "no puzzle:\n" << caller.screen().Text();
  return testing::AssertionSuccess();
}

testing::AssertionResult PlayOnePuzzle(Session& session, Terminal& caller, const DoorFolder& folder,
                                       const std::function<void()>& mid_line) {
  if (auto reached = ReachFirstPuzzle(session, caller); !reached) return reached;
  const std::string answer = folder.AnswerFor(caller.screen());
  if (answer.size() < 2)
    return testing::AssertionFailure() << "no answer for:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, answer.substr(0, 1), [](const Screen& s) {
        return s.Row(19).find_first_not_of(' ') != std::string::npos;
      }))
    return testing::AssertionFailure() << "no echo:\n" << caller.screen().Text();
  if (mid_line) mid_line();
  if (!session.TypeUntil(caller, answer.substr(1) + "\r", [](const Screen& s) {
        return Shows(s, "Congratulations, you got it right!") && s.CursorRow() == 23;
      }))
    return testing::AssertionFailure() << "answer not taken:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, " ", AtGuess))
    return testing::AssertionFailure() << "no next puzzle:\n" << caller.screen().Text();
  if (caller.screen().FindRow("(1 out of 1) Your score is: 10") == 0)
    return testing::AssertionFailure() << "score not shown:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, "q", [](const Screen& s) {
        const std::string row = s.Row(19);
        return !row.empty() && row.back() == 'Q';
      }))
    return testing::AssertionFailure() << "no quit echo:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, "\r", [](const Screen& s) { return Shows(s, "play again"); }))
    return testing::AssertionFailure() << "no play-again question:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, "n", [](const Screen& s) {
        const std::string row = s.Row(s.CursorRow());
        return row.size() > 1 && row.back() == 'N';
      }))
    return testing::AssertionFailure() << "no answer echo:\n" << caller.screen().Text();
  if (write(caller.fd(), "\r", 1) != 1) return testing::AssertionFailure() << "Enter not typed";
  return testing::AssertionSuccess();
}

}  // namespace testing_support
