// The ids of the character animators' parameters: the program's one string
// hash of each parameter's name, under the same name. Constants: any thread.
#pragma once

#include "foundation/Util.h"

namespace qw {

// Computes each parameter id at compile time, so using one costs no hashing or string lookup at
// run time. The string literal decides the value and the member name is only a handle for code:
// changing the literal changes the id, and it then no longer matches an animator parameter still
// hashed under the old name. The members are static, so no object is needed.
struct Animations {
  // GetPrefabIndex has to stay usable in constant expressions for these initialisers to compile. A
  // new parameter needs a literal spelled exactly as in the animator.
  static constexpr int stance = Util::GetPrefabIndex("stance");
  static constexpr int fire = Util::GetPrefabIndex("fire");
  static constexpr int viewVertical = Util::GetPrefabIndex("viewVertical");
  static constexpr int viewHorizontal = Util::GetPrefabIndex("viewHorizontal");
  static constexpr int velocityForward = Util::GetPrefabIndex("velocityForward");
  static constexpr int velocityRight = Util::GetPrefabIndex("velocityRight");
  static constexpr int grip = Util::GetPrefabIndex("grip");
  static constexpr int startSwitch = Util::GetPrefabIndex("startSwitch");
  static constexpr int reload = Util::GetPrefabIndex("reload");
  static constexpr int jump = Util::GetPrefabIndex("jump");
  static constexpr int changeStance = Util::GetPrefabIndex("changeStance");
  static constexpr int sprint = Util::GetPrefabIndex("sprint");
  static constexpr int getUpFront = Util::GetPrefabIndex("getUpFront");
  static constexpr int getUpBack = Util::GetPrefabIndex("getUpBack");
  static constexpr int swimming = Util::GetPrefabIndex("swimming");
  static constexpr int consume = Util::GetPrefabIndex("consume");
  static constexpr int fixedForward = Util::GetPrefabIndex("fixedForward");
  static constexpr int gesture = Util::GetPrefabIndex("gesture");
  static constexpr int zoom = Util::GetPrefabIndex("zoom");
  static constexpr int point = Util::GetPrefabIndex("point");
  static constexpr int load = Util::GetPrefabIndex("load");
};

}  // namespace qw
