// What the scene manager calls of the world builder: its forced icon on
// placed objects. The builder registers one with
// SceneManager::SetBuilderService. Main thread only.
#pragma once

#include "engine/core/GameObject.h"

namespace qw {

class BuilderService {
 public:
  virtual ~BuilderService() = default;
  // on: the object carries an enabled forced icon (one is added when it has
  // none or only a disabled one); off: its forced icon is disabled and removed.
  virtual void SetForcedIcon(engine::GameObject* object, bool on) = 0;
};

}  // namespace qw
