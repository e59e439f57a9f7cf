// What the map records, the map file reader and writer and the client map
// stream need of the scene they fill: the places under the scene root,
// template lookup by index, building an object from a template, the
// process's role, the loading window, the builder's hooks, and the map
// state the scene manager keeps (MapState). The scene manager implements it;
// tests give a small fake. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector.h"
#include "world/MapState.h"

namespace qw {

class MapScene {
 public:
  // Places beyond this index are refused, so no map line or stream record
  // can make unbounded places.
  static constexpr int kMaxPlaces = 4096;
  static constexpr const char* kNullObject = "NullObject";

  virtual ~MapScene() = default;

  virtual engine::Scene& scene() = 0;
  // The places' parent; its children are the places in index order.
  virtual engine::Transform* PlacesRoot() = 0;
  // Makes sure a place with that index exists; false for an index at or
  // beyond kMaxPlaces (nothing is created then). A negative index adds none.
  virtual bool SetMinInteriors(int index) = 0;

  // Whether the registry of template paths holds the index.
  virtual bool HasTemplate(int32_t index) const = 0;
  virtual std::string TemplateName(int32_t index) const = 0;
  // The class chain (most derived first) of the template's map-stored
  // script, as the template names it; empty for a plain prop. Class names
  // may carry a namespace prefix ("Quenwick.Entities.ShDoor").
  virtual std::vector<std::string> SerializedChain(int32_t index) const = 0;
  // A new object from the template at that world pose with no parent,
  // named as the template; null when a class it names is not built yet.
  virtual engine::GameObject* Instantiate(int32_t index, engine::Vector3 position,
                                          engine::Quaternion rotation) = 0;
  // The built-in placeholder "NullObject" at that pose with no parent.
  virtual engine::GameObject* InstantiateNull(engine::Vector3 position,
                                              engine::Quaternion rotation) = 0;

  virtual bool IsServer() const = 0;
  virtual bool IsBuilder() const = 0;
  // The scene time, in seconds (lastSaveTime).
  virtual double SceneTime() const = 0;

  // Loading window: a segment of `total` units, then progress within it.
  virtual void ResetLoadingWindow(int total) = 0;
  virtual void IncrementTransferProgress(int amount) = 0;

  // World builder: removes its decoration components from an object being
  // set up for editing, and applies its layer visibility and icon setting
  // to it (MapPlacement::InitializeObject calls both); the builder camera's
  // far clip distance and the selection, read by checked saves.
  virtual void StripEditorComponents(engine::GameObject* object) = 0;
  virtual void UpdateRendering(engine::GameObject* object) = 0;
  virtual float BuilderFarClip() const = 0;
  virtual void ClearSelection() = 0;
  // The place the builder shows (currentInterior), showing another, and
  // recording an undo snapshot before a change.
  virtual int CurrentInterior() const = 0;
  virtual void BuilderSetInterior(int index) = 0;
  virtual void AppendHistory() = 0;

  virtual MapState& map() = 0;
};

}  // namespace qw
