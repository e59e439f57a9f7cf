// Writes the placed objects of a scene as map records and as a map file:
// one record per placed object, place by place in sibling order, each the
// object's Serialized record or, for a plain prop, a PrefabParameters. A
// checked save (the builder's own save) first removes "NullObject"
// placeholders and objects at or beyond the builder camera's far clip
// distance, with one warning each. Used by the world builder (save,
// autosave, undo snapshots) through the scene manager. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "world/MapScene.h"
#include "world/Parameters.h"

namespace qw {

class MapWriter {
 public:
  explicit MapWriter(MapScene& scene) : scene_(scene) {}

  // Every child of every place, place by place, in sibling order, active
  // or not.
  static std::vector<engine::GameObject*> AllPlacedObjects(engine::Transform* root);
  // The record of one placed object.
  static std::unique_ptr<Parameters> RecordOf(const engine::GameObject& object);

  std::vector<std::unique_ptr<Parameters>> SerializeLevel(bool checkSave);
  // One line per record, each followed by a line end.
  std::string SaveLevel(bool checkSave);
  // Writes SaveLevel's text to path (UTF-8, no byte-order mark), replacing
  // the file; a failure logs "[BLDR] Failed writing level: ". A written
  // file makes the scene's lastSaveTime the scene time. True on success.
  // A checked save that deletes objects records an undo step first.
  bool SaveFile(const std::filesystem::path& path, bool checkSave);

 private:
  MapScene& scene_;
};

}  // namespace qw
