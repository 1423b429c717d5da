// Who the game is, as the door library needs to know before it starts.
#pragma once

namespace twinclue {

// Writes the game's identity and its screen texts into the call's DoorIdentity.
void SetGameIdentity();

}  // namespace twinclue
