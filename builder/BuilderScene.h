// The world builder's scene (scene 1): the shared and scene managers with
// the templates, the builder camera with its overlay camera for the
// handles, the grid, the gizmo, the editor manager, the debug lines and
// the builder's interface with its exit control, which loads the game
// scene again. While it runs the builder's hooks answer the lower layers.
// Main thread only.
#pragma once

#include <memory>

#include "client/ClientScenes.h"
#include "client/interface/MenuHost.h"
#include "engine/core/Scene.h"
#include "engine/time/FrameLoop.h"

namespace qw::builder {

class BuilderView final : public ClientSceneView {
 public:
  // The element on the left that the template browser (and any other
  // builder panel) lives in.
  static constexpr const char* kSidePanel = "Side Panel";
  BuilderView(engine::Scene& scene, engine::FrameLoop* loop);
  ~BuilderView() override;
  engine::Camera* View() const override;
  engine::Camera* Overlay() const override;
  void DrawInterface(int width, int height) override;
  InterfaceRoot& ui() const { return *ui_.Get(); }

 private:
  engine::Scene& scene_;
  engine::Handle<engine::Camera> view_, overlay_;
  engine::Handle<InterfaceRoot> ui_;
  std::unique_ptr<class BuilderHooks> hooks_;
  std::unique_ptr<class WaypointGizmos> waypointHooks_;
};

// Makes the builder's scene the client's scene 1 (the main menu's "World
// builder" entry opens it), and its thumbnails those of asset packs' own
// templates.
void InstallWorldBuilder();

}  // namespace qw::builder
