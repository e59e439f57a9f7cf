/*
 * Turns keys, clicks and box drags into selection changes and recorded edits of the map. Update
 * handles the shortcuts first and the mouse second. The selection is a list of handles, and its
 * changes raise OnSelectionChange, through which Start keeps the gizmo on the active object.
 * Deleting, duplicating and gizmo drags call AppendHistory before they touch the map, so a step
 * holds the state before the edit; Undo and Redo rebuild the map from such steps through
 * ReadLevel.
 */
#include "builder/EditorManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "builder/BuilderFrame.h"
#include "builder/SceneCamera.h"
#include "builder/SelectionHandle.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "foundation/SceneObjectUtil.h"
#include "world/MapPlacement.h"
#include "world/MapWriter.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/Serialized.h"
#include "world/ShManager.h"

namespace qw::builder {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

EditorManager* EditorManager::Current() {
  EditorManager* m = instance.Get();
  // An instance that is marked destroyed, or whose object is, counts as none even while its handle
  // still resolves.
  return m && !m->destroyed() && !m->gameObject()->destroyed() ? m : nullptr;
}

void EditorManager::OnCreated() { SceneSingleton<EditorManager>::OnCreated(); }

void EditorManager::Start() {
  ShManager::isBuilder = true;
  if (SceneManager* sm = SceneManager::Current()) sm->LoadAssetBundles();
  // Capturing this is possible because the callback list is a member and ends with the manager.
  // The gizmo is looked up on each call, since it may not exist.
  OnSelectionChange.Add([this] {
    SelectionHandle* h = SelectionHandle::Current();
    if (!h) return;
    if (GameObject* a = ActiveSceneObject()) {
      const engine::Transform* t = a->transform();
      h->SetTRS(t->position(), t->rotation(), t->localScale());
      h->SetIsHidden(false);
    } else {
      h->SetIsHidden(true);
    }
  });
}

MapScene* EditorManager::Map() const {
  SceneManager* sm = SceneManager::Current();
  return sm ? &SceneMap::Of(*sm) : nullptr;
}

GameObject* EditorManager::ActiveSceneObject() const {
  // Handles that no longer resolve are skipped, so when the first selected object is gone the next
  // one becomes active.
  for (const auto& h : selectedObjects)
    if (GameObject* o = h.Get()) return o;
  return nullptr;
}

std::vector<GameObject*> EditorManager::Selection() const {
  std::vector<GameObject*> out;
  for (const auto& h : selectedObjects)
    if (GameObject* o = h.Get()) out.push_back(o);
  return out;
}

bool EditorManager::MouseInUse() {
  const SceneCamera* cam = SceneCamera::Current();
  return (cam && cam->CameraState != ViewTool::None) || SceneCamera::MouseOverGUI();
}

// Ctrl inverts the setting while held: with snapping on it gives false, with snapping off it gives
// true.
bool EditorManager::Snap() const { return snapping != BuilderFrame::Ctrl(); }

// Selection.

void EditorManager::SetSelection(GameObject* object) {
  SetSelection({object}, SelectionMode::Replace);
}

void EditorManager::SetSelection(const std::vector<GameObject*>& objects, SelectionMode mode) {
  if (currentObjectInspector) {
    // A waiting widget takes the first object; with none it keeps waiting.
    GameObject* first = nullptr;
    for (GameObject* o : objects)
      if (o) {
        first = o;
        break;
      }
    if (!first) return;
    // The waiting function is taken out before it is called, so it can set a selection or start
    // another wait without being called again itself.
    auto receiver = std::exchange(currentObjectInspector, nullptr);
    receiver(first);
    return;
  }
  switch (mode) {
    case SelectionMode::Replace:
      ClearSelection();
      for (GameObject* o : objects) AddToSelection(o);
      break;
    case SelectionMode::Add:
      for (GameObject* o : objects) AddToSelection(o);
      break;
    case SelectionMode::Remove:
      for (GameObject* o : objects) RemoveFromSelection(o);
      break;
  }
  // Listeners can run several times in one call: when the old selection is cleared, for each
  // object added or removed, and once more here even if nothing changed. They must therefore
  // tolerate repeats.
  OnSelectionChange();
}

namespace {
bool Holds(const std::vector<engine::Handle<GameObject>>& list, const GameObject* o) {
  return std::any_of(list.begin(), list.end(), [o](const auto& h) { return h.Get() == o; });
}
}  // namespace

void EditorManager::AddToSelection(GameObject* object) {
  // The null test has to come first: a handle whose object is gone yields null, so Holds would
  // report a match for a null argument.
  if (!object || Holds(selectedObjects, object)) return;
  if (auto* s = object->GetComponent<Serialized>())
    s->BoundsHighlightAdd();
  else
    Util::BoundsHighlightAdd(object, {});
  selectedObjects.emplace_back(object);
  OnSelectionChange();
}

void EditorManager::RemoveFromSelection(GameObject* object) {
  if (!object || !Holds(selectedObjects, object)) return;
  if (auto* s = object->GetComponent<Serialized>())
    s->BoundsHighlightRemove();
  else
    Util::BoundsHighlightRemove(object);
  std::erase_if(selectedObjects, [object](const auto& h) { return h.Get() == object; });
  OnSelectionChange();
}

void EditorManager::ClearSelection() {
  // Taken from the raw list, so listeners are also told when only handles of vanished objects were
  // dropped.
  const bool any = !selectedObjects.empty();
  for (GameObject* o : Selection()) {
    if (auto* s = o->GetComponent<Serialized>())
      s->BoundsHighlightRemove();
    else
      Util::BoundsHighlightRemove(o);
  }
  selectedObjects.clear();
  if (any) OnSelectionChange();
}

// Edits.

void EditorManager::DeleteSelection() {
  // An empty selection changes nothing, so it records no step that would
  // push a real one out of the history.
  const std::vector<GameObject*> doomed = Selection();
  if (doomed.empty()) return;
  // The step is recorded while the objects still exist, or undo could not bring them back. The
  // selection is cleared next, because removing the highlights needs live objects.
  AppendHistory(false);
  ClearSelection();
  for (GameObject* o : doomed) o->scene()->Destroy(o);
}

void EditorManager::DuplicateSelection() {
  const std::vector<GameObject*> sources = Selection();
  MapScene* map = Map();
  if (sources.empty() || !map) return;
  AppendHistory(false);
  std::vector<GameObject*> copies;
  for (GameObject* o : sources)
    if (GameObject* c = MapPlacement::Duplicate(*map, *o)) copies.push_back(c);
  SetSelection(copies, SelectionMode::Replace);
}

void EditorManager::OnHandleBegin(const TransformStruct& t) {
  AppendHistory(false);
  handleTransformOrigin = t;
  selectionTransformOrigin.clear();
  // Entry i belongs to object i of Selection(), and OnHandleMove pairs them by that index, so the
  // selection must stay the same during a drag.
  for (GameObject* o : Selection()) selectionTransformOrigin.emplace_back(*o->transform());
}

void EditorManager::OnHandleMove(const TransformStruct& t) {
  // The change is measured from the start of the drag, not from the last move, so repeated calls
  // do not add up. If the gizmo began at x = 2 and is now at x = 5, an object that began at x = 10
  // is put at 13, however many moves came between.
  const TransformStruct delta = t - handleTransformOrigin;
  const std::vector<GameObject*> objects = Selection();
  for (size_t i = 0; i < objects.size() && i < selectionTransformOrigin.size(); ++i)
    Util::SetTRS(objects[i], selectionTransformOrigin[i] + delta);
}

// History.

void EditorManager::AppendWidgetHistory(uint64_t widgetId) {
  if (widgetId != 0 && lastHistoryWidget == widgetId) return;
  AppendHistory(false);
  // Must follow AppendHistory, which resets this id to 0. Later changes from the same widget then
  // join this step; the id 0 never joins.
  lastHistoryWidget = widgetId;
}

// Records the map before an edit, or, with undoneArg true, the live state before the first undo.
// At the end of the history a snapshot is pushed unless undone is set, since the last entry then
// already holds the live state. Elsewhere the steps after the index are dropped: after undoing to
// index 1 of [A, B, C], a new edit keeps [A, B], and B is already the state before that edit.
void EditorManager::AppendHistory(bool undoneArg, engine::Component* widget) {
  if (widget && lastHistoryInspector.Get() == widget) return;
  lastHistoryInspector =
      widget ? engine::Handle<engine::Component>(widget) : engine::Handle<engine::Component>();
  lastHistoryWidget = 0;
  const int count = static_cast<int>(history.size());
  if (historyIndex == count - 1) {
    if (count >= kHistoryLimit) history.erase(history.begin());
    if (!undone)
      if (MapScene* map = Map()) history.push_back(MapWriter(*map).SerializeLevel(false));
  } else {
    history.resize(static_cast<size_t>(std::max(historyIndex + 1, 0)));
  }
  undone = undoneArg;
  historyIndex = static_cast<int>(history.size()) - 1;
  OnHistoryChanged();
}

void EditorManager::Undo() {
  if ((undone && historyIndex <= 0) || (!undone && historyIndex < 0)) return;
  // Saves the live map so that Redo can return to it. With [A, B] and index 1, the call makes [A,
  // B, live] and index 2; the decrement then gives 1 and B is read. Further undos find undone set
  // and only step back.
  if (!undone && historyIndex == static_cast<int>(history.size()) - 1) AppendHistory(true);
  --historyIndex;
  ReadLevel(history[static_cast<size_t>(historyIndex)]);
  OnHistoryChanged();
}

void EditorManager::Redo() {
  if (!CanRedo()) return;
  ++historyIndex;
  ReadLevel(history[static_cast<size_t>(historyIndex)]);
  OnHistoryChanged();
}

void EditorManager::PreProcess() {
  // The selection goes first, while its objects still exist and their highlights can be removed.
  ClearSelection();
  if (MapScene* map = Map()) MapPlacement::Clear(*map);
}

void EditorManager::ReadLevel(const Snapshot& snapshot) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  // Remembered before the map is cleared and rebuilt, so that undo and redo leave the user in the
  // same place.
  const int place = sm->currentInterior;
  PreProcess();
  Snapshot copy;
  copy.reserve(snapshot.size());
  // The reader gets clones, so the stored step stays separate from the new objects and can be read
  // again by a later undo or redo. Null records are skipped.
  for (const auto& r : snapshot)
    if (r) copy.push_back(r->Clone());
  SceneMap& map = SceneMap::Of(*sm);
  map.reader().DeserializeLevel(copy);
  map.ProcessMap();
  SetInterior(place);
}

