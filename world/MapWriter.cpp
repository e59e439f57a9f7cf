#include "world/MapWriter.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "world/MapLine.h"
#include "world/Serialized.h"

namespace qw {

using engine::Log;

std::vector<engine::GameObject*> MapWriter::AllPlacedObjects(engine::Transform* root) {
  std::vector<engine::GameObject*> out;
  if (!root) return out;
  for (engine::Transform* place : root->children())
    for (engine::Transform* child : place->children()) out.push_back(child->gameObject());
  return out;
}

std::unique_ptr<Parameters> MapWriter::RecordOf(const engine::GameObject& object) {
  if (auto* s = object.GetComponent<Serialized>()) return s->Parameters();
  return std::make_unique<PrefabParameters>(object);
}

std::vector<std::unique_ptr<Parameters>> MapWriter::SerializeLevel(bool checkSave) {
  std::vector<engine::GameObject*> objects = AllPlacedObjects(scene_.PlacesRoot());
  if (checkSave) {
    float far = scene_.BuilderFarClip();
    auto doomed = [far](const engine::GameObject* o) {
      return o->name() == MapScene::kNullObject ||
             o->transform()->position().SqrMagnitude() >= far * far;
    };
    // What the check deletes can be brought back with Undo.
    if (std::any_of(objects.begin(), objects.end(), doomed)) scene_.AppendHistory();
    std::vector<engine::GameObject*> kept;
    kept.reserve(objects.size());
    for (engine::GameObject* o : objects) {
      if (doomed(o)) {
        Log::Warn("[BLDR] Object deleted (Null or too far): {0}", o->name());
        // Out of its place at once, so the records' sibling indices match
        // the saved lines.
        o->transform()->SetParent(nullptr, true);
        o->scene()->Destroy(o);
      } else {
        kept.push_back(o);
      }
    }
    objects = std::move(kept);
    scene_.ClearSelection();
  }
  std::vector<std::unique_ptr<Parameters>> records;
  records.reserve(objects.size());
  for (engine::GameObject* o : objects) {
    if (auto* s = o->GetComponent<Serialized>(); s && checkSave) s->CheckSave();
    records.push_back(RecordOf(*o));
  }
  return records;
}

std::string MapWriter::SaveLevel(bool checkSave) {
  std::string text;
  for (const auto& r : SerializeLevel(checkSave)) {
    MapLine::Write(r->ToJson(), text);
    text.push_back('\n');
  }
  return text;
}

bool MapWriter::SaveFile(const std::filesystem::path& path, bool checkSave) {
  std::string text = SaveLevel(checkSave);
  bool ok = false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (engine::WriteFileAtomic(path, text))
    ok = true;
  else
    Log::Error("[BLDR] Failed writing level: cannot write {0}", path.string());
  // A failed save is no save: the next autosave still tries.
  if (ok) scene_.map().lastSaveTime = scene_.SceneTime();
  return ok;
}

}  // namespace qw
