// Placing, copying and clearing map objects: the small operations of the
// scene manager that the map readers and the world builder share. An
// object made from a template carries the template's name, so its record
// names the template again. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "world/MapScene.h"

namespace qw {

class MapPlacement {
 public:
  // World builder, after every placement, load and copy: strips the
  // builder's decorations, adds its icons (the script's own, else the
  // default icon), makes skinned meshes static, replaces shaders for the
  // quality level and applies the layer visibility.
  static void InitializeObject(MapScene& scene, engine::GameObject* object);
  // The active children of the place the builder shows, in sibling order;
  // empty when that place does not exist.
  static std::vector<engine::GameObject*> ActivePlacedObjects(MapScene& scene);
  // A new object from the template at that world pose, named as the
  // template; with placeIndex 0 or more (bounded by MapScene::kMaxPlaces)
  // it becomes that place's last child, keeping its world pose. Null when
  // the template is unknown or not built, or the place is out of range.
  static engine::GameObject* Instantiate(MapScene& scene, int32_t templateIndex, int placeIndex,
                                         engine::Vector3 position, engine::Quaternion rotation);
  // The builder's placing: an undo snapshot first, then Instantiate, then
  // the object is prepared for editing.
  static engine::GameObject* InstantiateEditor(MapScene& scene, int32_t templateIndex,
                                               int placeIndex, engine::Vector3 position,
                                               engine::Quaternion rotation);
  // A copy of a placed object with the source's record applied, its name,
  // and the source's parent (last child); prepared for editing. Links in
  // the record wait for the next ProcessMap.
  static engine::GameObject* Duplicate(MapScene& scene, const engine::GameObject& source);
  // Takes every place out of the root at once (last to first) and destroys
  // it, then shows place 0 in the builder.
  static void Clear(MapScene& scene);
};

}  // namespace qw
