// The dedicated server put together from every server layer: the game
// scene with its frame loop, the template classes, the managers, the world
// and the player parts. The program's -batchmode role runs it, and the load
// tool runs it in its own process to time each frame.
#pragma once

#include <atomic>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/time/FrameLoop.h"

namespace qw {

class ManagerWorld;
class PlayerParts;
class SceneManager;
class ServerProcess;
class ShManager;
class SvManager;

class DedicatedServer {
 public:
  // The process ends through ForceQuit, by way of process.Exit.
  explicit DedicatedServer(ServerProcess& process);
  ~DedicatedServer();
  DedicatedServer(const DedicatedServer&) = delete;
  DedicatedServer& operator=(const DedicatedServer&) = delete;

  // Sets the role and the 50 frames a second, then starts the server.
  void Start();
  // Ticks at the target rate until stop is set, then quits the way the
  // stop-server request does.
  [[noreturn]] void Run(const std::atomic<bool>& stop);

  engine::FrameLoop& loop() { return loop_; }
  SvManager& manager() { return *svManager_; }

 private:
  // Declared before the scene, so the scene's managers go first.
  std::unique_ptr<ManagerWorld> world_;
  std::unique_ptr<PlayerParts> parts_;
  engine::Scene scene_;
  engine::FrameLoop loop_;
  ShManager* shManager_ = nullptr;
  SceneManager* sceneManager_ = nullptr;
  SvManager* svManager_ = nullptr;
};

}  // namespace qw
