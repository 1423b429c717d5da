// The puzzle-database tool's reading, checking and building on hostile pairs files and
// databases, in memory. The first byte chooses what the rest is (a pairs file, or a database's
// bytes) and whether ambiguous puzzles are allowed; the rest is the file.
//
// A pairs file: every line that is neither empty nor a comment is either taken as a playable
// puzzle or refused by its own line number, for a fault of the game's rules or as a repeat of
// an earlier line; the ambiguity check names exactly the puzzles another makes look the same in
// a pass, which a brute-force comparison finds too; a build writes 27-byte records that split,
// check and list back as the same puzzles, and the listing builds the same database again.
// A database: every record is either playable or refused by its record number; a database
// that checks clean holds only printable text between its fill, and its listing builds the
// same puzzles. Every message is printable text.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "game/puzzle_rules.h"
#include "hostkit/util/strings.h"
#include "tools/twinclue_db/ambiguity.h"
#include "tools/twinclue_db/database_check.h"
#include "tools/twinclue_db/database_format.h"
#include "tools/twinclue_db/pairs_file.h"

namespace {

using fuzz_support::Check;
using namespace twinclue;
using namespace twinclue::db;

constexpr uint8_t kAllowAmbiguous = 1;
constexpr uint8_t kDatabaseBytes = 2;
constexpr size_t kRecord = 27;
constexpr size_t kText = 25;
// The bytes of the file read: some twenty lines or ten records, enough for every rule, every
// repeat and every kind of ambiguity.
constexpr size_t kMostBytes = 320;
// The brute-force ambiguity check compares every pair; beyond this many puzzles it is skipped.
constexpr size_t kMostForBruteForce = 160;

bool Printable(std::string_view text) {
  for (char c : text)
    if (c < ' ' || c > '~') return false;
  return true;
}

void CheckMessages(const std::vector<std::string>& messages) {
  for (const auto& message : messages)
    Check(Printable(message), "every message is printable text", message);
}

// The decimal number at the front of text, and what follows it; nothing when none is there.
std::optional<size_t> LeadingNumber(std::string_view& text) {
  size_t digits = 0;
  size_t number = 0;
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9')
    number = number * 10 + static_cast<size_t>(text[digits++] - '0');
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return number;
}

// The line number a message "name:N: ..." stands on; nothing for a message about the whole file
// ("name: ...").
std::optional<size_t> LineOf(std::string_view message, std::string_view name) {
  Check(message.starts_with(name), "a message opens with the file's name", message);
  message.remove_prefix(name.size());
  if (message.starts_with(": ")) return std::nullopt;
  Check(message.starts_with(":"), "a file's name is followed by a colon", message);
  message.remove_prefix(1);
  const auto line = LeadingNumber(message);
  Check(line.has_value() && message.starts_with(": "), "a line's message names its number",
        message);
  return line;
}

// The same for a database's "name: record N: ..."; nothing for the whole file.
std::optional<size_t> RecordOf(std::string_view message, std::string_view name) {
  Check(message.starts_with(std::string(name) + ": "), "a message opens with the file's name",
        message);
  message.remove_prefix(name.size() + 2);
  if (!message.starts_with("record ")) return std::nullopt;
  message.remove_prefix(7);
  const auto record = LeadingNumber(message);
  Check(record.has_value() && message.starts_with(": "), "a record's message names its number",
        message);
  return record;
}

// The lines of a pairs file as the reader cuts them: at LF, one CR before it dropped, and
// blanks at either end.
std::vector<std::string> PairsLines(std::string_view contents) {
  std::vector<std::string> lines;
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t first = line.find_first_not_of(' ');
    lines.emplace_back(first == line.npos
                           ? std::string_view()
                           : line.substr(first, line.find_last_not_of(' ') - first + 1));
  }
  return lines;
}

