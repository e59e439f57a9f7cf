// The base of every object kept in a map (entities, props with a script,
// terrain, road nodes, waypoints, zones, markers): a component that gives
// the object's map record and takes the values of its kind back from one.
// The map writer asks it for its record, the map readers hand it the
// record they read, the client map stream asks whether it travels there.
// Subclasses (the entity base and the map objects) override the kind's
// parts; the base is a plain streamed object with a base record.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "world/ChildIndex.h"

namespace qw {

class MapScene;
class Parameters;

class Serialized : public engine::Component {
 public:
  // Read only from the property records of custom asset packs: a built-in
  // template that fills in what a custom template lacks.
  std::string referencePrefab;
  // The object and its main transform; unset means this component's own.
  engine::Handle<engine::GameObject> go;
  engine::Handle<engine::Transform> mainT;
  // The builder's selection outline while selected.
  engine::Handle<engine::Component> highlight;

  engine::GameObject* Go() const { return go ? go.Get() : gameObject(); }
  engine::Transform* MainT() const { return mainT ? mainT.Get() : transform(); }

  // Whether the object travels in the client map stream.
  virtual bool SendInitial() const { return true; }
  // A new record of the object's kind captured from its current state.
  virtual std::unique_ptr<qw::Parameters> Parameters() const;
  // Takes the values of its kind from a record being applied; links to
  // other objects go to scene.map().childActionPairs.
  virtual void ApplyParameters(const qw::Parameters& record, MapScene& scene);
  // World builder hooks.
  virtual void AssociateGizmos();
  virtual void BoundsHighlightAdd();
  virtual void BoundsHighlightRemove();
  // Builder validation before a checked save; only logs.
  virtual void CheckSave() {}

  // (place sibling index under the root, sibling index in the place).
  ChildIndex GetChildIndex() const;
  // "Pos: {0} Int: {1}" for builder messages.
  std::string LogPosition() const;
};

}  // namespace qw
