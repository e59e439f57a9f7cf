// The animation state machine's parameters and per-layer playing state of
// one object: typed parameters (float, integer, bool, trigger) in declared
// order, and for each layer the state it plays with its normalized time.
// Game code sets parameters and reads states; the presentation side (on a
// client) plays them. No clips are evaluated here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace qw::engine {

// The engine's parameter type numbers.
enum class AnimatorParameterType : uint8_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float floatValue = 0;
  int32_t intValue = 0;
  bool boolValue = false;  // also a trigger's set flag
};

struct AnimatorStateInfo {
  std::string shortName;     // the state's name within its layer
  float normalizedTime = 0;  // 1 per completed pass of the state
  bool loop = false;
};

// A state the animator can play on a layer.
struct AnimatorStateDef {
  std::string shortName;
  bool loop = false;
};

class Animator : public Component {
 public:
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  std::vector<AnimatorParameter>& mutableParameters() { return parameters_; }
  int parameterCount() const { return static_cast<int>(parameters_.size()); }
  void AddParameter(std::string name, AnimatorParameterType type);
  AnimatorParameter* FindParameter(std::string_view name, AnimatorParameterType type);

  // Setting a parameter the animator lacks (or of another type) does nothing.
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int32_t value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);

  int layerCount() const { return static_cast<int>(layers_.size()); }
  void SetLayerCount(int n) { layers_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  const AnimatorStateInfo& GetCurrentAnimatorStateInfo(int layer) const {
    return layers_.at(layer);
  }
  void Play(int layer, std::string shortName, float normalizedTime, bool loop);

  // The states a layer knows (from its template), for playing one named by
  // a hash of its name.
  void AddState(int layer, std::string shortName, bool loop);
  const AnimatorStateDef* FindState(int layer,
                                    const std::function<bool(const std::string&)>& match) const;

 private:
  std::vector<std::vector<AnimatorStateDef>> states_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorStateInfo> layers_;
};

}  // namespace qw::engine
