// What the rest of the door asks of the score table: the caller's earlier entry at start-up, and
// each finished game's result recorded, shown and offered as a list.
#pragma once

#include <functional>

namespace hostkit {

// What a game adds to the recording of its result, each left out when empty: stored runs once
// the game is in the table and its bulletins are out, before anything is printed; after_list
// runs after the board's list, when the caller asked for the list.
struct RecordExtras {
  std::function<void()> stored;
  std::function<void()> after_list;
};

// Loads the caller's earlier score, extra values and play count from the table; start-up runs
// it once.
void LoadCallerScore();

// Records the game just ended (the call's GameResult): merges it into the shared
// table, rewrites the table's file and the bulletins, shows the score and offers the list.
void RecordGameScore(const RecordExtras& extras = {});

// Records the game of a call that is ending as RecordGameScore does, without the question and
// the list: for a game the call ends before the caller could quit it.
void RecordGameScoreAtEnd(const RecordExtras& extras = {});

// The merge of RecordGameScore: the table's file read, merged and written, and the bulletins
// written, all under one lock, so that no other node's game falls between the read and the
// write.
void StoreGameResult();

}  // namespace hostkit
