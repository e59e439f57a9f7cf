// Which pairs of the 32 layers do not collide: the physics settings' layer
// matrix, symmetric, every pair colliding until switched off. Set at start
// by the game; read by queries and by the physics world.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace qw::engine {

class CollisionMatrix {
 public:
  static constexpr int kLayerCount = 32;

  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Whether any pair is switched off (the physics world's fast path).
  static bool AnyIgnored() { return anyIgnored_; }
  // Every pair collides again (tests).
  static void Reset();

 private:
  static std::array<uint32_t, kLayerCount>& Rows();
  static inline bool anyIgnored_ = false;
};

}  // namespace qw::engine
