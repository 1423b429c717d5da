// The door's command line: its words, and the keywords that set the caller's options and the
// way the caller reaches the door.
#pragma once

#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/startup/start_inputs.h"

namespace hostkit {

// Fills CommandWords and CommandWordCount from the program's arguments, upper-cased and without
// control characters (codes below 32, and 127), as a drop file's names are cleaned. The first
// argument, the configuration file's path, is one word whole (a '/' in it belongs to the path);
// the others are cut at every blank and '/'. Words after the 15th are ignored.
void SplitCommandLine(const std::vector<std::string>& args, StartInputs& inputs);

// Applies the keywords of words 1 to CommandWordCount in order, later words winning. STDIO and
// SOCKET:n choose the caller's transport; LOCAL, or a PORT:n that names no port, undoes that.
// VTKEYS reads the caller's keys as today's terminals send them.
void ApplyCommandWords(StartInputs& inputs, SharedRecord& shared, TransportChoice& transport);

}  // namespace hostkit
