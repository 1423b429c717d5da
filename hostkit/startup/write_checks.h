// Before any game: whether the door's user can do every write a game ends with (replace the
// score table and the bulletins it names, append to the error log). A folder set up by root for
// a board that runs its doors as its own user fails here, at once and by name, instead of at
// the end of the caller's first game.
#pragma once

#include <string>

namespace hostkit {

// The user the door runs as (the effective one), by name, or "uid N" when it has none.
std::string DoorUserName();

// Checks, changing nothing, that the writes a game makes can be done; the first that cannot is
// a permission failure naming the file and the door's user. Runs once the table has been read,
// since the table names the bulletins.
void CheckDoorCanWrite();

}  // namespace hostkit
