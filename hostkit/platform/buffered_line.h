// What the three transports share: the caller's bytes wait in a buffer of the line's own, which
// its Pump fills from the descriptor without waiting, and the carrier watch's mode.
#pragma once

#include <cstdint>

#include "hostkit/platform/line.h"
#include "hostkit/platform/received_bytes.h"

namespace hostkit::platform {

class BufferedLine : public CallerLine {
 public:
  void SetCarrierWatch(int mode) override { carrier_watch_ = mode; }
  bool DataWaiting() override;
  uint8_t ReadByte() override;
  bool Holding() const override { return !received_.Empty(); }

 protected:
  explicit BufferedLine(LineEnds line_ends) : received_(line_ends) {}
  // Takes in what has arrived, without waiting; only when the buffer is empty does a read of
  // the line's bytes come to the descriptor.
  virtual void Pump() = 0;

  ReceivedBytes received_;
  int carrier_watch_ = 0;
};

}  // namespace hostkit::platform
