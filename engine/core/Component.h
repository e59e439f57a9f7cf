// A behaviour attached to a GameObject. The object owns its components.
// Lifecycle, in order: Awake (once, when the object is first active),
// OnEnable, Start (once, before the first Update), then each frame
// FixedUpdate (per fixed step), Update and LateUpdate; OnDisable when the
// component or its object stops being active; OnDestroy at the end of the
// frame in which it was destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace qw::engine {

class GameObject;
class Transform;
class Scene;
struct RoutineState;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  // Kept beside the object: an object's transform never changes, and the
  // hot paths (positions of every entity) read it all the time.
  Transform* transform() const { return transform_; }
  Scene* scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyPending_; }

  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component and runs it to its first wait.
  // Returns an id for StopRoutine, or 0 if the routine ended at once or the
  // object is inactive (like the engine this mirrors, an inactive object
  // runs no routines).
  int StartRoutine(Routine routine);
  void StopRoutine(int id);
  void StopAllRoutines();
  int RoutineCount() const { return static_cast<int>(routines_.size()); }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend struct RoutineState;

  // The frame phases a class overrides, found once when it is added, so
  // the scene's passes only visit those that do something in them.
  enum Phase : uint8_t { kStart = 1, kFixedUpdate = 2, kUpdate = 4, kLateUpdate = 8 };

  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyPending_ = false;
  uint8_t phases_ = 0;
  std::vector<RoutineState*> routines_;
};

}  // namespace qw::engine
