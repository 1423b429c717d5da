// League packets: a signed packet reads back as sent; a packet is refused for the reason that
// holds (tampered, signed by another key, from a non-member, for another league, too large,
// malformed in any field), and the names it carries are cleaned and cut.
#include <gtest/gtest.h>

#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"
#include "tests/hostkit/league/league_fixture.h"

namespace {

using namespace league_testing;

// Board 1 writes the packet and board 2 reads it with its own parsed league file, so the check
// runs against the public key in the member line and not against a key shared in memory.
TEST(LeaguePacket, ReadsBackAsSigned) {
  League league(2);
  const std::string bytes = league.Packet(0, 7, {Row(120, "ANN"), Row(-20, "BOB", "")});
  const PacketRead read = ReadLeaguePacket(bytes, league[1].config);
  ASSERT_TRUE(read.packet.has_value()) << RefusalText(read.reason);
  EXPECT_EQ(read.packet->from, (LeagueAddress{21, 1, 1}));
  EXPECT_EQ(read.packet->sequence, 7u);
  EXPECT_EQ(read.packet->sent, At(1'800'000'000));
  ASSERT_EQ(read.packet->rows.size(), 2u);
  EXPECT_EQ(read.packet->rows[0], Row(120, "ANN"));
  // The empty date and the extras with their leading blanks must survive the round trip, as row
  // equality is expected to cover them.
  EXPECT_EQ(read.packet->rows[1], Row(-20, "BOB", ""));
}

// Each case changes a good packet of board 1 (seq 7, one row "ANN"); the reader must refuse it
// for that reason.
struct Hostile {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Gets the league as well as the good packet, so that a case can sign a new packet with a
  // member's key instead of editing the text. A plain function pointer takes named functions and
  // lambdas without captures.
  std::string (*change)(League&, std::string);
  Refusal reason;
};

// Changes the first match only. When nothing matches, the text comes back as it was; a case built
// on it then fails, because the reader accepts the unchanged packet.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A packet that claims to be board 1's but is signed with board 2's key.
std::string SignedByOther(League& league, std::string) {
  LeaguePacket packet{"Test League", {21, 1, 1}, 7, At(1), {Row(1, "X")}};
  return SignedPacket(packet, league[1].keys.secret_key);
}

// The signature is genuine for the stranger's own key, and 21:9/9 is in no member line, so the
// refusal has to come from the sender's address and not from a signature that fails to match.
std::string FromStranger(League&, std::string) {
  const KeyPair stranger = MakeKeyPair();
  LeaguePacket packet{"Test League", {21, 9, 9}, 7, At(1), {Row(1, "X")}};
  return SignedPacket(packet, stranger.secret_key);
}

// Signed with board 1's real key, so the league name is the one thing wrong. The packet is built
// by hand because League::Packet takes the name from the board's config.
std::string OtherLeague(League& league, std::string) {
  LeaguePacket packet{"Last Season", {21, 1, 1}, 7, At(1), {Row(1, "X")}};
  return SignedPacket(packet, league[0].keys.secret_key);
}

// Signed as a whole by board 1, so the number of rows is the cause of the refusal and not a broken
// signature.
std::string ThirteenRows(League& league, std::string) {
  return league.Packet(0, 7, std::vector<LeagueRow>(13, Row(1, "X")));
}

// The expected reasons also fix the order of the reader's checks. Edits made after signing break
// the signature too, yet a score of 1000000000 is expected as malformed while 990, which is well
// formed, is expected as a bad signature: form comes before signature. TooLarge adds 9000
// characters behind the signature line, where other added text is malformed, so size comes before
// form.
const Hostile kHostile[] = {
    {"ScoreChanged", [](League&, std::string p) { return Replace(p, "\t120\t", "\t990\t"); },
     Refusal::kBadSignature},
    {"SignatureChanged",
     [](League&, std::string p) {
       // The packet ends in a line feed, so the byte before it is the signature's last hex digit.
       // A '0' turns into '1' and any other digit into '0': the digit always changes but stays
       // valid hex, which keeps the case from ending as malformed.
       p[p.size() - 2] = p[p.size() - 2] == '0' ? '1' : '0';
       return p;
     },
     Refusal::kBadSignature},
    {"SignedByOtherMember", SignedByOther, Refusal::kBadSignature},
    {"FromNonMember", FromStranger, Refusal::kNotMember},
    {"ForAnotherLeague", OtherLeague, Refusal::kOtherLeague},
    {"TooLarge", [](League&, std::string p) { return p + std::string(9000, 'x'); },
     Refusal::kTooLarge},
    {"NoSignature", [](League&, std::string p) { return p.substr(0, p.find("signature")); },
     Refusal::kMalformed},
    {"ShortSignature", [](League&, std::string p) { return p.substr(0, p.size() - 2) + "\n"; },
     Refusal::kMalformed},
    {"TextAfterSignature", [](League&, std::string p) { return p + "row\t1\tX\t\n"; },
     Refusal::kMalformed},
    {"WrongFirstLine", [](League&, std::string p) { return Replace(p, "LEAGUE 1", "LEAGUE 2"); },
     Refusal::kMalformed},
    {"BadAddress", [](League&, std::string p) { return Replace(p, "21:1/1", "21:1/70000"); },
     Refusal::kMalformed},
    {"ZoneZero", [](League&, std::string p) { return Replace(p, "21:1/1", "0:1/1"); },
     Refusal::kMalformed},
    {"NegativeSequence",
     [](League&, std::string p) { return Replace(p, "sequence\t7", "sequence\t-7"); },
     Refusal::kMalformed},
    {"ScoreOutOfRange",
     [](League&, std::string p) { return Replace(p, "\t120\t", "\t1000000000\t"); },
     Refusal::kMalformed},
    {"BadDate", [](League&, std::string p) { return Replace(p, "01-02-2027", "1-2-27"); },
     Refusal::kMalformed},
    {"TooManyExtras", [](League&, std::string p) { return Replace(p, "\t 9\n", "\t 9\t1\t2\n"); },
     Refusal::kMalformed},
    {"ThirteenRows", ThirteenRows, Refusal::kMalformed},
    {"UnknownItem", [](League&, std::string p) { return Replace(p, "\nrow\t", "\nrank\t"); },
     Refusal::kMalformed},
    {"Empty", [](League&, std::string) { return std::string(); }, Refusal::kMalformed},
};

class LeaguePacketRefusal : public ::testing::TestWithParam<Hostile> {};

TEST_P(LeaguePacketRefusal, IsRefusedForItsReason) {
  League league(2);
  const std::string good = league.Packet(0, 7, {Row(120, "ANN")});
  // The unchanged packet must be accepted first; otherwise a refusal below could come from the
  // fixture and not from the case's change.
  ASSERT_TRUE(ReadLeaguePacket(good, league[1].config).packet.has_value());
  const PacketRead read = ReadLeaguePacket(GetParam().change(league, good), league[1].config);
  EXPECT_FALSE(read.packet.has_value());
  EXPECT_EQ(read.reason, GetParam().reason) << RefusalText(read.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaguePacketRefusal, ::testing::ValuesIn(kHostile),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LeaguePacket, NamesAreCleanedAndCut) {
  League league(1);
  // The name's literal is split after \x07 because a hex escape takes in every hex digit that
  // follows, and the E of EVE is one.
  const std::string bytes = league.Packet(0, 1,
                                          {Row(10,
                                               "\x1b[2J\x07"
                                               "EVE" +
                                                   std::string(40, 'E')),
                                           LeagueRow{5, "  \x01  ", {"\r123456789012345"}, ""}});
  const PacketRead read = ReadLeaguePacket(bytes, league[0].config);
  ASSERT_TRUE(read.packet.has_value()) << RefusalText(read.reason);
  // ESC and BEL go, but the printable rest of the escape sequence stays. The 46 characters left
  // are cut to 30: six of "[2JEVE" and 24 more. Cutting before cleaning would have left only 28.
  EXPECT_EQ(read.packet->rows[0].name, "[2JEVE" + std::string(24, 'E'));
  // Only the control character is taken out; the four blanks around it are not trimmed, and a
  // blank name does not get the packet refused.
  EXPECT_EQ(read.packet->rows[1].name, "    ");
  // The carriage return is dropped before the cut to 11 characters, so eleven of the fifteen
  // digits remain and not ten.
  EXPECT_EQ(read.packet->rows[1].extras, std::vector<std::string>{"12345678901"});

  // A packet made by hand, not by this door, is cleaned by its reader all the same.
  std::string body = league.Packet(0, 2, {Row(10, "EVE")});
  // The signature line is cut off and the control characters put in before signing, so the
  // signature covers the dirty bytes and the packet passes that check. The literal is split after
  // \x7f because the next E would count as a hex digit.
  body = Replace(body.substr(0, body.find("signature\t")), "EVE",
                 "E\rV\x7f"
                 "E\x1b");
  const std::string signed_by_hand =
      body + "signature\t" + HexText(SignBytes(body, league[0].keys.secret_key)) + "\n";
  const PacketRead by_hand = ReadLeaguePacket(signed_by_hand, league[0].config);
  ASSERT_TRUE(by_hand.packet.has_value()) << RefusalText(by_hand.reason);
  EXPECT_EQ(by_hand.packet->rows[0].name, "EVE");
}

// The board's score records as the league carries them: the score's leading number within the
// league's bounds, the name cleaned and cut, as many extras as the board shows, a date only in
// its form.
TEST(LeagueRowFromRecord, TakesWhatTheBoardShows) {
  // The extras start at the third field and the date is the tenth. With two extras, "120,ANN, 12,
  // 14,,,1,,3,01-02-2027" gives " 12" and " 14"; with none, the values in those fields are
  // ignored. Fields a short record lacks become empty strings, so "99999999999,BIG" still has two
  // extras, and its score is held at the bound. "12.5x" counts as 12, and a date such as 1-1-80
  // becomes empty while the row is kept.
  const struct {
    std::string record;
    int extras;
    LeagueRow row;
  } cases[] = {
      {"120,ANN, 12, 14,,,1,,3,01-02-2027", 2, {120, "ANN", {" 12", " 14"}, "01-02-2027"}},
      {"0,Nobody yet,0,0,,,1,,0,01-01-1980", 0, {0, "Nobody yet", {}, "01-01-1980"}},
      {"-32768,EVE\x1b[5m, 0, 3277,,,1,,1,1-1-80", 2, {-32768, "EVE[5m", {" 0", " 3277"}, ""}},
      {"12.5x,LONG" + std::string(40, 'G') + ",1,2,3,,1,,1,",
       3,
       {12, "LONG" + std::string(26, 'G'), {"1", "2", "3"}, ""}},
      {"99999999999,BIG", 2, {kLargestScore, "BIG", {"", ""}, ""}},
      {"-99999999999", 1, {-kLargestScore, "", {""}, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(LeagueRowFromRecord(c.record, c.extras), c.row) << c.record;
}

}  // namespace
