// The rate limit of the input stream: the input vector and movement mode
// go out at most every 0.1 s, and only when they changed since the last
// message, so the first change after a quiet spell goes out at once.
// Plain data; main thread.
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"

namespace qw {

struct InputUpload {
  static constexpr float kInterval = 0.1f;  // seconds
  float nextInputSend = 0;
  engine::Vector3 lastInput;
  uint8_t lastMode = 0;

  // True when this input is to be sent now; then it is the last sent.
  bool Step(float now, engine::Vector3 input, uint8_t mode) {
    if (now <= nextInputSend) return false;
    if ((input - lastInput).SqrMagnitude() < 1e-10f && mode == lastMode) return false;
    lastInput = input;
    lastMode = mode;
    nextInputSend = now + kInterval;
    return true;
  }
};

}  // namespace qw
