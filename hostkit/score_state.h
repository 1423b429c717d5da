// The score module's own state in the call: the table as last read, the decoded record, the
// score file's texts, the list's header lines, the hold on the file during a game's merge, and the
// steps of the file layer (scores/file_layer.h) that tests stop or fail.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "hostkit/platform/door_file.h"

namespace hostkit {

// The points of the file layer's work, in the order it reaches them.
enum class FileStep {
  kOpen,        // about to open an existing file
  kRead,        // opened, about to read it
  kLock,        // about to ask for the recording lock
  kCreateTemp,  // about to create the temporary file beside the one to replace
  kWriteHalf,   // half of the new contents written to the temporary file
  kWriteRest,   // all of them written
  kSyncTemp,    // the temporary file synced to the disk
  kCloseTemp,   // the temporary file closed
  kRename,      // the temporary file renamed over the old one
  kSyncFolder,  // the folder synced, so that the rename survives a crash
};

// The file layer's part of the call.
struct FileLayerState {
  // Run at each step; a test makes it throw (a failing disk) or end the process (a crash).
  std::function<void(FileStep)> at_step;
  // The errno a step's system call is to fail with (0: it runs), for the faults of a network
  // file system, such as a stale handle after another machine's rename.
  std::function<int(FileStep)> fail_with;
  // How long a wait for the recording lock lasts at most, and once the call has to end.
  int64_t lock_patience_nanos = 10'000'000'000;
  int64_t lock_grace_nanos = 2'000'000'000;
  // How long the last lock took to get, in nanoseconds.
  int64_t last_lock_wait_nanos = 0;
  // Numbers the temporary files of this process.
  uint32_t temp_counter = 0;
};

// An open file that is closed (and its lock released) when the handle goes.
using FileHandle = platform::FileHandle;

struct ScoreState {
  // Rows 1-12 hold the table's records, row 13 is the spare row a new caller goes into; row 0
  // is not used.
  std::array<std::string, 14> ScoreTable;
  int16_t ScoreEntryCount = 0;
  int16_t OneEntryPerName = 0;

  // The caller's entry.
  int16_t CallerPlayCount = 0;
  int16_t CallerScoreSlot = 0;
  std::string CallerGameFile;
  // Field 7 of the record decoded last; it goes into the next record built.
  int16_t RecordSpareNumber = 0;

  // The record decoded last.
  std::string RowScoreText;
  std::string RowName;
  std::string RowExtra1;
  std::string RowExtra2;
  std::string RowExtra3;
  std::string RowGameFile;
  int16_t RowPlayCount = 0;
  std::string RowDate;

  // The score file's texts, kept as read.
  std::string PlainBulletinPath;
  std::string CodedBulletinPath;
  std::string PreviousLeaderRecord;
  std::string ScoreListTitle;
  std::string ScoreListHeader1;
  std::string ScoreListHeader2;
  std::string ScoreListFooter;
  int16_t ScoreFileKeptNumber = 0;
  int32_t ScoreFileShownNumber = 0;
  std::string ScoreFileNote;

  // Why the table last read may have been written by someone other than the door's user (its
  // bulletin names are then trusted only inside the door folder); empty when only the door's
  // user or root may write it.
  std::string table_untrusted_because;

  // The list's header lines, centred.
  std::string ListDateLine;
  std::string ListNumberLine;
  std::string ListLeaderLine;

  // The table's file while a game's merge holds the recording lock: its name, and the lock
  // file's open handle, whose close releases the lock.
  std::string held_path;
  FileHandle held_lock;

  FileLayerState files;
};

// The score state of the call in progress.
ScoreState& Scores();

// Row n of the table (0-13); a row beyond it is a failure at the location.
std::string& TableRow(int n, int32_t location);

}  // namespace hostkit
