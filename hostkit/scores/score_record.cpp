// Decoding and building score records. The fields are split at commas with no quoting, so the
// texts that go into a record are kept free of commas here, where the record is built.
#include "hostkit/scores/score_record.h"

#include <array>
#include <charconv>
#include <limits>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/machine.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_table.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kErrOverflow = 6;

constexpr int32_t kLocDecodeRow = 61200;
constexpr int32_t kLocDecodeNumber = 61201;
constexpr int32_t kLocEncodeRow = 61202;

}  // namespace

// Always in plain decimals: the shortest form of 100000 would be "1e+05", which a record's
// reader takes as 1.
std::string ScoreText(double score) {
  if (score == 0) score = 0;  // no "-0"
  char digits[400];           // room for the largest double written out in full
  const auto result =
      std::to_chars(digits, digits + sizeof digits, score, std::chars_format::fixed);
  return std::string(digits, result.ptr);
}

std::string FieldText(std::string_view text) {
  std::string field;
  field.reserve(text.size());
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // A line end would cut the file's line and shift every row after it; other control bytes
    // would reach other callers' screens from the score list and the bulletins. Bytes 128-159
    // are controls too on terminals that take 8-bit codes (155 is CSI), whatever CP437 draws.
    if (code < 32 || code == 127) continue;
    if (code >= 0x80 && code <= 0x9F) {
      field += '?';
      continue;
    }
    field += c == ',' ? ';' : c;
  }
  return field;
}

double SortKey(std::string_view record) {
  return util::LeadingNumber(record);
}

int16_t ToInt16(double value, int32_t location) {
  const int64_t whole = util::RoundHalfEven(value);
  if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max())
    throw DoorFailure{kErrOverflow, location};
  return static_cast<int16_t>(whole);
}

std::string_view NameTheTableHolds(std::string_view name) {
  return name.substr(0, kMostNameLetters);
}

// Extra value k is taken only when the game keeps that many; otherwise the old value stays.
void DecodeScoreRecord(int16_t row) {
  auto& scores = Scores();
  const std::string& record = TableRow(row, kLocDecodeRow);
  // The fields found in one pass along the record; one the record lacks is empty.
  std::array<std::string_view, 10> fields{};
  std::string_view rest = record;
  for (auto& found : fields) {
    const size_t comma = rest.find(',');
    found = rest.substr(0, comma);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const auto field = [&](int16_t n) { return std::string(fields[static_cast<size_t>(n - 1)]); };
  const int extras = CurrentCall().identity.extra_score_count;
  scores.RowScoreText = field(1);
  scores.RowName = std::string(NameTheTableHolds(fields[1]));
  if (extras >= 1) scores.RowExtra1 = field(3);
  if (extras >= 2) scores.RowExtra2 = field(4);
  if (extras >= 3) scores.RowExtra3 = field(5);
  scores.RecordSpareNumber = ToInt16(util::LeadingNumber(field(7)), kLocDecodeNumber);
  scores.RowGameFile = field(8);
  scores.RowPlayCount = ToInt16(util::LeadingNumber(field(9)), kLocDecodeNumber);
  scores.RowDate = field(10);
}

std::string BuildCallerRecord() {
  return RecordOf(CallerResult(), CallerOfTable(), SystemDateText());
}

void EncodeCallerRecord() {
  TableRow(Scores().CallerScoreSlot, kLocEncodeRow) = BuildCallerRecord();
  WriteScoreFile(TableFilePath());
}

}  // namespace hostkit
