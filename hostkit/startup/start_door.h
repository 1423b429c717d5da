// The door's start-up: the call's built-in values, the prompt-text file, the environment, the
// command line, the configuration file, the drop file, the caller's line and the local screen
// made ready.
#pragma once

#include <string>
#include <vector>

namespace hostkit {

// Returns when the door is ready for the caller; a door that cannot run ends the call here.
// args are the command-line words after the program's name.
void StartDoor(const std::vector<std::string>& args);

}  // namespace hostkit