// The report of the ambiguity check, worked out by comparing every puzzle with every other:
// for each puzzle and pass, the others that show the same line and whose answer is no good
// answer here.
void CheckAmbiguities(const std::vector<std::string>& puzzles, const AmbiguityReport& report) {
  const size_t n = puzzles.size();
  Check(report.found.size() == report.first_pass + report.second_pass,
        "the ambiguity counts add up to what was found");
  for (size_t k = 0; k < report.found.size(); ++k) {
    const Ambiguity& found = report.found[k];
    Check(found.puzzle < n && !found.others.empty(), "an ambiguity names its puzzle and others");
    if (k > 0) {
      const Ambiguity& before = report.found[k - 1];
      Check(before.puzzle < found.puzzle ||
                (before.puzzle == found.puzzle && before.first_pass && !found.first_pass),
            "ambiguities come by puzzle, the first pass first, each once");
    }
    const PuzzleParts parts = SplitPuzzle(puzzles[found.puzzle]);
    Check(found.line == PuzzleLine(parts, found.first_pass), "an ambiguity shows the puzzle's line",
          found.line);
    for (size_t j = 0; j < found.others.size(); ++j)
      Check(found.others[j] < n && found.others[j] != found.puzzle &&
                (j == 0 || found.others[j - 1] < found.others[j]),
            "the others are other puzzles, in set order");
    const std::string message =
        AmbiguityMessage(found, puzzles, [](size_t other) { return std::to_string(other); });
    Check(Printable(message), "an ambiguity's message is printable text", message);
  }
  if (n > kMostForBruteForce) return;

  // Each puzzle's line, its hash and answer in each pass, worked out once; lines are compared
  // only when their hashes are equal, since a comparison of texts costs far more under the
  // fuzzer, which watches every one.
  std::vector<std::string> lines[2];
  std::vector<size_t> hashes[2];
  std::vector<std::string> answers[2];
  for (const auto& puzzle : puzzles) {
    const PuzzleParts parts = SplitPuzzle(puzzle);
    for (const int pass : {0, 1}) {
      lines[pass].push_back(PuzzleLine(parts, pass == 0));
      hashes[pass].push_back(std::hash<std::string>()(lines[pass].back()));
      answers[pass].push_back(AnswerOf(parts, pass == 0));
    }
  }
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    for (const bool first_pass : {true, false}) {
      const int pass = first_pass ? 0 : 1;
      std::vector<size_t> others;
      for (size_t j = 0; j < n; ++j)
        if (j != i && hashes[pass][j] == hashes[pass][i] && lines[pass][j] == lines[pass][i] &&
            !GuessMatches(answers[pass][j], answers[pass][i]))
          others.push_back(j);
      if (others.empty()) continue;
      Check(k < report.found.size() && report.found[k].puzzle == i &&
                report.found[k].first_pass == first_pass && report.found[k].others == others,
            "the ambiguity check finds what comparing every pair finds", puzzles[i]);
      ++k;
    }
  }
  Check(k == report.found.size(), "the ambiguity check finds nothing more than every pair gives");
}

// The same two reports, of a set and of the database built from it.
bool SameReport(const AmbiguityReport& a, const AmbiguityReport& b) {
  if (a.found.size() != b.found.size() || a.first_pass != b.first_pass) return false;
  for (size_t k = 0; k < a.found.size(); ++k)
    if (a.found[k].puzzle != b.found[k].puzzle || a.found[k].others != b.found[k].others ||
        a.found[k].first_pass != b.found[k].first_pass || a.found[k].line != b.found[k].line)
      return false;
  return true;
}

// The listing of a database: each record's puzzle as the game reads it, one a line.
std::string Listing(const DatabaseRecords& records) {
  std::string listing;
  for (const auto& field : records.fields) listing += PuzzleTextOf(field) + "\n";
  return listing;
}

// A database built from these checked puzzles, and everything read back from it.
void CheckBuiltDatabase(const std::vector<std::string>& puzzles, const AmbiguityReport& report) {
  const std::string bytes = EncodeDatabase(puzzles);
  Check(bytes.size() == puzzles.size() * kRecord, "a database is whole 27-byte records");
  const DatabaseRecords records = SplitRecords(bytes);
  Check(records.partial_bytes == 0 && records.fields.size() == puzzles.size(),
        "a database splits into its records");
  for (size_t i = 0; i < puzzles.size(); ++i) {
    Check(bytes.compare(i * kRecord + kText, 2, "\r\n") == 0, "a record ends in CR LF");
    Check(PuzzleTextOf(records.fields[i]) == puzzles[i], "a record reads back as its puzzle",
          records.fields[i]);
  }
  const DatabaseCheck check = CheckDatabase(bytes, "db");
  Check(check.records == puzzles.size() && check.refusals.empty() && check.notices.empty(),
        "a built database checks clean");
  Check(SameReport(check.ambiguity, report) && check.ambiguities.size() == report.found.size(),
        "a built database has the ambiguities of its puzzles");
  CheckMessages(check.ambiguities);

  const std::string listing = Listing(records);
  const PairsReading again = ReadPairs(listing, "listing");
  Check(again.refusals.empty() && again.notices.empty() && again.puzzles == puzzles,
        "a database's listing reads as the same puzzles", listing);
  Check(EncodeDatabase(again.puzzles) == bytes, "a database's listing builds it again");
}

