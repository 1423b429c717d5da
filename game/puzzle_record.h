// The puzzle database's record layout, which the puzzle rules and the database tool know too.
#pragma once

namespace twinclue {

// Fixed 27-byte records, the puzzle text in bytes 1-25.
inline constexpr int kRecordLength = 27;
inline constexpr int kPuzzleTextLength = 25;

}  // namespace twinclue
