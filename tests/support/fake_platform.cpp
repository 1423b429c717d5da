// The fake machine.
#include "tests/support/fake_platform.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "hostkit/input/call_guards.h"

namespace testing_support {
namespace {
constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kNanosPerDay = 86400 * kNanosPerSecond;
}  // namespace

FakeClock::FakeClock(int32_t seconds_of_day, std::string date) : date_(std::move(date)) {
  // Monotonic time starts well away from 0 so tick arithmetic never sees the origin.
  nanos_ = 1000 * kNanosPerSecond;
  SetTimeOfDay(seconds_of_day);
}

void FakeClock::SetTimeOfDay(int32_t seconds_of_day) {
  day_origin_nanos_ = nanos_ - static_cast<int64_t>(seconds_of_day) * kNanosPerSecond;
}

void FakeClock::SetTimeOfDayAfter(double after_seconds, int32_t seconds_of_day) {
  changes_.push_back({nanos_ + static_cast<int64_t>(after_seconds * 1e9), seconds_of_day});
}

void FakeClock::Advance(int64_t nanos) {
  const int64_t target = nanos_ + nanos;
  while (!changes_.empty() && changes_.front().at_nanos <= target && nanos >= 0) {
    nanos_ = std::max(nanos_, changes_.front().at_nanos);
    SetTimeOfDay(changes_.front().seconds_of_day);
    changes_.pop_front();
  }
  nanos_ = target;
}

int32_t FakeClock::SecondsOfDay() {
  const int64_t into_day =
      ((nanos_ - day_origin_nanos_) % kNanosPerDay + kNanosPerDay) % kNanosPerDay;
  return static_cast<int32_t>(into_day / kNanosPerSecond);
}

std::string FakeClock::TimeOfDayText() {
  const int32_t s = SecondsOfDay();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void FakeClock::Wait(const hostkit::platform::WaitSet& set) {
  ++waits_;
  last_wait_ = set;
  // Tests that put a real descriptor under a fake call (a socket pair) have it looked at:
  // what is there already ends the wait at once.
  pollfd polls[3];
  nfds_t count = 0;
  for (int fd : set.input_fds)
    if (fd >= 0) polls[count++] = {fd, POLLIN, 0};
  if (set.room_fd >= 0) polls[count++] = {set.room_fd, POLLOUT, 0};
  if (count > 0 && poll(polls, count, 0) > 0) {
    wait_ends_.push_back(nanos_);
    return;
  }
  int64_t end = INT64_MAX;
  if (set.until_nanos >= 0) end = set.until_nanos;
  if (set.wall_seconds > 0) {
    // The start of the second wall_seconds after the one the time of day shows now.
    const int64_t into = nanos_ - day_origin_nanos_;
    const int64_t second = (into >= 0 ? into : into - kNanosPerSecond + 1) / kNanosPerSecond;
    end = std::min(end, day_origin_nanos_ + (second + set.wall_seconds) * kNanosPerSecond);
  }
  if (next_arrival_) {
    const int64_t arrival = next_arrival_();
    if (arrival > nanos_) end = std::min(end, arrival);
  }
  // A wait on the time of day ends when the clock is set on the way.
  if (set.wall_seconds > 0 && !changes_.empty() && changes_.front().at_nanos <= end)
    end = std::max(nanos_, changes_.front().at_nanos);
  // A door that waits for ever, or a week of fake time, waits for input the script never gives.
  if (end == INT64_MAX || slept_ + (end - nanos_) > 7 * kNanosPerDay) {
    std::fprintf(stderr, "fake clock: the door waited a week for input that never came\n");
    std::abort();
  }
  if (end > nanos_) {
    slept_ += end - nanos_;
    Advance(end - nanos_);
  } else if (!changes_.empty() && changes_.front().at_nanos <= nanos_) {
    Advance(0);
  }
  wait_ends_.push_back(nanos_);
}

std::string FakeConsole::ReadKey() {
  if (!KeyWaiting()) return {};
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

bool FakeConsole::KeyWaiting() {
  return !keys_.empty() && keys_.front().ready_nanos <= clock_->MonotonicNanos();
}

void FakeConsole::Type(std::string key, double after_seconds) {
  int64_t ready = clock_->MonotonicNanos() + static_cast<int64_t>(after_seconds * 1e9);
  if (!keys_.empty() && keys_.back().ready_nanos > ready) ready = keys_.back().ready_nanos;
  keys_.push_back({std::move(key), ready});
}

void FakeConsole::TypeText(const std::string& text, double after_seconds) {
  for (size_t i = 0; i < text.size(); ++i)
    Type(std::string(1, text[i]), i == 0 ? after_seconds : 0);
}

void FakeConsole::WriteBytes(std::string_view bytes) {
  ++writes_;
  clock_->io_order() += 'C';
  output_.append(bytes);
}

void FakeLine::Send(std::string_view bytes) {
  ++sends_;
  clock_->io_order() += 'L';
  if (abandoned_) return;
  while (!bytes.empty()) {
    if (clock_->MonotonicNanos() < room_at_nanos_) {
      if (carrier_watch_ == 1 && CarrierLost()) break;
      ++room_waits_;
      waiting_for_room_ = true;
      const bool goes_on = AwaitRoom(-1, -1);
      waiting_for_room_ = false;
      if (!goes_on) break;
      continue;
    }
    const std::string_view run = bytes.substr(0, send_room_);
    sent_.append(run);
    bytes.remove_prefix(run.size());
    if (send_room_ != SIZE_MAX) room_at_nanos_ = clock_->MonotonicNanos() + drain_nanos_;
  }
  if (sent_.size() >= drop_after_sent_ && drop_at_nanos_ < 0) drop_at_nanos_ = 0;
}

void FakeLine::Abandon() {
  abandoned_ = true;
  if (drop_at_nanos_ < 0 || drop_at_nanos_ > clock_->MonotonicNanos())
    drop_at_nanos_ = clock_->MonotonicNanos();
}

void FakeLine::LimitSendRoom(size_t bytes, double seconds_to_drain) {
  send_room_ = bytes == 0 ? 1 : bytes;
  drain_nanos_ = static_cast<int64_t>(seconds_to_drain * 1e9);
  SetRoomWait([this](int, int) {
    const int64_t now = clock_->MonotonicNanos();
    if (room_at_nanos_ > now) clock_->Advance(room_at_nanos_ - now);
    return true;
  });
}

bool FakeLine::DataWaiting() {
  return !bytes_.empty() && bytes_.front().ready_nanos <= clock_->MonotonicNanos();
}

uint8_t FakeLine::ReadByte() {
  if (!DataWaiting()) return 0;
  const uint8_t value = bytes_.front().value;
  bytes_.pop_front();
  return value;
}

bool FakeLine::CarrierLost() {
  return drop_at_nanos_ >= 0 && drop_at_nanos_ <= clock_->MonotonicNanos();
}

void FakeLine::SetDtr(bool raised) {
  control_events_.push_back(raised ? "DTR1" : "DTR0");
}
void FakeLine::SetRts(bool raised) {
  control_events_.push_back(raised ? "RTS1" : "RTS0");
}

void FakeLine::PurgeReceive() {
  ++purges_;
  // Only what has arrived is discarded; bytes scripted for later still come.
  while (DataWaiting()) bytes_.pop_front();
}

void FakeLine::Receive(const std::string& bytes, double after_seconds) {
  int64_t ready = clock_->MonotonicNanos() + static_cast<int64_t>(after_seconds * 1e9);
  if (!bytes_.empty() && bytes_.back().ready_nanos > ready) ready = bytes_.back().ready_nanos;
  for (char c : bytes) bytes_.push_back({static_cast<uint8_t>(c), ready});
}

int64_t FakeLine::NextEventAfter(int64_t now) const {
  int64_t next = -1;
  for (const Byte& byte : bytes_) {
    if (byte.ready_nanos > now) {
      next = byte.ready_nanos;
      break;
    }
  }
  if (!carrier_only_on_lines_ && drop_at_nanos_ > now && (next < 0 || drop_at_nanos_ < next))
    next = drop_at_nanos_;
  if (waiting_for_room_ && room_at_nanos_ > now && (next < 0 || room_at_nanos_ < next))
    next = room_at_nanos_;
  return next;
}

void FakeLine::DropCarrier(double after_seconds) {
  drop_at_nanos_ = clock_->MonotonicNanos() + static_cast<int64_t>(after_seconds * 1e9);
}

FakeCall::FakeCall() : call_(std::make_unique<hostkit::Call>()) {
  auto clock = std::make_unique<FakeClock>();
  clock_ = clock.get();
  auto console = std::make_unique<FakeConsole>(clock_);
  console_ = console.get();
  unplugged_line_ = std::make_unique<FakeLine>(clock_);
  line_ = unplugged_line_.get();
  auto speaker = std::make_unique<FakeSpeaker>();
  speaker_ = speaker.get();
  call_->platform.clock = std::move(clock);
  call_->platform.console = std::move(console);
  call_->platform.line = std::make_unique<hostkit::platform::CallerLine>();
  call_->platform.speaker = std::move(speaker);
  // A wait ends at the next key or byte still to come on the fake console and line.
  auto line_alive = std::make_shared<bool>(true);
  line_->WatchLifetime(line_alive);
  clock_->SetNextArrival([this, line_alive] {
    const int64_t now = clock_->MonotonicNanos();
    int64_t next = *line_alive ? line_->NextEventAfter(now) : -1;
    const int64_t key = console_->NextKeyAfter(now);
    if (key > now && (next < 0 || key < next)) next = key;
    return next;
  });
  hostkit::SetBuiltInValues(*call_);
  call_->settings.colour_option = hostkit::SysopChoice::kNotSet;
  call_->settings.music_option = hostkit::SysopChoice::kNotSet;
  call_->settings.sound_option = hostkit::SysopChoice::kNotSet;
  call_->caller.ansi_enabled = 1;
  call_->caller.local_mode = 1;
  call_->caller.node_number = 1;
  call_->dos.multitasker_present = 1;  // so that key waits let the fake clock run
  // The call starts now, with its whole allowance on the status bar.
  call_->time_rules.start_seconds = clock_->SecondsOfDay();
  call_->time.start_second = clock_->MonotonicNanos() / kNanosPerSecond;
  call_->time_rules.start_time_text = clock_->TimeOfDayText();
  call_->time_rules.minutes_left = static_cast<int16_t>(call_->time_rules.allowed.count() / 60);
  scope_ = std::make_unique<hostkit::CallScope>(*call_);
  hostkit::AttachCallGuards(*call_);
}

FakeCall::~FakeCall() = default;

void FakeCall::MakeRemote(int16_t ansi) {
  if (unplugged_line_) call_->platform.line = std::move(unplugged_line_);
  auto& door = *call_;
  door.settings.com_port = 1;
  door.caller.local_mode = 0;
  door.dos.flow_control = 3;
  door.caller.ansi_enabled = ansi;
  door.caller.baud_rate = 38400;
  line_->SetCarrierWatch(1);
  call_->guard.port_opened = true;
}

}  // namespace testing_support
