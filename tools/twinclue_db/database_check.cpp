// The checker: every record read as the game reads it and judged by the game's rules, as the
// builder judges a pairs file, with repeats, ambiguous puzzles and the shape of the file besides.
#include "tools/twinclue_db/database_check.h"

#include <map>

#include "game/puzzle_database.h"
#include "game/puzzle_rules.h"
#include "hostkit/util/strings.h"
#include "tools/twinclue_db/database_format.h"
#include "tools/twinclue_db/pairs_file.h"
#include "tools/twinclue_db/puzzle_text.h"

namespace twinclue::db {
namespace {

std::string Message(std::string_view name, size_t record, std::string_view text) {
  return std::string(name) + ": record " + std::to_string(record) + ": " + std::string(text);
}

}  // namespace

DatabaseCheck CheckDatabase(std::string_view bytes, std::string_view name) {
  DatabaseCheck check;
  const DatabaseRecords records = SplitRecords(bytes);
  check.records = records.fields.size();
  std::map<std::string, size_t, std::less<>> seen;
  // The playable puzzles, and their record numbers, for the ambiguity check.
  std::vector<std::string> playable;
  std::vector<size_t> numbers;
  for (size_t i = 0; i < records.fields.size(); ++i) {
    const size_t number = i + 1;
    // The rules apply to the text before upper-casing, so a lower-case letter is only noted.
    const std::string trimmed = hostkit::util::TrimBlanks(records.fields[i]);
    const std::string text = PuzzleTextOf(records.fields[i]);
    if (const auto fault = FindPuzzleFault(trimmed)) {
      check.refusals.push_back(Message(name, number, QuotedText(text) + " " + fault->message));
      continue;
    }
    // A pairs file takes such a line as a comment: the record could never have been built, and
    // the listing would not build it again.
    if (text.front() == kCommentMark) {
      check.refusals.push_back(Message(name, number,
                                       QuotedText(text) + " begins with \"#\", which a pairs "
                                                          "file takes as a comment"));
      continue;
    }
    if (HasLowerCase(trimmed))
      check.notices.push_back(
          Message(name, number, "note: lower-case letters, which the game shows as " + text));
    const auto [first, added] = seen.emplace(text, number);
    if (!added) {
      check.refusals.push_back(Message(
          name, number,
          QuotedText(text) + " repeats the puzzle of record " + std::to_string(first->second)));
      continue;
    }
    playable.push_back(text);
    numbers.push_back(number);
  }
  check.ambiguity = FindAmbiguities(playable);
  for (const auto& ambiguity : check.ambiguity.found)
    check.ambiguities.push_back(Message(name, numbers[ambiguity.puzzle],
                                        AmbiguityMessage(ambiguity, playable, [&](size_t other) {
                                          return "record " + std::to_string(numbers[other]);
                                        })));
  const std::string file(name);
  // A cut-off record is the mark of a database that was not written whole.
  if (records.partial_bytes != 0)
    check.refusals.push_back(file + ": ends with a partial record of " +
                             std::to_string(records.partial_bytes) + " bytes (records are " +
                             std::to_string(kRecordLength) + " bytes)");
  if (check.records == 0) check.refusals.push_back(file + ": holds no puzzles");
  if (check.records > kMostPuzzles)
    check.refusals.push_back(file + ": holds " + std::to_string(check.records) +
                             " puzzles; the game plays at most " + std::to_string(kMostPuzzles));
  return check;
}

}  // namespace twinclue::db
