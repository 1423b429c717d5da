// Fakes of the machine for in-process tests: a clock that moves only when told (or when a
// wait would block), a console and a line that record every byte, scripted keys and bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/platform/platform.h"

namespace testing_support {

class FakeClock : public hostkit::platform::Clock {
 public:
  // Starts at the given time of day (seconds since midnight) on the given date.
  explicit FakeClock(int32_t seconds_of_day = 12 * 3600, std::string date = "03-14-1995");

  std::string TimeOfDayText() override;
  std::string DateText() override { return date_; }
  int64_t MonotonicNanos() override { return nanos_; }
  void SleepNanos(int64_t nanos) override { Advance(nanos); }
  void WaitForInput(std::span<const int> fds, int timeout_ms) override;

  void Advance(int64_t nanos) { nanos_ += nanos; }
  void AdvanceSeconds(double seconds) { Advance(static_cast<int64_t>(seconds * 1e9)); }
  void SetTimeOfDay(int32_t seconds_of_day);
  // Seconds since midnight now (wrapping at midnight).
  int32_t SecondsOfDay() const;
  int64_t SleptNanos() const { return slept_; }
  int waits() const { return waits_; }

 private:
  int64_t nanos_ = 0;
  int64_t day_origin_nanos_ = 0;  // monotonic time at which the day began
  int64_t slept_ = 0;
  int waits_ = 0;
  std::string date_;
};

// A local console that records every write and plays scripted keys, each available from a
// given time on the fake clock.
class FakeConsole : public hostkit::platform::LocalConsole {
 public:
  explicit FakeConsole(FakeClock* clock) : clock_(clock) {}

  std::string ReadKey() override;
  bool KeyWaiting() override;

  // Queues a key (one byte, or NUL + scan code) available now or after a delay.
  void Type(std::string key, double after_seconds = 0);
  // Queues each byte of text as its own key.
  void TypeText(const std::string& text, double after_seconds = 0);

  // Start-up's choice of the screen's owner: the first Settle's headless flag, none before.
  void Settle(bool headless) override {
    if (!settled_headless_) settled_headless_ = headless;
  }
  bool Settled() const override { return settled_headless_.has_value(); }
  const std::optional<bool>& settled_headless() const { return settled_headless_; }
  void Unsettle() { settled_headless_.reset(); }

  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  int writes() const { return writes_; }

 protected:
  void WriteBytes(std::string_view bytes) override;

 private:
  struct Key {
    std::string key;
    int64_t ready_nanos;
  };
  FakeClock* clock_;
  std::deque<Key> keys_;
  std::string output_;
  int writes_ = 0;
  std::optional<bool> settled_headless_;
};

// A caller's line that records what is sent and replays scripted bytes and a carrier drop.
class FakeLine : public hostkit::platform::CallerLine {
 public:
  explicit FakeLine(FakeClock* clock) : clock_(clock) {}

  void SetCarrierWatch(int mode) override { carrier_watch_ = mode; }
  void Send(std::string_view bytes) override;
  bool DataWaiting() override;
  uint8_t ReadByte() override;
  bool CarrierLost() override;
  void SetDtr(bool raised) override;
  void SetRts(bool raised) override;
  void PurgeReceive() override;
  void Close() override { ++closes_; }
  bool HasModem() const override { return has_modem_; }

  // Queues received bytes, available now or after a delay.
  void Receive(const std::string& bytes, double after_seconds = 0);
  // Carrier drops now or after a delay.
  void DropCarrier(double after_seconds = 0);
  // Carrier drops once this many bytes in all have been sent.
  void DropCarrierAfterSending(size_t bytes) { drop_after_sent_ = bytes; }
  void set_has_modem(bool has_modem) { has_modem_ = has_modem; }

  const std::string& sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  int sends() const { return sends_; }
  int closes() const { return closes_; }
  int purges() const { return purges_; }
  // DTR and RTS changes in order, as "DTR0", "RTS1", ...
  const std::vector<std::string>& control_events() const { return control_events_; }
  int carrier_watch() const { return carrier_watch_; }

 private:
  struct Byte {
    uint8_t value;
    int64_t ready_nanos;
  };
  FakeClock* clock_;
  std::deque<Byte> bytes_;
  std::string sent_;
  int sends_ = 0;
  int closes_ = 0;
  int purges_ = 0;
  int carrier_watch_ = 0;
  bool has_modem_ = true;
  int64_t drop_at_nanos_ = -1;
  size_t drop_after_sent_ = SIZE_MAX;
  std::vector<std::string> control_events_;
};

class FakeSpeaker : public hostkit::platform::Speaker {
 public:
  void Bell() override { ++bells; }
  void Tone(int hertz, double ticks) override { tones.push_back({hertz, ticks}); }
  void Music(std::string_view music) override { tunes.emplace_back(music); }
  int bells = 0;
  std::vector<std::pair<int, double>> tones;
  std::vector<std::string> tunes;
};

// A whole call on fakes, installed as the current call for the fixture's lifetime. The record
// starts with the built-in values of start-up, ColourOption -1 and the given ANSI setting.
class FakeCall {
 public:
  FakeCall();
  ~FakeCall();
  FakeCall(const FakeCall&) = delete;
  FakeCall& operator=(const FakeCall&) = delete;

  hostkit::Call& call() { return *call_; }
  hostkit::SharedRecord& shared() { return call_->shared; }
  FakeClock& clock() { return *clock_; }
  FakeConsole& console() { return *console_; }
  FakeLine& line() { return *line_; }
  FakeSpeaker& speaker() { return *speaker_; }

  // Makes the call a remote one on the fake line (ComPort 1, carrier watch on). Until then the
  // line is the inactive one of a local call and the fake line hears nothing.
  void MakeRemote(int16_t ansi = 1);

 private:
  std::unique_ptr<hostkit::Call> call_;
  FakeClock* clock_;
  FakeConsole* console_;
  std::unique_ptr<FakeLine> unplugged_line_;
  FakeLine* line_;
  FakeSpeaker* speaker_;
  std::unique_ptr<hostkit::CallScope> scope_;
};

}  // namespace testing_support
