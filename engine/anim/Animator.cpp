/*
 * Stores what game code sets on an animator and finds it again by linear search. The setters go
 * through FindParameter, which matches name and type together, so two parameters may share a name
 * if their types differ. Play and AddState grow separate per-layer lists.
 */
#include "engine/anim/Animator.h"

namespace qw::engine {

void Animator::AddParameter(std::string name, AnimatorParameterType type) {
  AnimatorParameter p;
  p.name = std::move(name);
  p.type = type;
  parameters_.push_back(std::move(p));
}

// The pointer leads into parameters_, so a later AddParameter may leave it dangling; use it at
// once, as the setters do.
AnimatorParameter* Animator::FindParameter(std::string_view name, AnimatorParameterType type) {
  for (auto& p : parameters_)
    if (p.type == type && p.name == name) return &p;
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = FindParameter(name, AnimatorParameterType::Float)) p->floatValue = value;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
  if (auto* p = FindParameter(name, AnimatorParameterType::Int)) p->intValue = value;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = FindParameter(name, AnimatorParameterType::Bool)) p->boolValue = value;
}
void Animator::SetTrigger(std::string_view name) {
  if (auto* p = FindParameter(name, AnimatorParameterType::Trigger)) p->boolValue = true;
}

void Animator::Play(int layer, std::string shortName, float normalizedTime, bool loop) {
  if (layer < 0) return;
  // Playing on layer 2 when there are no layers makes three, with 0 and 1 left at default states.
  if (static_cast<size_t>(layer) >= layers_.size()) layers_.resize(layer + 1);
  layers_[layer] = {std::move(shortName), normalizedTime, loop};
}

void Animator::AddState(int layer, std::string shortName, bool loop) {
  if (layer < 0) return;
  if (static_cast<size_t>(layer) >= states_.size()) states_.resize(layer + 1);
  states_[layer].push_back({std::move(shortName), loop});
}

// When several states match, the one added first wins.
const AnimatorStateDef* Animator::FindState(
    int layer, const std::function<bool(const std::string&)>& match) const {
  if (layer < 0 || static_cast<size_t>(layer) >= states_.size()) return nullptr;
  for (const AnimatorStateDef& s : states_[layer])
    if (match(s.shortName)) return &s;
  return nullptr;
}

}  // namespace qw::engine
