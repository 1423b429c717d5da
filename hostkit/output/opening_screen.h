// The title screen the caller sees when the door starts.
#pragma once

namespace hostkit {

// Draws the title screen; waits for no key.
void ShowOpeningScreen();

}  // namespace hostkit