void EditorManager::ReadLevel(const std::filesystem::path& path) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  PreProcess();
  // The load finishes in a later slice, when this manager may be gone, so the callback looks up
  // the current one instead of capturing this.
  SceneMap::Of(*sm).ReadLevel(path, [] {
    if (EditorManager* m = EditorManager::Current()) m->SetInterior(0);
  });
}

void EditorManager::SetInterior(int index) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  sm->SetMinInteriors(index);
  sm->SetInterior(index);
  // Raised after the scene manager has switched, so listeners that query it see the new place.
  OnInteriorChange(index);
}

// Picking.

bool EditorManager::MeshRaycast(const engine::Mesh& mesh, const engine::Transform& transform,
                                const Ray& ray, float& distance) {
  const engine::MeshGeometry g = engine::GeometryOf(mesh);
  bool any = false;
  float best = std::numeric_limits<float>::infinity();
  // Without one normal per vertex the outer side cannot be told, and triangles keep their stored
  // winding.
  const bool hasNormals = g.normals.size() == g.positions.size();
  for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
    const uint32_t ia = g.indices[i], ib = g.indices[i + 1], ic = g.indices[i + 2];
    // The engine's meshes do not all wind their outer faces one way: the
    // outer side is where the vertex normals point, so a triangle wound
    // against them goes in turned over (A, C, B).
    bool turned = false;
    if (hasNormals) {
      const Vector3 n =
          Vector3::Cross(g.positions[ib] - g.positions[ia], g.positions[ic] - g.positions[ia]);
      // For a face normal (0, 0, 1) and three vertex normals (0, 0, -1) the sum is (0, 0, -3) and
      // the product -3, so the last two corners are swapped.
      turned = Vector3::Dot(n, g.normals[ia] + g.normals[ib] + g.normals[ic]) < 0;
    }
    // The corners are moved into world space, so the distances of objects with different scales
    // can be compared in ObjectRaycast.
    const Vector3 a = transform.TransformPoint(g.positions[ia]);
    const Vector3 b = transform.TransformPoint(g.positions[turned ? ic : ib]);
    const Vector3 c = transform.TransformPoint(g.positions[turned ? ib : ic]);
    float d = 0;
    // The nearest triangle, so a face behind another never takes the click.
    if (RayIntersectsTriangle(ray, d, a, b, c) && d < best) {
      best = d;
      any = true;
    }
  }
  // On a miss the caller's distance is left as it was.
  if (any) distance = best;
  return any;
}

