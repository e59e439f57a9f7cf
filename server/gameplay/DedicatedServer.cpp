#include "server/gameplay/DedicatedServer.h"

#include "engine/core/Scenes.h"
#include "server/ManagerWorld.h"
#include "server/SvManager.h"
#include "server/gameplay/GameplayModules.h"
#include "server/gameplay/SecuritySensor.h"
#include "server/player/PlayerParts.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {
// The server's physics step; the shared manager sets its 50 frames a second.
constexpr float kServerFixedStep = 0.04f;
}  // namespace

DedicatedServer::DedicatedServer(ServerProcess& process) : scene_("Game", 0), loop_(&scene_) {
  engine::Scenes::SetActive(&scene_);
  loop_.SetFixedStep(kServerFixedStep);

  // Template classes, before any template is built.
  RegisterServerTemplateClasses();
  // Before the shared manager builds its mission and vote tables.
  RegisterMissionsAndVotes();
  // Gameplay modules.
  RegisterSecuritySensor();

  engine::GameObject* managers = scene_.CreateObject("Managers");
  shManager_ = managers->AddComponent<ShManager>();
  shManager_->frameLoop = &loop_;
  sceneManager_ = scene_.CreateObject("SceneManager")->AddComponent<SceneManager>();
  shManager_->LoadTemplates(*sceneManager_);

  world_ = std::make_unique<ManagerWorld>(*shManager_, *sceneManager_);
  parts_ = std::make_unique<PlayerParts>();
  svManager_ =
      managers->AddComponent<SvManager>(ServerServices{world_.get(), parts_.get(), &process});
  shManager_->svManager = svManager_;
  loop_.SetPhysicsStep([sv = svManager_](float) { sv->OnPhysicsStep(); });
}

DedicatedServer::~DedicatedServer() {
  if (engine::Scenes::Active() == &scene_) engine::Scenes::SetActive(nullptr);
}

void DedicatedServer::Start() { shManager_->InitializeServer(); }

void DedicatedServer::Run(const std::atomic<bool>& stop) {
  loop_.Run(stop);
  // SIGINT and SIGTERM stop the server the way the stop-server request does.
  svManager_->ForceQuit();
}

}  // namespace qw
