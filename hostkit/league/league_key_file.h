// This board's secret key on disk: one line of hex in a file only the door's user may read.
#pragma once

#include <optional>
#include <string>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

// Writes a new key file, readable and writable by its owner alone; an existing file is kept
// (EEXIST). 0 or an errno.
int WriteSecretKey(const std::string& path, const SecretKey& key);

// The key, or why there is none: a missing or unreadable file, a link, a file that others may
// read (the key is then no longer this board's alone), or one that holds no key.
struct SecretKeyRead {
  std::optional<SecretKey> key;
  std::string fault;
};
SecretKeyRead ReadSecretKey(const std::string& path);

}  // namespace hostkit::league
