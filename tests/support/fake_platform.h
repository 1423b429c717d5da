// Fakes of the machine for in-process tests: a clock that moves only when told (or when a
// wait would block), a console and a line that record every byte, scripted keys and bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/platform/platform.h"

namespace testing_support {

class FakeClock : public hostkit::platform::Clock {
 public:
  // Starts at the given time of day (seconds since midnight) on the given date.
  explicit FakeClock(int32_t seconds_of_day = 12 * 3600, std::string date = "03-14-1995");

  std::string TimeOfDayText() override;
  // Seconds since midnight now (wrapping at midnight).
  int32_t SecondsOfDay() override;
  std::string DateText() override { return date_; }
  int64_t MonotonicNanos() override { return nanos_; }
  void SleepNanos(int64_t nanos) override { Advance(nanos); }
  // Nothing arrives on its own in a fake: a wait lets the time pass to the first of its ends
  // and the next scripted arrival (a key, a byte, a carrier drop, which the fixture tells), or
  // to a clock change that a time-of-day end notices.
  void Wait(const hostkit::platform::WaitSet& set) override;

  // Moves the time on, making the clock changes it passes.
  void Advance(int64_t nanos);
  void AdvanceSeconds(double seconds) { Advance(static_cast<int64_t>(seconds * 1e9)); }
  void SetTimeOfDay(int32_t seconds_of_day);
  // The wall clock is set to seconds_of_day after the given time (a sysop's change, a time
  // server's step): the time of day jumps while the monotonic clock runs on.
  void SetTimeOfDayAfter(double after_seconds, int32_t seconds_of_day);
  // The monotonic time of the next scripted arrival after now, -1 when none.
  void SetNextArrival(std::function<int64_t()> next) { next_arrival_ = std::move(next); }
  int64_t SleptNanos() const { return slept_; }
  int waits() const { return waits_; }
  // The last wait asked for, and when it ended.
  const hostkit::platform::WaitSet& last_wait() const { return last_wait_; }
  std::vector<int64_t>& wait_ends() { return wait_ends_; }
  // The order of the writes to both sides: 'L' for each send on the line, 'C' for each write
  // to the local console.
  std::string& io_order() { return io_order_; }

 private:
  struct ClockChange {
    int64_t at_nanos;
    int32_t seconds_of_day;
  };
  int64_t nanos_ = 0;
  int64_t day_origin_nanos_ = 0;  // monotonic time at which the day began
  int64_t slept_ = 0;
  int waits_ = 0;
  std::string date_;
  std::deque<ClockChange> changes_;
  std::function<int64_t()> next_arrival_;
  hostkit::platform::WaitSet last_wait_;
  std::vector<int64_t> wait_ends_;
  std::string io_order_;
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
  // No local screen at all (standard output leads nowhere): writes go nowhere. Off unless a
  // test turns it on.
  bool Headless() const override { return headless_; }
  void set_headless(bool headless) { headless_ = headless; }
  const std::optional<bool>& settled_headless() const { return settled_headless_; }
  void Unsettle() { settled_headless_.reset(); }

  // Everything written, the gathered bytes too.
  std::string output() const { return output_ + Gathered(); }
  void ClearOutput() {
    output_.clear();
    Flush();
    output_.clear();
  }
  int writes() const { return writes_; }
  // The monotonic time of the next key still to come after now, -1 when none.
  int64_t NextKeyAfter(int64_t now) const {
    for (const Key& key : keys_)
      if (key.ready_nanos > now) return key.ready_nanos;
    return -1;
  }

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
  bool headless_ = false;
};

// A caller's line that records what is sent and replays scripted bytes and a carrier drop.
class FakeLine : public hostkit::platform::CallerLine {
 public:
  explicit FakeLine(FakeClock* clock) : clock_(clock) {}
  ~FakeLine() override {
    if (alive_) *alive_ = false;
  }
  FakeLine(const FakeLine&) = delete;
  FakeLine& operator=(const FakeLine&) = delete;
  // Set to false when the line is destroyed (a test put another line in its place).
  void WatchLifetime(std::shared_ptr<bool> alive) { alive_ = std::move(alive); }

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
  // The door gives the caller up: carrier is lost from now on, and nothing more is sent.
  void Abandon() override;
  bool abandoned() const { return abandoned_; }

  // Queues received bytes, available now or after a delay.
  void Receive(const std::string& bytes, double after_seconds = 0);
  // Carrier drops now or after a delay.
  void DropCarrier(double after_seconds = 0);
  // Carrier drops once this many bytes in all have been sent.
  void DropCarrierAfterSending(size_t bytes) { drop_after_sent_ = bytes; }
  // A small send buffer: a send takes this many bytes at once, and each further run of as many
  // only after the caller has taken the last, that long later; until then the send waits for
  // room as the door's lines do (and gives the rest up when the wait says so or, with the carrier
  // watch on, when carrier is lost). Until the door sets its own wait, a wait for room lets
  // the fake time run to the room.
  void LimitSendRoom(size_t bytes, double seconds_to_drain);
  int room_waits() const { return room_waits_; }
  void set_has_modem(bool has_modem) { has_modem_ = has_modem; }
  // A serial line that ignores its carrier detect line: a drop shows only to a look at the
  // modem lines, never as an arrival that ends a wait, so waits look again once a second.
  void set_carrier_only_on_modem_lines(bool only) { carrier_only_on_lines_ = only; }
  int64_t CarrierCheckNanos() const override { return carrier_only_on_lines_ ? 1'000'000'000 : 0; }

  // Everything sent, the gathered bytes too.
  std::string sent() const { return sent_ + Gathered(); }
  void ClearSent() {
    Flush();
    sent_.clear();
  }
  int sends() const { return sends_; }
  // The monotonic time of the next byte or carrier drop still to come after now, -1 when none.
  int64_t NextEventAfter(int64_t now) const;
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
  bool carrier_only_on_lines_ = false;
  int64_t drop_at_nanos_ = -1;
  size_t drop_after_sent_ = SIZE_MAX;
  size_t send_room_ = SIZE_MAX;
  int64_t drain_nanos_ = 0;
  int64_t room_at_nanos_ = 0;  // when the next run of bytes fits
  bool waiting_for_room_ = false;
  bool abandoned_ = false;
  int room_waits_ = 0;
  std::vector<std::string> control_events_;
  std::shared_ptr<bool> alive_;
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

// A bell that notes the fake time it rang at, for the time rules' warnings.
class TimedSpeaker : public hostkit::platform::Speaker {
 public:
  explicit TimedSpeaker(FakeClock* clock) : clock_(clock) {}
  void Bell() override { rung_at.push_back(clock_->MonotonicNanos()); }
  void Tone(int /*hertz*/, double /*ticks*/) override {}
  void Music(std::string_view /*music*/) override {}
  std::vector<int64_t> rung_at;

 private:
  FakeClock* clock_;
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