namespace {
engine::Bounds UnitCube(Vector3 at) { return {at, {1, 1, 1}}; }
}  // namespace

bool EditorManager::ObjectRaycast(const Ray& ray, GameObject*& object, Vector3& hit) const {
  float best = std::numeric_limits<float>::infinity();
  GameObject* found = nullptr;
  MapScene* map = Map();
  if (!map) return false;
  for (GameObject* o : MapPlacement::ActivePlacedObjects(*map)) {
    std::vector<engine::MeshRenderer*> renderers;
    o->GetComponentsInChildren<engine::MeshRenderer>(renderers);
    // An object whose renderers are all disabled falls through to the unit cube, so it can still
    // be clicked.
    std::erase_if(renderers, [](engine::MeshRenderer* r) { return !r->enabled(); });
    if (renderers.empty()) {
      if (auto d = UnitCube(o->transform()->position()).IntersectRay(ray.origin, ray.direction);
          d && *d < best) {
        best = *d;
        found = o;
      }
      continue;
    }
    for (engine::MeshRenderer* r : renderers) {
      engine::Bounds b = r->bounds();
      if (Util::IsEmpty(b)) b = UnitCube(o->transform()->position());
      const auto entered = b.IntersectRay(ray.origin, ray.direction);
      // The box is a cheap first test that spares the triangle loop. Where a mesh exists, entering
      // the box is not enough: a triangle has to be hit, so clicks pass through gaps.
      if (!entered) continue;
      engine::MeshFilter* f = r->gameObject()->GetComponent<engine::MeshFilter>();
      if (f && f->sharedMesh) {
        float d = 0;
        if (MeshRaycast(*f->sharedMesh, *r->transform(), ray, d) && d < best) {
          best = d;
          found = o;
        }
      } else if (*entered < best) {
        best = *entered;
        found = o;
      }
    }
  }
  if (!found) return false;
  object = found;
  hit = ray.GetPoint(best);
  return true;
}

