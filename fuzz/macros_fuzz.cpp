// Macro expansion on hostile lines and values: the sysop's name, the board's name and the
// caller's name come first, one a line, and the rest is the line of the shown file. The result
// must be what the macro rules make of it (each token replaced in its turn over the result of
// the one before, values never searched again for their own token, then the re-casing), worked
// out here the long way, and a line without "@" must come through untouched.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/macro_model.h"
#include "hostkit/call.h"
#include "hostkit/output/macros.h"
#include "tests/support/fake_platform.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz_support::SplitAt(fuzz_support::AsText(data, size), '\n', 4);
  if (parts.size() < 4) return 0;
  testing_support::FakeCall call;
  call.clock().SetTimeOfDay(9 * 3600 + 5 * 60 + 59);
  auto& door = call.call();
  door.caller.sysop_name = parts[0];
  door.caller.board_name = parts[1];
  door.caller.user_name = parts[2];
  const std::string& line = parts[3];

  std::string expanded = line;
  hostkit::ExpandMacros(expanded);
  Check(expanded == fuzz_support::MacrosExpanded(line, door, "03-14-1995", "09:05"),
        "the macros are replaced in their order, then the line re-cased");
  if (line.find('@') == std::string::npos) Check(expanded == line, "a line without '@' stays");
  return 0;
}
