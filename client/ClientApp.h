// The client program's frame: the window's events, one tick of the frame
// loop, the game scene rebuilt after a disconnection (between frames, never
// inside the routine that asked), the world drawn through an overview
// camera, and a plain status line drawn by the interface layer's library.
// The program runs it until the window closes; the window test runs a few
// frames and reads the picture back. Main thread only.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "client/ClManager.h"
#include "client/ClientScenes.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gui.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/time/FrameLoop.h"

namespace qw {

class ClientApp {
 public:
  // Takes the window (real or headless) and the sound output.
  ClientApp(std::unique_ptr<engine::Window> window, std::unique_ptr<engine::AudioOutput> audio);
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // One frame; false once the window was closed.
  bool Frame();
  // Frames until stop is set or the window closes.
  void Run(const std::atomic<bool>& stop);

  // The game's client manager (null while another scene runs).
  ClManager& clManager() const { return *clManager_; }
  // The scene running instead of the game (the world builder), or null.
  ClientSceneView* otherScene() const { return other_.get(); }
  engine::Scene& scene() const { return *scene_; }
  engine::Window& window() const { return *window_; }
  engine::FrameLoop& loop() { return loop_; }
  const engine::FrameStats& lastFrame() const { return stats_; }
  int reloads() const { return reloads_; }

 private:
  void Rebuild();
  // One frame of a scene other than the game.
  bool OtherFrame();
  void DrawStatus();
  // Shows and frees the pointer while the interface wants it (any menu,
  // panel, action menu or the loading window, or the window without the
  // focus), else captures it for the look: before the game's input step.
  void RoutePointer();
  // Writes the drawn frame to each screenshot asked for in it.
  void SaveShots();

  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::AudioOutput> audio_;
  std::unique_ptr<engine::Gui> gui_;
  std::unique_ptr<engine::SceneRenderer> renderer_;
  std::unique_ptr<engine::Scene> scene_;
  engine::FrameLoop loop_{nullptr};
  ClManager* clManager_ = nullptr;
  engine::InputState input_;
  engine::FrameStats stats_;
  bool reload_ = false;
  int nextScene_ = 0;
  std::unique_ptr<ClientSceneView> other_;
  // Screenshots asked for this frame, written once it is drawn.
  std::vector<std::filesystem::path> shots_;
  bool focused_ = true;
  int reloads_ = 0;
  double lastFrame_ = 0;
};

// Places the camera over the visible world, looking down at it from the
// south (the view until the interface's main camera exists).
void PlaceOverviewCamera(engine::Transform& camera, const engine::Scene& scene);

}  // namespace qw
