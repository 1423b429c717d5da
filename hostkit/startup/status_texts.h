// The status bar's fixed parts: the caller's name on both bars, the game's title on the wide one.
#pragma once

#include "hostkit/call.h"

namespace hostkit {

// Writes UserName into the start of StatusText40 and StatusText80 and the game's title and
// version into the middle of StatusText80; both keep their lengths of 40 and 80.
void PrepareStatusTexts(Call& call);

}  // namespace hostkit
