// Stand-ins for foundation pieces that are being built in parallel (the one
// string hash, the floor modulo, the table trigonometry, the seedable
// random generator, Crime). World code calls them by their final names;
// this header goes once the foundation lands.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace qw::Util {

inline int32_t GetPrefabIndex(std::string_view text) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : text) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
  return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

inline float Mod(float a, float b) { return a - std::floor(a / b) * b; }

inline float FastTable(float angle, bool cosine) {
  constexpr float kPi2 = 6.2831855f;
  float wrapped = angle - std::floor(angle / kPi2) * kPi2;
  float idx = std::nearbyint(wrapped * 128 / kPi2);
  if (idx < 0) idx = 0;
  if (idx > 128) idx = 128;
  float a = kPi2 * idx / 128;
  return cosine ? std::cos(a) : std::sin(a);
}
inline float FastSin(float angle) { return FastTable(angle, false); }
inline float FastCos(float angle) { return FastTable(angle, true); }

// The process-wide seedable generator.
inline std::mt19937_64& RandomEngine() {
  static std::mt19937_64 e(0);
  return e;
}
inline void SeedRandom(uint64_t seed) { RandomEngine().seed(seed); }
// Uniform in [0, 1), from the top 24 bits of one draw.
inline float RandomValue() { return static_cast<float>(RandomEngine()() >> 40) * (1.0f / 16777216.0f); }
inline float RandomRange(float min, float max) { return min + (max - min) * RandomValue(); }

}  // namespace qw::Util

namespace qw {

class LayerType {
 public:
  LayerType() = default;
  LayerType(std::string type_, std::string name_, std::function<void()> onChange_ = {})
      : type(std::move(type_)), name(std::move(name_)), onChange(std::move(onChange_)) {}
  void ChangeSetting(bool visible_) {
    visible = visible_;
    if (onChange) onChange();
  }
  std::string type;
  std::string name;
  bool visible = true;
  std::function<void()> onChange;
};

enum class DamageIndex : int { Null = 0, Melee = 1, Gun = 2, Random = 3, Collision = 4, Stun = 5 };

struct LayerIndex {
  static constexpr int bullet = 16;
};

inline constexpr int kAttachmentSlotCount = 3;
inline constexpr int kWearableSlotCount = 8;

// A wheel friction curve (extremum and asymptote slip and value, stiffness).
struct WheelFrictionCurve {
  float extremumSlip = 1, extremumValue = 1, asymptoteSlip = 2, asymptoteValue = 1, stiffness = 1;
};
struct Friction {
  static constexpr WheelFrictionCurve forwardFriction{2, 1, 4, 1, 0.8f};
  static constexpr WheelFrictionCurve sidewaysFriction{0.5f, 1, 1, 1, 0.8f};
  static constexpr WheelFrictionCurve forwardFrictionGrass{2, 1, 4, 1, 0.4f};
  static constexpr WheelFrictionCurve sidewaysFrictionGrass{0.5f, 1, 1, 1, 0.4f};
};

enum class WaypointType : int { Player = 0, Vehicle = 1, Aircraft = 2, Boat = 3 };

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
  bool witness = false;
  float repeatDelay = 0;
  int fine = 0;
  int experiencePenalty = 0;
  float expiration = 0;
  float jailtime = 0;
  uint8_t index = 0;
};

}  // namespace qw
