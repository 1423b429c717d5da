// Fuzz target for the serial line on a pty pair (the slave stands for the serial device, taken
// over as a board's descriptor would be): the caller's bytes go in writes of fuzzed sizes, the
// door takes a fuzzed number of keys after each, and it must read every byte as sent, in order,
// however the stream was split; the stream sent back arrives byte for byte. One pty pair, taken
// over once as the serial line, serves the whole run: a terminal of its own, or the take-over's
// and the close's seven terminal settings and looks, would cost each input more than its bytes.
// Every input leaves the line as it found it (nothing held, nothing waiting, carrier kept).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/line_pieces.h"
#include "hostkit/platform/serial_line.h"

namespace {

using fuzz_support::Check;

// Each piece the door reads costs a wait for the pty's own worker, so pieces are fewer here.
constexpr size_t kMostPieces = 4;
// A pty moves bytes to the other side a moment after they are written.
constexpr int kArrivalWaitMs = 1000;

struct PtyPair {
  int master = -1;
  int slave = -1;
};

const PtyPair& Pty() {
  static const PtyPair pair = [] {
    PtyPair p;
    Check(openpty(&p.master, &p.slave, nullptr, nullptr, nullptr) == 0, "a pty pair opens");
    fcntl(p.master, F_SETFL, O_NONBLOCK);
    return p;
  }();
  return pair;
}

// Reads from the master until want bytes have come or nothing comes for a while.
std::string FromMaster(size_t want) {
  std::string got;
  char buffer[8192];
  while (got.size() < want) {
    const ssize_t n = read(Pty().master, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
      continue;
    }
    pollfd p{Pty().master, POLLIN, 0};
    if (poll(&p, 1, kArrivalWaitMs) <= 0) break;
  }
  return got;
}

// The serial line on the pty's slave, for the whole run.
hostkit::platform::SerialLine& Line() {
  static hostkit::platform::SerialLine* const line = [] {
    std::string reason;
    auto adopted = hostkit::platform::SerialLine::Adopt(Pty().slave, 0, reason);
    Check(adopted != nullptr, "a pty is taken over as a serial line", reason);
    return adopted.release();
  }();
  return *line;
}

}  // namespace

// Input: a count of pieces (up to 4), then for each its size (1-256) and how many keys the door
// takes after it (255: all it has), then the stream; the rest goes in one write at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::LinePieces pieces;
  if (!pieces.Read(data, size, kMostPieces)) return 0;
  const std::string_view stream = pieces.stream();
  const PtyPair& pty = Pty();
  hostkit::platform::SerialLine* const line = &Line();

  std::string read_bytes;
  std::string sent_back;
  {
    const auto take = [&](size_t most) {
      for (size_t n = 0; n < most && line->DataWaiting(); ++n)
        read_bytes += static_cast<char>(line->ReadByte());
    };
    const auto put = [&](std::string_view part) {
      while (!part.empty()) {
        const ssize_t n = write(pty.master, part.data(), part.size());
        if (n > 0) {
          part.remove_prefix(static_cast<size_t>(n));
          continue;
        }
        // libFuzzer's alarm may interrupt a write that waits for the terminal's lock.
        if (n < 0 && errno == EINTR) continue;
        Check(n < 0 && errno == EAGAIN, "the pty takes a piece",
              n < 0 ? std::strerror(errno) : "nothing written");
        // The pty holds no more until the door takes what has come, as on a line held back.
        take(SIZE_MAX);
        pollfd p{pty.master, POLLOUT, 0};
        poll(&p, 1, kArrivalWaitMs);
      }
    };
    pieces.Send(put, take, [] {});
    // Everything written arrives, a moment later.
    while (read_bytes.size() < stream.size()) {
      take(SIZE_MAX);
      if (read_bytes.size() >= stream.size()) break;
      pollfd p{pty.slave, POLLIN, 0};
      if (poll(&p, 1, kArrivalWaitMs) <= 0) break;
    }
    Check(!line->DataWaiting(), "nothing more than was sent arrives");
    Check(!line->CarrierLost(), "a line that has not hung up has carrier");

    line->Send(stream);
    sent_back = FromMaster(stream.size());
  }

  Check(read_bytes == stream, "the door reads every byte as sent, in order", read_bytes);
  Check(sent_back == stream, "the caller gets the text byte for byte", sent_back);
  return 0;
}
