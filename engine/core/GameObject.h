// A scene object: a name, an active flag, a layer and a tag, and the
// components it owns, the first of which is always its Transform. Created and
// destroyed through its Scene; destruction is deferred to the end of the
// frame. Main thread only.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace qw::engine {

class Scene;

class GameObject final : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date on every activity or parent change, so reading it is
  // cheap.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool destroyed() const { return destroyPending_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), PhasesOf<T>());
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // Searches this object, then its descendants depth first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (Transform* child : transform_->children())
      child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c, uint8_t phases);
  // Named through T from here, Component's protected no-op is reachable (this
  // class is its friend) and has Component's type; an override has T's type
  // or is out of reach.
  template <class T>
  static constexpr uint8_t PhasesOf() {
    uint8_t m = 0;
    if constexpr (!requires {
                    { &T::Start } -> std::same_as<void (Component::*)()>;
                  })
      m |= Component::kStart;
    if constexpr (!requires {
                    { &T::FixedUpdate } -> std::same_as<void (Component::*)()>;
                  })
      m |= Component::kFixedUpdate;
    if constexpr (!requires {
                    { &T::Update } -> std::same_as<void (Component::*)()>;
                  })
      m |= Component::kUpdate;
    if constexpr (!requires {
                    { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
                  })
      m |= Component::kLateUpdate;
    return m;
  }
  // Whether the last activity change that reached this object was an
  // activation (its transform's enable flag keeps that).
  bool activated() const { return transform_->enableCalled_; }
  // Sets the cached activity of this subtree from the flags and parents.
  void RefreshActive();
  // Runs Awake/OnEnable or OnDisable on this subtree after an activity change.
  void PropagateActive(bool nowActive, bool isRoot);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);

  Scene* scene_;
  std::string name_;
  int layer_ = 0;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  size_t sceneIndex_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace qw::engine
