// The grip preview's scene: every shipped template with a humanoid body
// posed as a character on the spot in front of the camera (the first one
// shown), the equipable poser over them, and its two dropdowns, which the
// scene binds to the poser. Installed by tools/grip_preview only. Main
// thread only.
#pragma once

#include "client/ClientScenes.h"
#include "client/interface/MenuHost.h"
#include "engine/core/Scene.h"

namespace qw::builder {

// The preview's build index among the client's scenes.
inline constexpr int kGripPreviewScene = 2;

class PoserView final : public ClientSceneView {
 public:
  explicit PoserView(engine::Scene& scene);
  engine::Camera* View() const override;
  void DrawInterface(int width, int height) override;
  InterfaceRoot& ui() const { return *ui_.Get(); }

 private:
  engine::Handle<engine::Camera> view_;
  engine::Handle<InterfaceRoot> ui_;
};

// Makes the preview a client scene (kGripPreviewScene).
void InstallGripPreview();

}  // namespace qw::builder
