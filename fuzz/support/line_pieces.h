// The input of the line targets: a count of pieces (up to the target's most), then for each its
// size (1-256) and how many keys the door takes after it (255: all it has), then the stream;
// what is left after the pieces goes in one write at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/fuzz_support.h"

namespace fuzz_support {

class LinePieces {
 public:
  // False when the input is too short for the pieces it counts.
  bool Read(const uint8_t* data, size_t size, size_t most) {
    if (size < 1) return false;
    pieces_ = data[0] % (most + 1);
    const size_t header = 1 + 2 * pieces_;
    if (size < header) return false;
    data_ = data;
    stream_ = AsText(data + header, size - header);
    return true;
  }

  std::string_view stream() const { return stream_; }

  // Writes the stream with put, piece by piece; after each piece take gives the door up to its
  // keys (SIZE_MAX: all it has) and after_each looks at the line. The rest goes in one put.
  template <typename Put, typename Take, typename AfterEach>
  void Send(Put&& put, Take&& take, AfterEach&& after_each) const {
    size_t at = 0;
    for (size_t i = 0; i < pieces_ && at < stream_.size(); ++i) {
      const size_t length = static_cast<size_t>(data_[1 + 2 * i]) + 1;
      const uint8_t keys = data_[2 + 2 * i];
      put(stream_.substr(at, length));
      at += std::min(length, stream_.size() - at);
      take(keys == 255 ? SIZE_MAX : keys);
      after_each();
    }
    put(stream_.substr(at));
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t pieces_ = 0;
  std::string_view stream_;
};

}  // namespace fuzz_support
