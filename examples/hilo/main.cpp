// The hilo program: Hi-Lo on the real machine, started by the board like any door.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hilo.h"
#include "hostkit/call.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/platform/platform.h"
#include "hostkit/startup/start_door.h"
#include "kit_record.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::puts(
        "Usage: hilo HILO.CFG [LOCAL | STDIO | SOCKET:n | PORT:n] [WORD...]\n"
        "Hi-Lo, a number-guessing door. Run it in its door folder, with LIB naming the\n"
        "folder of HOSTKIT.TXT; HILO.CFG names the drop file, the board and the sysop.");
    return 0;
  }
  hostkit::Call call;
  call.platform = hostkit::platform::MakeLinuxPlatform();
  hostkit::CallScope scope(call);
  hilo::SetDoorIdentity();
  // Start-up and play under the kit's error trap: a failure is reported and logged and the
  // call ends; the door hands the board status 0 however the call ended.
  hostkit::RunCall([&] {
    hostkit::StartDoor(std::vector<std::string>(argv + 1, argv + argc));
    hilo::PlayHiLo(call.random);
  });
  return 0;
}
