/*
 * Keeps the layer matrix as one 32-bit word per layer, where bit b of row a means that a and b
 * ignore each other. A write sets both halves, so reads work in either order, and then refreshes
 * the cached flag behind AnyIgnored.
 */
#include "engine/physics/CollisionMatrix.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

std::array<uint32_t, CollisionMatrix::kLayerCount>& CollisionMatrix::Rows() {
  static std::array<uint32_t, kLayerCount> rows{};  // bit set: ignored
  static const bool joined = (ProcessPiece(
                                  "collision matrix", [] { CollisionMatrix::Reset(); },
                                  [] { return CollisionMatrix::AnyIgnored(); }),
                              true);
  (void)joined;
  return rows;
}

void CollisionMatrix::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  auto& rows = Rows();
  // Ignoring layers 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
  if (ignore) {
    rows[a] |= 1u << b;
    rows[b] |= 1u << a;
  } else {
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  }
  // Recomputed from all rows, since clearing one pair may leave others ignored.
  anyIgnored_ = false;
  for (uint32_t row : rows) anyIgnored_ |= row != 0;
}

bool CollisionMatrix::GetIgnoreLayerCollision(int a, int b) {
  // A layer outside 0 to 31 reads as ignored.
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
  return (Rows()[a] >> b) & 1u;
}

void CollisionMatrix::Reset() {
  Rows().fill(0);
  anyIgnored_ = false;
}

}  // namespace qw::engine
