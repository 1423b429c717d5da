// Checking a puzzle database as the game will play it, record by record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/twinclue_db/ambiguity.h"

namespace twinclue::db {

struct DatabaseCheck {
  size_t records = 0;
  // Messages that change nothing for the game, such as lower case it shows upper-cased.
  std::vector<std::string> notices;
  // Records, or a shape of the file, that the game could not play well.
  std::vector<std::string> refusals;
  // Records another record makes ambiguous in a pass, one message each, and their counts.
  std::vector<std::string> ambiguities;
  AmbiguityReport ambiguity;
};

// Checks the database bytes; name (the file's) opens every message, "name: record n: ...".
DatabaseCheck CheckDatabase(std::string_view bytes, std::string_view name);

}  // namespace twinclue::db
