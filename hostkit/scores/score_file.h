// The score file: line 1 of settings and counts, the bulletin names, the previous leader, the
// list's title and headings, the table's rows and the footer, in a text file that every node of
// the board shares.
#pragma once

#include <string>
#include <string_view>

namespace hostkit {

// The table's file: the leader file in mode 3, else the score file.
std::string TableFilePath();

// Reads the file into the table and the score file's texts; a missing file stops the door.
void ReadScoreFile(std::string_view path);

// Writes the table and the texts kept from the read into the file, replacing it whole.
void WriteScoreFile(std::string_view path);

// The file's contents as WriteScoreFile writes them.
std::string ScoreFileText();

// Takes the contents of a score file into the table and the texts, as ReadScoreFile does after
// reading them.
void TakeScoreFileText(std::string_view text);

// Holds the recording lock of the table's file for its lifetime, so that a game's read, merge
// and write of the table come between no other node's; a write of the same file meanwhile
// uses the hold. Taking it clears away what a killed node left half written. Without file
// sharing there is nothing to lock.
class ScoreFileHold {
 public:
  explicit ScoreFileHold(std::string_view path);
  ~ScoreFileHold();
  ScoreFileHold(const ScoreFileHold&) = delete;
  ScoreFileHold& operator=(const ScoreFileHold&) = delete;

 private:
  bool holding_ = false;
};

}  // namespace hostkit
