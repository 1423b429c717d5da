// Fuzz target for the standard input and output line on pipes: the caller's bytes go in writes of
// fuzzed sizes, the door takes a fuzzed number of keys after each, and what it reads must be the
// bytes with each CR LF, CR NUL and lone LF made one CR, worked out here from the whole stream;
// the stream sent back arrives byte for byte, and the end of input is carrier loss once the keys
// before it are taken.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/line_pieces.h"
#include "hostkit/platform/stdio_line.h"

namespace {

constexpr size_t kMostPieces = 16;

// Enter as a terminal or a pipe sends it: the LF or NUL right after a CR goes, and any other LF
// is a CR.
std::string TerminalKeys(std::string_view stream) {
  std::string keys;
  for (size_t i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if (i > 0 && stream[i - 1] == '\r' && (c == '\n' || c == '\0')) continue;
    keys += c == '\n' ? '\r' : c;
  }
  return keys;
}

std::string Arrived(int fd) {
  std::string got;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

// Input: a count of pieces (up to 16), then for each its size (1-256) and how many keys the door
// takes after it (255: all it has), then the stream; the rest goes in one write at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  fuzz_support::LinePieces pieces;
  if (!pieces.Read(data, size, kMostPieces)) return 0;
  const std::string_view stream = pieces.stream();

  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return 0;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return 0;
  }
  // The test's own end of the door's output never blocks.
  fcntl(output[0], F_SETFL, O_NONBLOCK);
  std::string read_keys;
  std::string sent_back;
  {
    hostkit::platform::StdioLine line(input[0], output[1]);
    const auto take = [&](size_t most) {
      for (size_t n = 0; n < most && line.DataWaiting(); ++n)
        read_keys += static_cast<char>(line.ReadByte());
    };
    const auto put = [&](std::string_view part) {
      Check(write(input[1], part.data(), part.size()) == static_cast<ssize_t>(part.size()),
            "the pipe takes a piece");
    };
    pieces.Send(put, take,
                [&] { Check(!line.CarrierLost(), "a caller who is still there has carrier"); });

    line.Send(stream);
    sent_back = Arrived(output[0]);

    close(input[1]);
    take(SIZE_MAX);
    Check(!line.DataWaiting(), "nothing is left once input has ended");
    Check(line.ReadByte() == 0, "a read with nothing held gives 0");
    Check(line.CarrierLost(), "the end of input is carrier loss");
  }
  close(input[0]);
  close(output[0]);
  close(output[1]);

  const std::string expected = TerminalKeys(stream);
  Check(read_keys == expected, "the door reads every byte, line ends made one CR",
        read_keys + " <- read, expected -> " + expected);
  Check(sent_back == stream, "the caller gets the text byte for byte", sent_back);
  return 0;
}
