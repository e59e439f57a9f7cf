// A microphone that records what the test feeds it.
#pragma once

#include <vector>

#include "engine/audio/Microphone.h"

namespace qw::test {

class FakeMicrophone final : public engine::Microphone {
 public:
  explicit FakeMicrophone(int rate) : Microphone(rate, 1) {}
  void Feed(const std::vector<float>& s) { Write(s.data(), static_cast<int>(s.size())); }
};

}  // namespace qw::test
