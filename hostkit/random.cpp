// Random draws from the current call's generator.
#include "hostkit/random.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <random>

#include "hostkit/call.h"

namespace hostkit {
namespace {

// Fills words from the kernel's source; false when it cannot give them all.
bool KernelRandom(std::array<uint32_t, 8>& words) {
  auto* bytes = reinterpret_cast<unsigned char*>(words.data());
  size_t got = 0;
  while (got < sizeof words) {
    const ssize_t n = getrandom(bytes + got, sizeof words - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

void SeedRandomFromSystem() {
  std::array<uint32_t, 8> words{};
  if (!KernelRandom(words)) {
    // A kernel without getrandom: the moment to the nanosecond and the process, which still
    // part two calls that start in the same second.
    timespec real{};
    timespec mono{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    words[0] ^= static_cast<uint32_t>(real.tv_sec);
    words[1] ^= static_cast<uint32_t>(real.tv_nsec);
    words[2] ^= static_cast<uint32_t>(mono.tv_nsec);
    words[3] ^= static_cast<uint32_t>(getpid());
  }
  std::seed_seq seed(words.begin(), words.end());
  CurrentCall().random.seed(seed);
}

void SeedRandom(uint32_t seed) {
  CurrentCall().random.seed(seed);
}

double RandomUniform() {
  // 27 of the generator's 32 bits over 2^27: exactly representable, never 1.
  return static_cast<double>(CurrentCall().random() >> 5) / 134217728.0;
}

}  // namespace hostkit
