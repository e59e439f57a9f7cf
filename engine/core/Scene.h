// A scene: the objects of one world (the game is scene 0, the world builder
// scene 1). It owns every object, keeps the ordered list of root objects,
// runs the per-frame phases for the frame loop, resumes routines and
// destroys what was marked for destruction at the end of the frame. Objects
// run in creation order, and a destruction keeps the order of the rest: a
// destroyed object leaves a hole that the end of the frame closes up.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace qw::engine {

class PhysicsWorld;

// State a layer above the core keeps per scene (the renderers' lists): made
// on the first ask, dropped with the scene after its objects.
class SceneExtension {
 public:
  virtual ~SceneExtension() = default;
};

struct RoutineState {
  Component* owner;
  Routine routine;
  int id;
  bool running = false;
  bool stopRequested = false;
};

class Scene {
 public:
  explicit Scene(std::string name = "Scene", int buildIndex = 0);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  // A new active object under parent (null: a root), as its last child.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Marks the object and its descendants; they go at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys at once (tests, scene teardown); never during a frame phase.
  void DestroyImmediate(GameObject* object);

  const std::vector<Transform*>& roots() const { return roots_; }
  GameObject* Find(std::string_view name) const;  // a root object by name
  size_t objectCount() const { return objects_.size() - holes_; }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o && !o->destroyPending_ && o->activeInHierarchy())
        for (auto* c : o->GetComponents<T>()) out.push_back(c);
    return out;
  }

  // The scene's physics world, made on first use.
  PhysicsWorld& physics() const;
  // The scene's one T, made on first use.
  template <class T>
  T& Extension() const {
    static_assert(std::is_base_of_v<SceneExtension, T>);
    for (auto& [key, e] : extensions_)
      if (key == &kExtensionKey<T>) return static_cast<T&>(*e);
    return static_cast<T&>(
        *extensions_.emplace_back(&kExtensionKey<T>, std::make_unique<T>()).second);
  }

  // Frame phases, called by the frame loop in this order.
  void FixedUpdate();
  void Update();  // runs pending Start calls first
  void RunRoutines();
  void LateUpdate();
  void EndFrame();  // deferred destruction

  // Routine bookkeeping for Component.
  int AddRoutine(Component* owner, Routine routine);
  void StopRoutine(Component* owner, int id);
  void StopRoutines(Component* owner);

 private:
  friend class GameObject;
  friend class Transform;
  // The components a phase visits, in the order the passes run them: by
  // object, in creation order, then in the object's own order; both ids grow
  // with creation, so they key the order. Entries of removed components are
  // holes until the lists are compacted outside a pass.
  struct PhaseEntry {
    int64_t object;
    int64_t component;
    Component* c;
  };
  using PhaseList = std::vector<PhaseEntry>;
  // Update also visits those that still wait for Start, which any component
  // with a phase needs first.
  enum PhaseListIndex { kFixedList, kUpdateList, kLateList, kPhaseLists };
  void ListPhases(Component* c);
  void UnlistPhases(Component* c);
  void Unlist(PhaseList& list, Component* c);
  void CompactPhaseLists();
  // One pass over a list of started components (fixed and late update).
  void RunStartedPhase(PhaseListIndex index, void (Component::*phase)());

  void MarkDestroy(GameObject* o);
  void DestroyNow(GameObject* o);
  void Remove(GameObject* o);
  // Closes the holes Remove left, keeping the order; never during a phase.
  void Compact();

  std::string name_;
  int buildIndex_;
  // Before the objects: their colliders leave it as they go.
  mutable std::unique_ptr<PhysicsWorld> physics_;
  template <class T>
  static inline const char kExtensionKey = 0;
  // Before the objects too, for the same reason.
  mutable std::vector<std::pair<const void*, std::unique_ptr<SceneExtension>>> extensions_;
  // In creation order; null where an object was destroyed since the last
  // Compact.
  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t holes_ = 0;
  // Inside a phase that walks objects_ by index: no compacting then.
  int walking_ = 0;
  PhaseList phaseLists_[kPhaseLists];
  size_t phaseHoles_ = 0;
  // The list a pass walks and where it is, so an entry put in before that
  // point during the pass leaves the walk where it was.
  PhaseList* walkList_ = nullptr;
  size_t walkIndex_ = 0;
  std::vector<Transform*> roots_;
  std::vector<Handle<GameObject>> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  int nextRoutineId_ = 1;
  bool inTeardown_ = false;
};

}  // namespace qw::engine
