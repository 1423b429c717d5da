// The game rules as values: the shuffle of a pass from given draws, the pass control, where a
// right and a wrong answer leave the puzzle, whole runs played by the rules alone, and the
// counters with their limits and the score line drawn from them.
#include "game/game_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using twinclue::GameTally;
using twinclue::Pass;
using twinclue::PassQueue;

// Draws the given values in turn and counts them; one past the end is a fault of the rule.
struct Draws {
  std::vector<double> values;
  size_t used = 0;
  twinclue::UniformDraw draw() {
    return [this] {
      EXPECT_LT(used, values.size()) << "more draws than records";
      return used < values.size() ? values[used++] : 0.0;
    };
  }
};

TEST(GameRules, ShuffleSwapsEachPlaceWithTheDrawnOneOneDrawPerRecord) {
  struct Case {
    int16_t count;
    std::vector<double> draws;
    std::vector<int16_t> order;
  };
  for (const Case& c : {
           Case{1, {0.999}, {1}},
           Case{3, {0.0, 0.0, 0.0}, {3, 1, 2}},
           Case{3, {0.99, 0.5, 0.0}, {1, 2, 3}},
           Case{4, {0.5, 0.999, 0.25, 0.75}, {3, 1, 4, 2}},
           Case{0, {}, {}},
       }) {
    SCOPED_TRACE(c.count);
    Draws draws{c.draws};
    EXPECT_EQ(twinclue::ShuffledOrder(c.count, draws.draw()), c.order);
    EXPECT_EQ(draws.used, c.draws.size());
  }
}

TEST(GameRules, PassControlShufflesOnlyWhenNoPassIsUnderWay) {
  struct Case {
    std::string what;
    PassQueue queue;
    std::optional<PassQueue> next;
    size_t draws;
  };
  const std::vector<double> zeros(3, 0.0);
  for (const Case& c : {
           Case{"a run's start shuffles the first pass", {}, PassQueue{{3, 1, 2}, 3}, 3},
           Case{"a pass under way goes on",
                {{2, 3, 1}, 2},
                PassQueue{{2, 3, 1}, 2, Pass::kFirst},
                0},
           Case{"the first pass ended: the second shuffled",
                {{2, 3, 1}, 0},
                PassQueue{{3, 1, 2}, 3, Pass::kSecond},
                3},
           Case{"both passes ended", {{2, 3, 1}, 0, Pass::kSecond}, std::nullopt, 0},
       }) {
    SCOPED_TRACE(c.what);
    Draws draws{zeros};
    const auto next = twinclue::NextTurn(c.queue, 3, draws.draw());
    ASSERT_EQ(next.has_value(), c.next.has_value());
    if (next) {
      EXPECT_EQ(next->order, c.next->order);
      EXPECT_EQ(next->left, c.next->left);
      EXPECT_EQ(next->pass, c.next->pass);
    }
    EXPECT_EQ(draws.used, c.draws);
  }
}

TEST(GameRules, ARightAnswerLeavesThePassAWrongOneGoesToItsBack) {
  struct Case {
    bool right;
    PassQueue queue;
    std::vector<int16_t> order;
    size_t left;
  };
  for (const Case& c : {
           Case{true, {{4, 7, 2, 9}, 3}, {4, 7, 2, 9}, 2},
           Case{false, {{4, 7, 2, 9}, 3}, {2, 4, 7, 9}, 3},
           Case{false, {{4, 7, 2, 9}, 4}, {9, 4, 7, 2}, 4},
           Case{false, {{4, 7, 2, 9}, 1}, {4, 7, 2, 9}, 1},
       }) {
    SCOPED_TRACE(testing::Message() << c.right << " " << c.queue.left);
    const PassQueue after =
        c.right ? twinclue::AfterRightAnswer(c.queue) : twinclue::AfterWrongAnswer(c.queue);
    EXPECT_EQ(after.order, c.order);
    EXPECT_EQ(after.left, c.left);
  }
}

