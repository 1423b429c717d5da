// The board's signals as flags the key poll, the print path and the lines look at. A signal
// handler may only store into a volatile sig_atomic_t at file scope, so the two flags live here
// and not in the call.
#include "hostkit/platform/line_signals.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hostkit::platform {
namespace {

volatile sig_atomic_t hangup_seen = 0;
volatile sig_atomic_t termination_seen = 0;
// Written by the handlers (write is safe in a handler), read by the waits. Made once, kept for
// the life of the process.
int wake_fd = -1;

void Wake() {
  const int saved = errno;
  const uint64_t one = 1;
  if (wake_fd >= 0 && write(wake_fd, &one, sizeof one) < 0) {
    // The counter is full: the descriptor is readable already.
  }
  errno = saved;
}

void OnHangup(int /*signal_number*/) {
  hangup_seen = 1;
  termination_seen = 1;
  Wake();
}

void OnTermination(int /*signal_number*/) {
  termination_seen = 1;
  Wake();
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No SA_RESTART: a write blocked on a caller who no longer reads returns, and the door can
  // notice why.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallLineSignals() {
  hangup_seen = 0;
  termination_seen = 0;
  if (wake_fd < 0) wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ClearSignalWake();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTermination);
}

bool HangupSignalled() {
  return hangup_seen != 0;
}

bool TerminationRequested() {
  return termination_seen != 0;
}

int SignalWakeFd() {
  return wake_fd;
}

void ClearSignalWake() {
  uint64_t count = 0;
  if (wake_fd >= 0 && read(wake_fd, &count, sizeof count) < 0) {
    // Nothing was there.
  }
}

}  // namespace hostkit::platform
