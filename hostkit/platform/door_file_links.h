// The link rule for every file the door opens, to read, write or append: a symbolic link is
// followed only when the door's user or root made it, in any part of the path.
#pragma once

#include <string>

namespace hostkit::platform {

// A path with its trusted links followed.
struct TrustedPath {
  // The path reached, with no link left in it (the part after a missing folder or file is
  // kept as it was written).
  std::string path;
  // The first link in the way that neither the door's user nor root made; empty when none.
  std::string untrusted_link;
  // An errno when the links could not be followed (ELOOP for too many).
  int error = 0;
};

// Follows the links of a Linux path hop by hop, as the system would, but only the trusted ones.
TrustedPath FollowTrustedLinks(const std::string& path);

// Whether a link with this owner may be followed.
bool TrustedLinkOwner(unsigned owner);

// Opens a path that FollowTrustedLinks gave, refusing a link that has appeared in it since
// (ELOOP); otherwise as open(2) with the flags and mode.
int OpenWithoutLinks(const std::string& path, int flags, unsigned mode = 0);

}  // namespace hostkit::platform
