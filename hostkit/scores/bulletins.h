// The bulletins: the leader list written into up to two files that the board shows to all its
// callers, one plain and one with the colour lines of the list in front of its parts.
#pragma once

#include <string>

namespace hostkit {

// The files the bulletins go to, as the file layer uses them; empty for a bulletin that is off.
struct BulletinFiles {
  std::string plain;
  std::string coded;
};

// The bulletins' files, checked (a link only where the door's user or root put it) before
// either is written.
BulletinFiles BulletinTargets();

// Writes the plain and the coded bulletin, each when the score file names it.
void WriteBulletins();
void WriteBulletins(const BulletinFiles& files);

// The plain bulletin's contents, from the table as it stands.
std::string PlainBulletinText();

// The coded bulletin's contents: the plain lines with the raw colour lines in front of them.
std::string CodedBulletinText();

}  // namespace hostkit
