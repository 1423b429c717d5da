// A pass's order and queue, and the scoring of answers.
#include "game/game_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "hostkit/util/counters.h"
#include "hostkit/util/strings.h"

namespace twinclue {

using hostkit::util::AddSaturating;

std::vector<int16_t> ShuffledOrder(int16_t count, const UniformDraw& draw) {
  std::vector<int16_t> order(static_cast<size_t>(std::max<int16_t>(count, 0)));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int16_t>(i + 1);
  for (size_t i = 0; i < order.size(); ++i) {
    const auto j = static_cast<size_t>(std::floor(draw() * static_cast<double>(order.size())));
    std::swap(order[i], order[j]);
  }
  return order;
}

std::optional<PassQueue> NextTurn(PassQueue queue, int16_t count, const UniformDraw& draw) {
  const auto shuffle = [&] {
    queue.order = ShuffledOrder(count, draw);
    queue.left = queue.order.size();
  };
  if (queue.order.empty()) shuffle();
  if (queue.left == 0) {
    if (queue.pass == Pass::kSecond) return std::nullopt;
    // The second pass goes over every record again, in a new order.
    queue.pass = Pass::kSecond;
    shuffle();
  }
  return queue;
}

int16_t CurrentRecord(const PassQueue& queue) {
  return queue.order[queue.left - 1];
}

PassQueue AfterRightAnswer(PassQueue queue) {
  --queue.left;
  return queue;
}

PassQueue AfterWrongAnswer(PassQueue queue) {
  const auto first = queue.order.begin();
  const auto current = first + static_cast<std::ptrdiff_t>(queue.left) - 1;
  std::rotate(first, current, current + 1);
  return queue;
}

GameTally ScoreRight(GameTally tally) {
  tally.correct = AddSaturating(tally.correct, 1);
  tally.score = AddSaturating(tally.score, 10);
  return tally;
}

GameTally ScoreWrong(GameTally tally) {
  tally.score = AddSaturating(tally.score, -10);
  return tally;
}

GameTally CountAttempt(GameTally tally) {
  tally.attempted = AddSaturating(tally.attempted, 1);
  return tally;
}

int16_t AnswersToRecord(const GameTally& tally, bool answer_uncounted) {
  return AddSaturating(tally.attempted, answer_uncounted ? 1 : 0);
}

ScoreLine ScoreLineOf(const GameTally& tally) {
  using hostkit::util::NumberText;
  using hostkit::util::SignedNumberText;
  const std::string label = "(" + NumberText(tally.correct) + " out of" +
                            SignedNumberText(tally.attempted) + ") Your score is: ";
  const auto length = static_cast<double>(label.size() + SignedNumberText(tally.score).size());
  const int64_t blanks = hostkit::util::RoundHalfEven(39 - length / 2);
  return {std::string(static_cast<size_t>(blanks > 0 ? blanks : 0), ' ') + label,
          NumberText(tally.score)};
}

}  // namespace twinclue