void EditorManager::UpdateDragPicker() {
  const SceneCamera* cam = SceneCamera::Current();
  MapScene* map = Map();
  if (!cam || !map) return;
  const float h = BuilderFrame::height;
  // The box is turned from top-left to bottom-left coordinates to match WorldToScreen. With a
  // height of 720, y = 100 and a box height of 50, y0 is 570 and y1 is 620.
  const float x0 = dragRect.x, y0 = h - (dragRect.y + dragRect.height);
  const float x1 = x0 + dragRect.width, y1 = y0 + dragRect.height;
  const View v = cam->view();
  std::vector<GameObject*> inside;
  for (GameObject* o : MapPlacement::ActivePlacedObjects(*map)) {
    const Vector3 p = v.WorldToScreen(o->transform()->position());
    // Only the object's position counts, not its extent. The upper limits are exclusive, so a box
    // without width or height holds nothing.
    if (p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1) inside.push_back(o);
  }
  // Shift wins when both keys are held. As this runs on each frame of a drag, Replace drops
  // objects that leave the box, while Add and Remove keep what they have already done.
  const SelectionMode mode = BuilderFrame::Shift()  ? SelectionMode::Add
                             : BuilderFrame::Ctrl() ? SelectionMode::Remove
                                                    : SelectionMode::Replace;
  SetSelection(inside, mode);
}

