// The rules of a game over its puzzles, as values: the order of a pass, the move from the first
// pass to the second, where a right and a wrong answer leave the puzzle, and what an answer
// scores. The turn loop applies them and draws its screens from the values they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace twinclue {

// Which part of each puzzle a pass hides: the right part in the first, the left in the second.
enum class Pass { kFirst, kSecond };

// A run's progress over the database: the record numbers (from 1) of the pass in playing order
// and how many of them are still to be answered right. Those are the first `left`, the current
// puzzle the last of them; the ones answered right stay behind them. An empty order is a run
// whose first pass has not been shuffled yet.
struct PassQueue {
  std::vector<int16_t> order;
  size_t left = 0;
  Pass pass = Pass::kFirst;
};

// A uniform draw in [0, 1).
using UniformDraw = std::function<double()>;

// Records 1 to count in a new random order: each place in turn swapped with one drawn at
// random, one draw per record.
std::vector<int16_t> ShuffledOrder(int16_t count, const UniformDraw& draw);

// The pass control at a turn start over a database of count records: the queue with its
// current puzzle, a pass shuffled first when none is under way (the first pass of a run, or the
// second once the first has ended); nothing when both passes are done.
std::optional<PassQueue> NextTurn(PassQueue queue, int16_t count, const UniformDraw& draw);

// The record number of the turn's puzzle.
int16_t CurrentRecord(const PassQueue& queue);

// A right answer: the puzzle leaves the pass.
PassQueue AfterRightAnswer(PassQueue queue);

// A wrong answer: the puzzle goes to the back of the pass, played last; the one next in line
// becomes current.
PassQueue AfterWrongAnswer(PassQueue queue);

// The counters of a game; each stops at its 16-bit limit instead of wrapping.
struct GameTally {
  int16_t correct = 0;
  int16_t attempted = 0;
  int16_t score = 0;
};

// A right answer scores 10 and counts as correct; a wrong one costs 10.
GameTally ScoreRight(GameTally tally);
GameTally ScoreWrong(GameTally tally);

// The turn's answer counted as attempted, after its pause.
GameTally CountAttempt(GameTally tally);

// The answers the score table is told of: those attempted, and one judged but not yet counted
// (the call ended in the turn's pause).
int16_t AnswersToRecord(const GameTally& tally, bool answer_uncounted);

// The score line of the puzzle screen, in its two prints: the counters and the label, led by
// the blanks that centre the whole line on 78 columns, then the score.
struct ScoreLine {
  std::string label;
  std::string score;
};
ScoreLine ScoreLineOf(const GameTally& tally);

}  // namespace twinclue
