// A scene: the objects of one world (the game is scene 0, the world builder
// scene 1). It owns every object, keeps the ordered list of root objects,
// runs the per-frame phases for the frame loop, resumes routines and
// destroys what was marked for destruction at the end of the frame. Objects
// run in creation order, and a destruction keeps the order of the rest: a
// destroyed object leaves a hole that the end of the frame closes up.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace qw::engine {

class PhysicsWorld;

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
  void MarkDestroy(GameObject* o);
  void DestroyNow(GameObject* o);
  void Remove(GameObject* o);
  // Closes the holes Remove left, keeping the order; never during a phase.
  void Compact();

  std::string name_;
  int buildIndex_;
  // Before the objects: their colliders leave it as they go.
  mutable std::unique_ptr<PhysicsWorld> physics_;
  // In creation order; null where an object was destroyed since the last
  // Compact.
  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t holes_ = 0;
  // Inside a phase that walks objects_ by index: no compacting then.
  int walking_ = 0;
  std::vector<Transform*> roots_;
  std::vector<Handle<GameObject>> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  int nextRoutineId_ = 1;
  bool inTeardown_ = false;
};

}  // namespace qw::engine