// A run played by the rules alone, answers given per turn ('R' right, 'W' wrong): the records
// the turns showed, with the pass each was in.
std::string PlayRun(int16_t count, const std::string& answers) {
  Draws draws{std::vector<double>(static_cast<size_t>(count) * 2, 0.0)};
  PassQueue queue;
  std::string shown;
  for (const char answer : answers + std::string(64, 'R')) {
    const auto next = twinclue::NextTurn(queue, count, draws.draw());
    if (!next) return shown;
    queue = *next;
    shown += (queue.pass == Pass::kFirst ? "a" : "b") + std::to_string(CurrentRecord(queue));
    queue = answer == 'R' ? twinclue::AfterRightAnswer(queue) : twinclue::AfterWrongAnswer(queue);
  }
  return shown + " (no end)";
}

TEST(GameRules, ARunPlaysEveryPuzzleRightOncePerPassThenEnds) {
  struct Case {
    int16_t count;
    std::string answers;
    std::string shown;
  };
  // Three records shuffle with zero draws to 3 1 2, played from the back: 2, 1, 3.
  for (const Case& c : {
           Case{1, "", "a1b1"},
           Case{1, "WW", "a1a1a1b1"},
           Case{3, "", "a2a1a3b2b1b3"},
           Case{3, "W", "a2a1a3a2b2b1b3"},
           Case{3, "RWRWRR", "a2a1a3a1a1b2b1b3"},
           Case{3, "RRRWW", "a2a1a3b2b1b3b2b1"},
       }) {
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(PlayRun(c.count, c.answers), c.shown);
  }
}

TEST(GameRules, AnswersScoreAndCountWithinTheirLimits) {
  struct Case {
    GameTally before;
    bool right;
    GameTally after;
  };
  for (const Case& c : {
           Case{{0, 0, 0}, true, {1, 0, 10}},
           Case{{0, 0, 0}, false, {0, 0, -10}},
           Case{{32767, 5, 32760}, true, {32767, 5, 32767}},
           Case{{3, 5, -32765}, false, {3, 5, -32768}},
       }) {
    SCOPED_TRACE(testing::Message() << c.before.score << " " << c.right);
    const GameTally after =
        c.right ? twinclue::ScoreRight(c.before) : twinclue::ScoreWrong(c.before);
    EXPECT_EQ(after.correct, c.after.correct);
    EXPECT_EQ(after.attempted, c.after.attempted);
    EXPECT_EQ(after.score, c.after.score);
  }
  EXPECT_EQ(twinclue::CountAttempt({0, 4, 0}).attempted, 5);
  EXPECT_EQ(twinclue::CountAttempt({0, 32767, 0}).attempted, 32767);
  // An answer judged in the turn's pause is recorded with the rest.
  EXPECT_EQ(twinclue::AnswersToRecord({0, 4, 0}, false), 4);
  EXPECT_EQ(twinclue::AnswersToRecord({0, 4, 0}, true), 5);
  EXPECT_EQ(twinclue::AnswersToRecord({0, 32767, 0}, true), 32767);
}

TEST(GameRules, TheScoreLineIsCentredOnItsWholeLengthHalvesToEven) {
  struct Case {
    GameTally tally;
    size_t blanks;
    std::string label;
    std::string score;
  };
  for (const Case& c : {
           // 30 characters: 39 - 15.
           Case{{0, 0, 0}, 24, "(0 out of 0) Your score is: ", "0"},
           // 31: 23.5 goes up to 24.
           Case{{0, 2, -20}, 24, "(0 out of 2) Your score is: ", "-20"},
           // 33: 22.5 goes down to 22.
           Case{{10, 10, 10}, 22, "(10 out of 10) Your score is: ", "10"},
           Case{{32767, 32767, -32768}, 18, "(32767 out of 32767) Your score is: ", "-32768"},
       }) {
    SCOPED_TRACE(c.label + c.score);
    const twinclue::ScoreLine line = twinclue::ScoreLineOf(c.tally);
    EXPECT_EQ(line.label, std::string(c.blanks, ' ') + c.label);
    EXPECT_EQ(line.score, c.score);
  }
}

}  // namespace
