/*
 * Creates, copies and removes map objects through the MapScene passed to each call, keeping no
 * state of its own. Both builder paths, InstantiateEditor and Duplicate, end in InitializeObject,
 * while plain Instantiate leaves that step out. An object's name links it to its template:
 * Instantiate sets it and Duplicate looks the template up from it.
 */
#include "world/MapPlacement.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/KeptRecord.h"
#include "world/MapWriter.h"
#include "world/Parameters.h"
#include "world/Serialized.h"

namespace qw {

// Null is ignored. Old decorations come off before icons are added, so the object starts from a
// stripped state each time.
void MapPlacement::InitializeObject(MapScene& scene, engine::GameObject* object) {
  if (!object) return;
  scene.StripEditorComponents(object);
  if (auto* s = object->GetComponent<Serialized>())
    s->AssociateGizmos();
  else
    Util::AddGizmos(object);
  std::vector<engine::SkinnedMeshRenderer*> skinned;
  object->GetComponentsInChildren<engine::SkinnedMeshRenderer>(skinned, true);
  // GetMesh is called for its effect on the object, and its result is dropped. The renderers were
  // gathered into a list beforehand, so changes to the objects do not disturb the walk.
  for (auto* r : skinned) Util::GetMesh(r->gameObject());
  Util::ReplaceShader(object);
  scene.UpdateRendering(object);
}

std::vector<engine::GameObject*> MapPlacement::ActivePlacedObjects(MapScene& scene) {
  std::vector<engine::GameObject*> out;
  engine::Transform* root = scene.PlacesRoot();
  int current = scene.CurrentInterior();
  if (current < 0 || current >= root->childCount()) return out;
  for (engine::Transform* child : root->GetChild(current)->children())
    if (child->gameObject()->activeSelf()) out.push_back(child->gameObject());
  return out;
}

engine::GameObject* MapPlacement::Instantiate(MapScene& scene, int32_t templateIndex,
                                              int placeIndex, engine::Vector3 position,
                                              engine::Quaternion rotation) {
  // The upper bound is tested first, so SetMinInteriors never sees an index beyond it. It must
  // succeed before GetChild(placeIndex) is used below. A negative index skips both the check and
  // the parenting.
  if (placeIndex >= MapScene::kMaxPlaces || (placeIndex >= 0 && !scene.SetMinInteriors(placeIndex)))
    return nullptr;
  engine::GameObject* o = scene.Instantiate(templateIndex, position, rotation);
  if (!o) return nullptr;
  o->SetName(scene.TemplateName(templateIndex));
  if (placeIndex >= 0) o->transform()->SetParent(scene.PlacesRoot()->GetChild(placeIndex), true);
  return o;
}

engine::GameObject* MapPlacement::InstantiateEditor(MapScene& scene, int32_t templateIndex,
                                                    int placeIndex, engine::Vector3 position,
                                                    engine::Quaternion rotation) {
  // Comes first so the snapshot shows the map without the new object; it is taken even when the
  // placing then fails and returns null.
  scene.AppendHistory();
  engine::GameObject* o = Instantiate(scene, templateIndex, placeIndex, position, rotation);
  if (o) InitializeObject(scene, o);
  return o;
}

engine::GameObject* MapPlacement::Duplicate(MapScene& scene, const engine::GameObject& source) {
  engine::Transform* st = source.transform();
  std::unique_ptr<Parameters> record = MapWriter::RecordOf(source);
  int32_t index = Util::GetPrefabIndex(source.name());
  engine::GameObject* copy =
      scene.HasTemplate(index) ? scene.Instantiate(index, st->position(), st->rotation()) : nullptr;
  if (!copy) {
    // Not buildable here: the copy holds the source's record as data.
    copy = scene.scene().CreateObject(source.name());
    copy->transform()->SetPositionAndRotation(st->position(), st->rotation());
    auto* kept = copy->AddComponent<KeptRecord>();
    if (auto* k = source.GetComponent<KeptRecord>()) {
      kept->sendInitial = k->sendInitial;
      kept->placeholder = k->placeholder;
      kept->line = k->line;
      // Cloned so that the source and the copy each own their record and a change to one leaves
      // the other alone.
      kept->record = k->record ? k->record->Clone() : nullptr;
    }
  }
  // Runs for template copies and data-only copies alike. Name and parent are set afterwards, so
  // the source's win over anything the record applied, and the true argument keeps the world pose
  // the record left.
  record->UpdateObject(*copy, scene);
  copy->SetName(source.name());
  copy->transform()->SetParent(st->parent(), true);
  copy->transform()->SetAsLastSibling();
  InitializeObject(scene, copy);
  return copy;
}

void MapPlacement::Clear(MapScene& scene) {
  engine::Transform* root = scene.PlacesRoot();
  while (root->childCount() > 0) {
    engine::GameObject* place = root->GetChild(root->childCount() - 1)->gameObject();
    // Detaching lowers childCount at once, so the loop ends even if Destroy takes effect later.
    // With three places, indices 2, 1 and 0 go in turn.
    place->transform()->SetParent(nullptr, false);
    scene.scene().Destroy(place);
  }
  scene.BuilderSetInterior(0);
}

}  // namespace qw