// The frame.

void EditorManager::Update() {
  Shortcuts();
  MouseSelection();
}

void EditorManager::Shortcuts() {
  using engine::Key;
  using BF = BuilderFrame;
  if (BF::typing || BF::Alt()) return;
  SelectionHandle* handle = SelectionHandle::Current();
  if (BF::KeyDown(Key::W)) {
    if (handle) handle->SetTool(Tool::Position);
  } else if (BF::KeyDown(Key::E)) {
    if (handle) handle->SetTool(Tool::Rotate);
  } else if (BF::KeyDown(Key::R)) {
    if (handle) handle->SetTool(Tool::Scale);
  } else if (BF::KeyDown(Key::F)) {
    if (SceneCamera* cam = SceneCamera::Current()) {
      if (GameObject* a = ActiveSceneObject())
        cam->ZoomInternal(a);
      else
        cam->ZoomInternal(Vector3{}, 10);
    }
  } else if (BF::KeyDown(Key::Delete)) {
    DeleteSelection();
  }
  // The keys above work with or without Ctrl; those below need it.
  if (!BF::Ctrl()) return;
  if (BF::KeyDown(Key::S)) {
    snapping = !snapping;
    engine::Log::Info("Snap = {0}", snapping ? "True" : "False");
  } else if (BF::KeyDown(Key::D)) {
    DuplicateSelection();
  } else if (BF::KeyDown(Key::Z)) {
    Undo();
  } else if (BF::KeyDown(Key::Y)) {
    Redo();
  }
}

void EditorManager::MouseSelection() {
  using BF = BuilderFrame;
  // A gizmo drag owns the mouse, so it neither starts a box nor ends in a click.
  if (const SelectionHandle* h = SelectionHandle::Current(); h && h->isUsing) return;
  const Vector2 pointer = BF::Pointer();
  if (BF::ButtonDown(1)) {
    if (MouseInUse()) return;
    mMouseOrigin = pointer;
    mMouseDragging = mDragCanceled = false;
  }
  if (BF::Button(1) && !BF::ButtonDown(1)) {
    if (mMouseDragging) {
      if (BF::Alt() || MouseInUse()) {
        mMouseDragging = false;
        // Keeps the same press from starting another box once Alt or the interface has interrupted
        // it. What the box selected so far stays selected.
        mDragCanceled = true;
      } else {
        // Works for any drag direction. At height 720, from (100, 620) to (300, 500) gives x =
        // 100, y = 100, width 200 and height 120.
        dragRect = {std::min(mMouseOrigin.x, pointer.x),
                    BF::height - std::max(mMouseOrigin.y, pointer.y),
                    std::fabs(mMouseOrigin.x - pointer.x), std::fabs(mMouseOrigin.y - pointer.y)};
        UpdateDragPicker();
      }
    } else if (!mDragCanceled && (pointer - mMouseOrigin).SqrMagnitude() > 0) {
      mMouseDragging = true;
      dragRect = {mMouseOrigin.x, BF::height - mMouseOrigin.y, 0, 0};
    }
  }
  if (!BF::ButtonUp(1)) return;
  if (MouseInUse()) return;
  // The box has already selected its objects while dragging, so the release must not count as a
  // click too.
  if (mMouseDragging || mDragCanceled) {
    mMouseDragging = mDragCanceled = false;
    return;
  }
  const SceneCamera* cam = SceneCamera::Current();
  if (!cam) return;
  GameObject* hitObject = nullptr;
  Vector3 at;
  if (ObjectRaycast(cam->view().ScreenRay(pointer), hitObject, at)) {
    if (BF::Shift())
      AddToSelection(hitObject);
    else if (BF::Ctrl())
      RemoveFromSelection(hitObject);
    else
      SetSelection(hitObject);
  } else if (!BF::Shift() && !BF::Ctrl()) {
    ClearSelection();
    // ClearSelection raises nothing when the list was already empty, so the gizmo is hidden here
    // directly.
    if (SelectionHandle* h = SelectionHandle::Current()) h->SetIsHidden(true);
  }
}

}  // namespace qw::builder
