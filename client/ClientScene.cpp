/*
 * Sets up the game scene in a fixed order: the template classes are registered, the shared manager
 * loads the templates into the scene manager, and the client manager comes last, on the same
 * object as the shared manager. One frame loop is handed to both the shared manager and the client
 * platform.
 */
#include "client/ClientScene.h"

#include "client/ClPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scenes.h"
#include "entities/core/EntityClasses.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterClientClasses() {
  // A class registered already stays as it is.
  RegisterEntityClasses();
  RegisterMapObjectClasses();
  RegisterItemClasses();
  RegisterTransportClasses();
  RegisterTriggerClasses();
  RegisterHazardClasses();
  TemplateClasses::Instance().Register<ClPlayer>(kClPlayerClass, "Quenwick.Entities.ClMovable");
}

ClManager* BuildClientScene(engine::Scene& scene, engine::FrameLoop* loop) {
  RegisterClientClasses();
  engine::Scenes::SetActive(&scene);
  engine::GameObject* managers = scene.CreateObject("Managers");
  auto* shManager = managers->AddComponent<ShManager>();
  shManager->frameLoop = loop;
  auto* sceneManager = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
  shManager->LoadTemplates(*sceneManager);
  // The platform needs its loop before the next line, because adding the client manager already
  // starts the client.
  ClManager::platform().frameLoop = loop;
  return managers->AddComponent<ClManager>();
}

}  // namespace qw
