// The hold of a text the caller must read. It sleeps on the keyboard, the caller's line and the
// hold's end together, so that a key ends it at once and no time passes spinning.
#include "hostkit/input/must_read.h"

#include "hostkit/call.h"
#include "hostkit/input/keys.h"
#include "hostkit/machine.h"
#include "hostkit/platform/key_decoder.h"
#include "hostkit/platform/line_signals.h"

namespace hostkit {
namespace {

bool CallerGone() {
  return Shared().ComPort != 0 && Machine().line->CarrierLost();
}

// Takes the waiting key, if there is one; true when one was waiting.
bool TakeKey(HoldKey taking) {
  auto& machine = Machine();
  const bool caller_key = machine.line->DataWaiting();
  if (!caller_key && !machine.console->KeyWaiting()) return false;
  if (taking == HoldKey::kPolled) {
    // The poll's slice looks once and does not sleep, whatever the key turns out to be.
    NoteActivity();
    (void)PollKey();
  } else if (caller_key) {
    (void)machine.line->ReadByte();
  } else {
    (void)machine.console->ReadKey();
  }
  return true;
}

}  // namespace

void HoldForReading(int64_t shown_at_nanos, HoldKey taking) {
  auto& machine = Machine();
  auto& clock = *machine.clock;
  FlushOutput();
  const int64_t until = shown_at_nanos + kMustReadNanos;
  while (clock.MonotonicNanos() < until) {
    if (CallerGone() || platform::TerminationRequested()) return;
    if (TakeKey(taking)) return;
    platform::WaitSet set;
    set.input_fds[0] = machine.console->KeyboardFd();
    set.input_fds[1] = machine.line->InputFd();
    set.until_nanos = until;
    // A lone escape on the keyboard becomes a key once nothing follows it for a moment.
    if (machine.console->Holding()) {
      const int64_t settle = clock.MonotonicNanos() + platform::kEscapeWaitNanos;
      if (settle < until) set.until_nanos = settle;
    }
    clock.Wait(set);
  }
}

}  // namespace hostkit
