// The base of the components that exist once per process (the scene
// manager, the main camera, the console holder, the workshop service, the
// world builder's editor manager, scene camera and selection handle):
//
//   class SceneManager : public SceneSingleton<SceneManager> { ... };
//   SceneManager::Instance()->...
//
// Instance() returns the live component, creating it when there is none: a
// new object in the active scene, named after the class, on the interface
// layer, holding one T. Creation runs under a per-type lock, so two callers
// asking at once make only one. The component registers itself when it is
// created (OnCreated, from Awake: a subclass that overrides Awake calls
// SceneSingleton<T>::Awake() first). DontDestroy() true keeps the object
// across scene loads. Scene objects are main-thread things: call from the
// main thread.
#pragma once

#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeName.h"
#include "engine/state/ProcessState.h"
#include "foundation/ConstantSets.h"

namespace qw {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (T* t = Live()) return t;
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    Instantiate();
    return Live();
  }

  // Creates the object and its T when no live instance exists.
  static void Instantiate() {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (Live()) return;
    engine::Scene* scene = engine::Scenes::Active();
    if (!scene) {
      engine::Log::Error("No active scene to create {} in", engine::ShortTypeName<T>());
      return;
    }
    engine::GameObject* object = scene->CreateObject(engine::ShortTypeName<T>());
    object->SetLayer(LayerIndex::UI);
    T* t = object->AddComponent<T>();
    // An inactive parent scene object would delay Awake; register anyway.
    if (!Live()) t->OnCreated();
  }

  virtual bool DontDestroy() const { return false; }

 protected:
  void Awake() override { OnCreated(); }

  virtual void OnCreated() {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    instance = gameObject()->template GetComponent<T>();
    if (DontDestroy()) engine::Scenes::KeepAcrossLoads(gameObject());
  }

  static inline engine::Handle<T>& instance =
      engine::ProcessWide<engine::Handle<T>>(engine::ShortTypeName<T>());
  static inline std::recursive_mutex instanceLock;

 private:
  // Exists and has not been destroyed (destruction pending counts as gone).
  static T* Live() {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    T* t = instance.Get();
    return t && !t->destroyed() && !t->gameObject()->destroyed() ? t : nullptr;
  }
};

}  // namespace qw
