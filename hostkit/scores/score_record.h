// The score record: ten comma-separated fields (score, name, three extra values, an empty
// field, a spare number, a file name, games played, date), decoded into the row fields and
// built from the caller's result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit {

// The most letters of a caller's name that the table, the list and the bulletins hold: the
// list gives name and score 40 columns together, and the longest names boards give their
// callers are about 30.
inline constexpr size_t kMostNameLetters = 30;

// A name from any source (drop file, command word, the table) as the table holds it: cut to
// kMostNameLetters.
std::string_view NameTheTableHolds(std::string_view name);

// Fills the decoded-record fields from a table row.
void DecodeScoreRecord(int16_t row);

// The caller's record, as it goes into the table today.
std::string BuildCallerRecord();

// Builds the caller's record into row CallerScoreSlot and writes the table's file.
void EncodeCallerRecord();

// The shortest decimal form of a score ("50", "-20", "12.5", "100000"), never with an exponent.
std::string ScoreText(double score);

// A text as it can stand in a record field: a comma would end the field early and shift every
// field after it, so each comma becomes a semicolon; control bytes (a line end among them,
// which would cut the file's line) are left out.
std::string FieldText(std::string_view text);

// A record's sort key: the number at its start, which is its score.
double SortKey(std::string_view record);

// A number of a record or of the score file as a 16-bit value; beyond the range it is a
// numeric overflow at the location.
int16_t ToInt16(double value, int32_t location);

}  // namespace hostkit
