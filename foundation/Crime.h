// A crime of the shared crime table: its name, whether it needs a witness, its
// repeat delay and jail time, and the fine, experience penalty and expiration
// derived from the jail time. The shared manager builds the table; offenses
// copy their crime. Plain data; any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace qw {

struct Crime {
  Crime() = default;
  Crime(uint8_t index_, std::string crimeName_, bool witness_, float repeatDelay_, float jailtime_)
      : crimeName(std::move(crimeName_)),
        witness(witness_),
        repeatDelay(repeatDelay_),
        fine(static_cast<int>(std::ceil(jailtime_))),
        experiencePenalty(static_cast<int>(std::ceil(jailtime_ * 0.02f))),
        expiration(2 * jailtime_),
        jailtime(jailtime_),
        index(index_) {}

  std::string crimeName;
  bool witness = false;   // the crime needs a witness
  float repeatDelay = 0;  // seconds
  int fine = 0;
  int experiencePenalty = 0;
  float expiration = 0;  // seconds
  float jailtime = 0;    // seconds
  uint8_t index = 0;     // a CrimeIndex value
};

}  // namespace qw
