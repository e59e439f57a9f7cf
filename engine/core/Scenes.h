// The process's scenes as the rest of the program sees them: the active
// scene (where objects made without a scene go, such as single-instance
// components) and the objects that are kept when a scene is replaced.
// The code that loads scenes sets the active scene and moves the kept
// objects over. Main thread only.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"

namespace qw::engine {

class Scene;

class Scenes {
 public:
  static Scene* Active();
  static void SetActive(Scene* scene);

  static void KeepAcrossLoads(GameObject* object);
  static bool IsKept(const GameObject* object);
  // Live kept objects, in the order they were kept.
  static std::vector<GameObject*> Kept();
};

}  // namespace qw::engine
