/*
 * Names live in one static array indexed by layer, where an empty string marks an unnamed layer;
 * both lookups, SetName and Reset go through it.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names;
  // The static initialiser makes the registration run once, on first use.
  static const bool joined = (ProcessPiece(
                                  "layer names", [] { Layers::Reset(); },
                                  [] {
                                    for (const auto& n : names)
                                      if (!n.empty()) return true;
                                    return false;
                                  }),
                              true);
  (void)joined;
  return names;
}
// LayerToName returns a reference, so its out-of-range answer needs storage that outlasts the
// call.
const std::string kNone;
}  // namespace

const std::string& Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return kNone;
  return Names()[layer];
}

int Layers::NameToLayer(const std::string& name) {
  // Without this, an empty name would match the first unnamed layer.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (Names()[i] == name) return i;
  return -1;
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Names()[layer] = std::move(name);
}

void Layers::Reset() { Names().fill(std::string()); }

}  // namespace qw::engine
