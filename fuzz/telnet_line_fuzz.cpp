// Differential fuzz target for the telnet socket line: the caller's bytes go through a socket
// pair in writes of fuzzed sizes, the door takes a fuzzed number of keys after each, and what it
// reads must be exactly the data that a telnet reader written here, on its own terms, finds in the
// whole stream. Nothing is renamed or left out first: every option, COMPRESS2 and NEW-ENVIRON
// included, is just a command. The stream is also sent back through the line, which must double
// each 255 and add nothing of its own (no negotiation), and once the caller has gone the line
// must say so, even with keys still held.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/line_pieces.h"
#include "hostkit/platform/socket_line.h"

namespace {

constexpr char kIac = '\xff';
constexpr uint8_t kSb = 250, kSe = 240, kWill = 251, kDont = 254;
constexpr size_t kMostPieces = 16;

// The data of a whole telnet stream, found by looking ahead rather than byte by byte: IAC IAC is
// 255; IAC WILL/WONT/DO/DONT takes its option byte along; IAC SB runs to the first IAC that is
// not doubled, which with SE ends it and with anything else starts a command of its own; every
// other IAC pair is a two-byte command. What is cut off by the end gives nothing.
std::string ReferenceData(std::string_view stream) {
  std::string data;
  size_t at = 0;
  while (at < stream.size()) {
    const size_t iac = stream.find(kIac, at);
    if (iac == std::string_view::npos) {
      data += stream.substr(at);
      break;
    }
    data += stream.substr(at, iac - at);
    if (iac + 1 >= stream.size()) break;
    const auto command = static_cast<uint8_t>(stream[iac + 1]);
    if (command == 255) {
      data += kIac;
      at = iac + 2;
    } else if (command >= kWill && command <= kDont) {
      at = iac + 3;
    } else if (command != kSb) {
      at = iac + 2;
    } else {
      size_t end = iac + 2;
      for (;;) {
        end = stream.find(kIac, end);
        if (end == std::string_view::npos || end + 1 >= stream.size()) {
          end = stream.size();
          break;
        }
        if (stream[end + 1] != kIac) break;
        end += 2;
      }
      at = end < stream.size() && static_cast<uint8_t>(stream[end + 1]) == kSe ? end + 2 : end;
    }
  }
  // Enter: the LF or NUL right after a CR goes.
  std::string folded;
  for (size_t i = 0; i < data.size(); ++i)
    if (i == 0 || data[i - 1] != '\r' || (data[i] != '\n' && data[i] != '\0')) folded += data[i];
  return folded;
}

// Everything that has arrived on the descriptor, without waiting.
std::string Arrived(int fd) {
  std::string got;
  char buffer[8192];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

// Input: a count of pieces (up to 16), then for each piece its size (1-256) and how many keys
// the door takes after it (255: all it has), then the stream; what is left after the pieces is
// written at once before the caller hangs up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  fuzz_support::LinePieces pieces;
  if (!pieces.Read(data, size, kMostPieces)) return 0;
  const std::string_view stream = pieces.stream();

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  std::string read;
  std::string sent_back;
  {
    hostkit::platform::SocketLine line(fds[0]);
    const auto take = [&](size_t most) {
      for (size_t n = 0; n < most && line.DataWaiting(); ++n)
        read += static_cast<char>(line.ReadByte());
    };
    const auto put = [&](std::string_view part) {
      Check(write(fds[1], part.data(), part.size()) == static_cast<ssize_t>(part.size()),
            "the socket takes a piece");
    };
    pieces.Send(put, take,
                [&] { Check(!line.CarrierLost(), "a caller who is still there has carrier"); });

    line.Send(stream);
    sent_back = Arrived(fds[1]);

    shutdown(fds[1], SHUT_WR);
    take(1);
    if (line.Holding()) Check(line.CarrierLost(), "the hang-up is seen behind keys still held");
    take(SIZE_MAX);
    Check(!line.DataWaiting(), "nothing is left once the caller has gone");
    Check(line.ReadByte() == 0, "a read with nothing held gives 0");
    Check(line.CarrierLost(), "a closed connection is carrier loss");
  }
  close(fds[1]);

  const std::string expected = ReferenceData(stream);
  Check(read == expected, "the door reads exactly the telnet data, line ends folded",
        read + " <- read, expected -> " + expected);
  std::string escaped;
  for (const char c : stream) {
    escaped += c;
    if (c == kIac) escaped += kIac;
  }
  Check(sent_back == escaped, "the caller gets the text with each 255 doubled and nothing else",
        sent_back);
  return 0;
}
