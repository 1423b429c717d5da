// The guards the print path runs after each output, kept here with the end of the call they
// lead to, so that the print path needs nothing of the key poll, the time rules or the end.
#include "hostkit/input/call_guards.h"

#include "hostkit/input/end_call.h"
#include "hostkit/input/time_check.h"
#include "hostkit/platform/line_signals.h"

namespace hostkit {
namespace {

void EndCallIfCarrierLost() {
  if (CurrentCall().settings.com_port != 0 && Machine().line->CarrierLost()) EndCall();
  if (platform::TerminationRequested() && CurrentCall().guard.end_call_depth == 0) EndCall();
}

}  // namespace

void AttachCallGuards(Call& call) {
  call.guard.after_send = EndCallIfCarrierLost;
  call.guard.after_output = CheckTimeLeft;
}

}  // namespace hostkit
