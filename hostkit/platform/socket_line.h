// The caller on a telnet connection the board accepted and handed over as a connected socket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/platform/buffered_line.h"
#include "hostkit/platform/telnet_reader.h"

namespace hostkit::platform {

// Telnet data both ways through the door's own reader: IAC commands and subnegotiations never
// reach the door, IAC IAC is the byte 255, CR LF and CR NUL are one CR, and an outgoing 255 is
// doubled. The board owns the telnet session and has agreed its options with the client, so the
// door neither starts nor answers negotiation (a refusal from it could undo them), and decodes
// no option.
class SocketLine : public BufferedLine {
 public:
  // Takes fd over (the board keeps its own copy, if any). A TCP socket gets TCP_NODELAY so that
  // each send leaves at once.
  explicit SocketLine(int fd);
  ~SocketLine() override;
  SocketLine(const SocketLine&) = delete;
  SocketLine& operator=(const SocketLine&) = delete;

  // One send of the whole text (its 255s doubled).
  void Send(std::string_view bytes) override;
  // The peer closed or reset the connection, or the board sent SIGHUP; seen with keys still
  // held too.
  bool CarrierLost() override;
  // Dropping DTR shuts the connection down both ways; raising it does nothing.
  void SetDtr(bool raised) override;
  void PurgeReceive() override;
  // Lets the socket go as the board gave it (its TCP_NODELAY setting back) and closes it.
  void Close() override;
  int InputFd() const override { return gone_ || closed_ ? -1 : fd_; }
  // Shuts the connection down both ways: a caller who takes nothing is let go.
  void Abandon() override;

 private:
  void Pump() override;
  // A send waits for room: what the caller sends is taken in meanwhile, and end of file, a
  // reset, a hang-up or a request to stop gives the send up (false).
  bool WaitForRoom();

  int fd_;
  TelnetReader reader_;
  // The data of the last piece read, before it joins the received bytes.
  std::string decoded_;
  // One send's bytes with their 255s doubled, gathered so that they leave in one write.
  std::string outgoing_;
  bool gone_ = false;
  // The caller's side was seen shut while keys were still held: carrier is lost, and what the
  // caller sent before is still read in its order.
  bool shut_by_peer_ = false;
  bool closed_ = false;
  // The socket's TCP_NODELAY before the door set it, -1 when it is no TCP socket.
  int saved_nodelay_ = -1;
};

}  // namespace hostkit::platform
