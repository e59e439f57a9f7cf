// The client's scenes other than the game (the world builder is scene 1):
// a higher layer installs a maker per build index, the scene loader builds
// that scene in place of the game, and the main menu offers only what is
// installed. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/state/ProcessState.h"
#include "engine/time/FrameLoop.h"

namespace qw {

// What the program's frame needs of such a scene.
class ClientSceneView {
 public:
  virtual ~ClientSceneView() = default;
  // The camera the scene is drawn through.
  virtual engine::Camera* View() const = 0;
  // A camera drawn after the scene over the same frame (keeping its colour):
  // handles and outlines that must show through what lies in front of them.
  virtual engine::Camera* Overlay() const { return nullptr; }
  // The scene's interface, inside the frame's interface pass.
  virtual void DrawInterface(int width, int height) = 0;
};

using ClientSceneMaker =
    std::function<std::unique_ptr<ClientSceneView>(engine::Scene&, engine::FrameLoop*)>;

// The installed makers by build index.
inline std::map<int, ClientSceneMaker>& ClientSceneMakers() {
  static std::map<int, ClientSceneMaker>& makers =
      engine::ProcessWide<std::map<int, ClientSceneMaker>>("ClientSceneMakers");
  return makers;
}

}  // namespace qw
