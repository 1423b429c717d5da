// The local terminal: raw keyboard, a scroll region that leaves row 25 to the status bar, the
// door's 80 x 25 screen fitted to the terminal's size, CP437 output shown in the terminal's own
// character set, and everything put back at the end.
#include "hostkit/platform/linux_console.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hostkit/platform/cp437.h"
#include "hostkit/platform/terminal_guard.h"

namespace hostkit::platform {
namespace {

constexpr size_t kMostHeldBytes = 64 * 1024;

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool NamesUtf8(const char* codeset) {
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// The user's locale decides whether the terminal expects UTF-8. A locale name that carries its
// character set (en_US.UTF-8, C.utf8) says so itself, installed or not, and however the program
// is linked (a static C library finds no locale files); a name without one (an alias) is looked
// up without making it the process's own, so no other code changes how it classifies bytes.
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const char* dot = std::strchr(value, '.');
    if (dot == nullptr) break;
    std::string codeset(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    return NamesUtf8(codeset.c_str());
  }
  if (locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    const bool utf8 = NamesUtf8(nl_langinfo_l(CODESET, user));
    freelocale(user);
    return utf8;
  }
  return false;
}

// The terminal's size; the door's own 80 x 25 when it cannot tell.
void TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  rows = kStatusRow;
  columns = 80;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  rows = size.ws_row;
  columns = size.ws_col;
}

// Bytes 0x80-0x9F are the C1 controls of an 8-bit terminal (0x9B is CSI, 0x9D OSC): text from
// outside must not steer it. The door's own sequences are 7-bit and stay whole.
void DisarmC1Controls(std::string& bytes) {
  for (char& c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0x9f) c = '?';
  }
}

bool SameTerminal(int a, int b) {
  struct stat sa = {};
  struct stat sb = {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

LinuxConsole::LinuxConsole(int input_fd, int output_fd, ConsoleStart start)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      headless_(start == ConsoleStart::kHeadless || isatty(output_fd) == 0) {
  if (headless_) return;
  if (start == ConsoleStart::kUntilSettled) {
    settled_ = false;
  } else {
    TakeTerminal(input_fd);
  }
  // Rows 1-24 scroll; row 25 belongs to the status bar. Written through Write so the cursor
  // model knows the region too (setting it homes the cursor on both).
  Write("\x1b[1;24r");
}

void LinuxConsole::TakeTerminal(int input_fd) {
  utf8_ = LocaleIsUtf8();

  SavedTerminal saved[2];
  int count = 0;
  if (isatty(input_fd) != 0 && tcgetattr(input_fd, &saved[count].settings) == 0) {
    // No echo, no line editing, no signals from keys (Ctrl-C arrives as a byte), no output
    // processing (the door writes its own CR LF); reads wait for one byte, and only after poll
    // has said one is there.
    termios raw = saved[count].settings;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved[count].fd = input_fd;
    if (tcsetattr(input_fd, TCSANOW, &raw) == 0) {
      ++count;
      keyboard_fd_ = input_fd;
    }
  }
  if ((keyboard_fd_ < 0 || !SameTerminal(input_fd, output_fd_)) &&
      tcgetattr(output_fd_, &saved[count].settings) == 0) {
    termios plain = saved[count].settings;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    saved[count].fd = output_fd_;
    if (tcsetattr(output_fd_, TCSADRAIN, &plain) == 0) ++count;
  }
  restore_token_ = ArmTerminalRestore(output_fd_, saved, count);
}

void LinuxConsole::Settle(bool headless) {
  if (settled_) return;
  settled_ = true;
  std::string held;
  held.swap(held_);
  if (headless) {
    headless_ = true;
    return;
  }
  TakeTerminal(input_fd_);
  WriteBytes(held);
}

LinuxConsole::~LinuxConsole() {
  Restore();
}

void LinuxConsole::Restore() {
  Settle(/*headless=*/true);
  if (restore_token_ != 0 && !fit_.TitleRestore().empty()) WriteAll(fit_.TitleRestore());
  RestoreTerminal(restore_token_);
  restore_token_ = 0;
  keyboard_fd_ = -1;
  ready_.clear();
}

void LinuxConsole::Pump() {
  if (keyboard_fd_ >= 0) {
    // A few reads at most: a held-down key cannot keep the door here.
    for (int round = 0; round < 4; ++round) {
      pollfd p{keyboard_fd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || p.revents == 0) break;
      char bytes[256];
      const ssize_t n = (p.revents & POLLNVAL) != 0 ? -1 : read(keyboard_fd_, bytes, sizeof bytes);
      if (n > 0) {
        decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), MonotonicNow());
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
      // End of file or a hung-up terminal: no more keys, and nothing left to wait on.
      keyboard_fd_ = -1;
      break;
    }
  }
  if (ready_.empty() && decoder_.Holding()) {
    std::string key = decoder_.Next(MonotonicNow());
    if (!key.empty()) ready_.push_back(std::move(key));
  }
}

bool LinuxConsole::KeyWaiting() {
  Pump();
  return !ready_.empty();
}

std::string LinuxConsole::ReadKey() {
  Pump();
  if (ready_.empty()) return {};
  std::string key = std::move(ready_.front());
  ready_.pop_front();
  return key;
}

void LinuxConsole::WriteBytes(std::string_view bytes) {
  if (headless_ || output_failed_) return;
  if (!settled_) {
    // Start-up writes little before it knows the owner; a runaway stays bounded.
    held_.append(bytes.substr(
        0, std::min(bytes.size(), kMostHeldBytes - std::min(kMostHeldBytes, held_.size()))));
    return;
  }
  // The size is asked at every write, so the screen follows the window as it is resized.
  int rows = 0;
  int columns = 0;
  TerminalSize(output_fd_, rows, columns);
  fitted_.clear();
  fit_.Translate(bytes, rows, columns, fitted_);
  if (!utf8_) {
    DisarmC1Controls(fitted_);
    WriteAll(fitted_);
    return;
  }
  translated_.clear();
  AppendCp437AsUtf8(translated_, fitted_);
  WriteAll(translated_);
}

void LinuxConsole::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(output_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{output_fd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    // The terminal is gone: the screen becomes a blind one rather than a failure of the call.
    output_failed_ = true;
    return;
  }
}

std::unique_ptr<LocalConsole> MakeLinuxConsole() {
  return std::make_unique<LinuxConsole>(STDIN_FILENO, STDOUT_FILENO, ConsoleStart::kUntilSettled);
}

}  // namespace hostkit::platform
