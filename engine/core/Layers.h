// The names of the 32 object layers. A layer without a name is unused.
// Set at start by the game; main thread only.
#pragma once

#include <string>

namespace qw::engine {

class Layers {
 public:
  static constexpr int kCount = 32;

  static const std::string& LayerToName(int layer);  // empty when unnamed or out of range
  static int NameToLayer(const std::string& name);   // -1 when no layer has the name
  static void SetName(int layer, std::string name);
  static void Reset();  // every layer unnamed (tests)
};

}  // namespace qw::engine
