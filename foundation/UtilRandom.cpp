/*
 * Serves random numbers from one generator behind one mutex. Both RandomRange forms and
 * RandomValue draw through the free Next, which holds the lock for a single step, and SeedRandom
 * replaces the state under the same lock.
 */
#include "foundation/UtilRandom.h"

#include <chrono>
#include <mutex>
#include <random>

#include "engine/state/ProcessState.h"

namespace qw::Util {

namespace {

// xoshiro256** seeded through splitmix64: small, fast, and the same on every
// platform.
class Generator {
 public:
  Generator() {
    std::random_device device;
    Seed((static_cast<uint64_t>(device()) << 32) ^ device() ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  void Seed(uint64_t seed) {
    // Spreads one seed over four different words, so even seed 0 avoids the all-zero state, from
    // which Next would return 0 forever.
    for (auto& s : state_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      s = z ^ (z >> 31);
    }
  }
  uint64_t Next() {
    uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t state_[4];
};

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}
Generator& Source() {
  static Generator generator;
  // A fresh process seeds from the device; so does a reset.
  static const bool joined =
      (engine::ProcessPiece("random source", [] { SeedRandom(std::random_device{}()); }), true);
  (void)joined;
  return generator;
}

uint64_t Next() {
  std::lock_guard lock(Lock());
  return Source().Next();
}

}  // namespace

void SeedRandom(uint64_t seed) {
  std::lock_guard lock(Lock());
  Source().Seed(seed);
}

int RandomRange(int min, int max) {
  if (max <= min) return min;
  // Widened before subtracting, as max - min can overflow an int: INT_MIN to INT_MAX spans
  // 4294967295.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw;
  do draw = Next();
  while (draw >= limit);
  // For min -2 and max 3 the span is 5, so a draw of 13 gives -2 + 3 = 1.
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
// and rounding can't reach 1.
float RandomValue() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }

float RandomRange(float min, float max) { return min + (max - min) * RandomValue(); }

}  // namespace qw::Util
