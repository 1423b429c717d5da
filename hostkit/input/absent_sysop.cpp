// Telling a sysop who does not watch the local screen, and the caller already on the line.
#include "hostkit/input/absent_sysop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/error_log.h"
#include "hostkit/machine.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

bool CallerOnSocket() {
  return CurrentCall().transport.kind == TransportChoice::Kind::kSocket;
}

// The caller's line is open and the caller has not gone.
bool CallerOnTheLine() {
  const auto& call = CurrentCall();
  return call.guard.port_opened && call.shared.ComPort != 0 && !Machine().line->CarrierLost();
}

// Every line of a report to standard error starts with the program's name, as a board's log
// holds the lines of many programs.
std::string ProgramName() {
  const std::string name = util::LowerCase(Shared().GameBaseName);
  return name.empty() ? std::string("hostkit") : name;
}

// Standard error is a terminal that is not the sysop's to read: the local screen, which shows
// the stop already, or the caller's own terminal (boards that run doors on a pty often give the
// door that one pty for all three descriptors).
bool StandardErrorIsNoLog() {
  if (isatty(STDERR_FILENO) != 1) return false;
  if (!Machine().console->Headless()) return true;
  struct stat error_device {};
  if (fstat(STDERR_FILENO, &error_device) != 0) return true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(fd, &other) == 0 && S_ISCHR(other.st_mode) && other.st_rdev == error_device.st_rdev)
      return true;
  }
  return false;
}

// True when every byte was written.
bool WriteStandardError(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Standard error may be closed, or lead to a full disk: then it told nobody.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool NobodyWatchesTheScreen() {
  auto& console = *Machine().console;
  if (!console.Settled()) console.Settle(/*headless=*/true);
  return console.Headless() || CallerOnSocket();
}

bool TellStandardError(const std::vector<std::string>& text, std::string_view detail) {
  if (!NobodyWatchesTheScreen()) return false;
  if (StandardErrorIsNoLog()) return false;
  const std::string name = ProgramName() + ": ";
  std::string bytes;
  for (const auto& line : text) bytes += name + PlainText(line) + "\n";
  if (!detail.empty()) bytes += name + "  " + PlainText(detail) + "\n";
  return WriteStandardError(bytes);
}

bool AppendReport(const std::string& entry) {
  try {
    AppendToErrorLog(entry);
    return true;
  } catch (const DoorFailure& failure) {
    TellStandardError({"The error log " + Shared().ErrorLogPath + " cannot be written (error " +
                       util::NumberText(failure.error_number) + ")."},
                      {});
    return false;
  }
}

bool LogStop(const std::vector<std::string>& text, std::string_view detail) {
  if (!NobodyWatchesTheScreen()) return false;
  std::string entry = "HOSTKIT Stop on " + SystemDateText() + " at " + SystemTimeText() + ".";
  for (const auto& line : text) entry += "\r\n  " + PlainText(line);
  if (!detail.empty()) entry += "\r\n  " + PlainText(detail);
  return AppendReport(entry);
}

bool TellSystemLog(const std::vector<std::string>& text, std::string_view detail) {
  const auto& send = Machine().system_log;
  if (!send) return false;
  std::vector<std::string> lines;
  for (const auto& line : text) lines.push_back(PlainText(line));
  if (!detail.empty()) lines.push_back("  " + PlainText(detail));
  return send(ProgramName(), lines);
}

int64_t TellTheCaller(bool sysop_told) {
  if (!CallerOnTheLine()) return -1;
  const std::string_view line = sysop_told ? kNotSetUpLine : kNotSetUpUntoldLine;
  // What was gathered for the caller goes first: the line follows it, not the middle of it.
  Machine().line->Flush();
  Machine().line->Send("\r\n" + std::string(line) + "\r\n");
  return Machine().clock->MonotonicNanos();
}

bool StopPauseIsRead() {
  return !Machine().console->Headless();
}

std::string PlainText(std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) c = '?';
  }
  return plain;
}

}  // namespace hostkit
