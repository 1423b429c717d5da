// The transports' shared reads of the caller's bytes.
#include "hostkit/platform/buffered_line.h"

namespace hostkit::platform {

bool BufferedLine::DataWaiting() {
  if (received_.Empty()) Pump();
  return !received_.Empty();
}

uint8_t BufferedLine::ReadByte() {
  if (received_.Empty()) Pump();
  return received_.Take();
}

}  // namespace hostkit::platform