// A pairs file through the reader, the ambiguity check and a build in memory.
void FuzzPairs(std::string_view contents, uint8_t selector) {
  const bool allow = selector & kAllowAmbiguous;
  const std::string name = "pairs";
  const PairsReading reading = ReadPairs(contents, name);
  CheckMessages(reading.notices);
  CheckMessages(reading.refusals);

  // Every line that holds a pair is taken or refused, by its own number, for a reason.
  const std::vector<std::string> lines = PairsLines(contents);
  Check(reading.puzzles.size() == reading.lines.size(), "every puzzle has its line");
  std::set<size_t> taken;
  std::set<std::string> puzzles;
  for (size_t i = 0; i < reading.puzzles.size(); ++i) {
    const size_t line = reading.lines[i];
    Check(line >= 1 && line <= lines.size() && (i == 0 || reading.lines[i - 1] < line),
          "puzzles keep the order of their lines");
    const std::string& puzzle = reading.puzzles[i];
    Check(puzzle == hostkit::util::UpperCase(lines[line - 1]), "a puzzle is its line, upper-cased",
          puzzle);
    Check(!FindPuzzleFault(puzzle) && Printable(puzzle) && puzzle.size() <= kText,
          "a puzzle taken is one the game can play", puzzle);
    Check(puzzles.insert(puzzle).second, "no puzzle is taken twice", puzzle);
    taken.insert(line);
  }
  std::set<size_t> refused;
  bool whole_file_refused = false;
  for (const auto& refusal : reading.refusals) {
    const auto line = LineOf(refusal, name);
    if (!line) {
      whole_file_refused = true;
      continue;
    }
    Check(*line >= 1 && *line <= lines.size() && refused.insert(*line).second,
          "a refusal names a line of the file, each once", refusal);
    const std::string& text = lines[*line - 1];
    Check(FindPuzzleFault(text) || puzzles.count(hostkit::util::UpperCase(text)) != 0,
          "a line is refused for a fault of the game's rules or as a repeat", refusal);
  }
  size_t pair_lines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i].front() == kCommentMark) {
      Check(!taken.count(i + 1) && !refused.count(i + 1), "empty lines and comments are skipped");
      continue;
    }
    ++pair_lines;
    Check(taken.count(i + 1) + refused.count(i + 1) == 1,
          "every line with a pair is either taken or refused", lines[i]);
  }
  Check(whole_file_refused == (pair_lines == 0), "only a file without pairs is refused whole");

  if (!reading.refusals.empty() || reading.puzzles.empty()) return;
  const AmbiguityReport report = FindAmbiguities(reading.puzzles);
  CheckAmbiguities(reading.puzzles, report);
  // A build goes ahead without ambiguous puzzles, or when they are allowed.
  if (report.found.empty() || allow) CheckBuiltDatabase(reading.puzzles, report);
}

// A database's bytes through the checker and the listing.
void FuzzDatabase(std::string_view bytes) {
  const std::string name = "db";
  const DatabaseCheck check = CheckDatabase(bytes, name);
  CheckMessages(check.notices);
  CheckMessages(check.refusals);
  CheckMessages(check.ambiguities);
  const DatabaseRecords records = SplitRecords(bytes);
  Check(records.fields.size() == bytes.size() / kRecord && check.records == records.fields.size() &&
            records.partial_bytes == bytes.size() % kRecord,
        "a database is split into its whole records");

  // Each record is playable, or refused by its number for a fault or as a repeat.
  std::set<size_t> refused;
  for (const auto& refusal : check.refusals)
    if (const auto record = RecordOf(refusal, name))
      Check(*record >= 1 && *record <= records.fields.size() && refused.insert(*record).second,
            "a refusal names a record of the file, each once", refusal);
  std::set<std::string> playable;
  std::vector<std::string> puzzles;
  for (size_t i = 0; i < records.fields.size(); ++i) {
    const std::string& field = records.fields[i];
    Check(bytes.substr(i * kRecord, kText) == field, "a record's text is its first 25 bytes");
    const std::string text = PuzzleTextOf(field);
    // A record a build could not have made, such as a comment line of a pairs file, is refused.
    const bool plays = !FindPuzzleFault(hostkit::util::TrimBlanks(field)) &&
                       text.front() != kCommentMark && !playable.count(text);
    Check(plays == (refused.count(i + 1) == 0), "every record is either playable or refused",
          field);
    if (!plays) continue;
    playable.insert(text);
    puzzles.push_back(text);
  }
  Check(check.ambiguities.size() == check.ambiguity.found.size(),
        "the check reports each ambiguity of the playable records");
  CheckAmbiguities(puzzles, check.ambiguity);

  const bool clean = check.refusals.empty();
  if (clean) {
    // Between its fill (blanks, NULs, control bytes) a record holds printable text alone.
    for (const auto& field : records.fields) {
      const size_t first =
          field.find_first_not_of(std::string_view("\0\x01\x02\x03\x04\x05\x06\x07"
                                                   "\x08\x09\x0a\x0b\x0c\x0d\x0e"
                                                   "\x0f\x10\x11\x12\x13\x14\x15"
                                                   "\x16\x17\x18\x19\x1a\x1b\x1c"
                                                   "\x1d\x1e\x1f ",
                                                   33));
      Check(first != std::string::npos, "a checked record holds a puzzle", field);
      size_t last = field.size();
      while (static_cast<unsigned char>(field[last - 1]) <= 32) --last;
      Check(Printable(field.substr(first, last - first)), "a checked record holds only text",
            field);
    }
    const std::string listing = Listing(records);
    const PairsReading again = ReadPairs(listing, "listing");
    Check(again.refusals.empty() && again.puzzles == puzzles,
          "a checked database's listing builds the same puzzles", listing);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  // The tool's work is line by line and pair by pair: a short file holds every case, while a
  // long one only costs time.
  const std::string_view contents = fuzz_support::AsText(data + 1, std::min(size - 1, kMostBytes));
  if (selector & kDatabaseBytes) {
    FuzzDatabase(contents);
    return 0;
  }
  FuzzPairs(contents, selector);
  return 0;
}
