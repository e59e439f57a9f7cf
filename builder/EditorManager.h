// The heart of the builder's scene: the selection (in the order of
// selection, the first the active object), the undo history of whole-map
// snapshots, the keys and clicks that change tools, select, delete,
// duplicate, undo and redo, the box selection, the moves of the selected
// objects while the gizmo is dragged, and the place shown. One instance per
// builder scene. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "builder/ViewMath.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "foundation/MyCallback.h"
#include "foundation/SceneSingleton.h"
#include "foundation/TransformStruct.h"
#include "world/Parameters.h"

namespace qw {
class MapScene;
}

namespace qw::builder {

enum class SelectionMode { Replace = 0, Add = 1, Remove = 2 };

// A snapshot: one record per placed object of every place, never shared
// with live objects.
using Snapshot = std::vector<std::unique_ptr<Parameters>>;

class EditorManager : public SceneSingleton<EditorManager> {
 public:
  static constexpr int kHistoryLimit = 10;
  static constexpr engine::Color dragRectColor{0, 0.75f, 1, 0.6f};

  // The live manager, or null.
  static EditorManager* Current();

  std::vector<engine::Handle<engine::GameObject>> selectedObjects;
  MyCallback<> OnSelectionChange;
  MyCallback<> OnHistoryChanged;
  // Raised by SetInterior with the place now shown (the toolbar's field).
  MyCallback<int> OnInteriorChange;
  std::vector<Snapshot> history;
  int historyIndex = -1;
  bool undone = false;
  engine::Handle<engine::Component> lastHistoryInspector;
  uint64_t lastHistoryWidget = 0;  // the value widget that asked last, or 0
  // A value widget waiting for the next scene pick, which goes to it
  // instead of changing the selection.
  std::function<void(engine::GameObject*)> currentObjectInspector;
  bool snapping = true;

  // Box selection.
  engine::Vector2 mMouseOrigin;
  bool mMouseDragging = false;
  bool mDragCanceled = false;
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  } dragRect;  // interface coordinates, origin top-left

  // Gizmo drag.
  TransformStruct handleTransformOrigin;
  std::vector<TransformStruct> selectionTransformOrigin;

  engine::GameObject* ActiveSceneObject() const;
  std::vector<engine::GameObject*> Selection() const;
  bool CanUndo() const { return undone ? historyIndex > 0 : historyIndex >= 0; }
  bool CanRedo() const { return historyIndex < static_cast<int>(history.size()) - 1; }
  static bool MouseInUse();
  bool Snap() const;

  void SetSelection(engine::GameObject* object);
  void SetSelection(const std::vector<engine::GameObject*>& objects, SelectionMode mode);
  void AddToSelection(engine::GameObject* object);
  void RemoveFromSelection(engine::GameObject* object);
  void ClearSelection();
  void SelectionUpdated() { OnSelectionChange(); }

  void DeleteSelection();
  void DuplicateSelection();
  void OnHandleBegin(const TransformStruct& t);
  void OnHandleMove(const TransformStruct& t);

  // Called before every recorded edit; a widget that made the last step
  // makes no new one.
  void AppendHistory(bool undone, engine::Component* widget = nullptr);
  // The same for a value widget of the inspector panel, by its id.
  void AppendWidgetHistory(uint64_t widgetId);
  void Undo();
  void Redo();
  void ReadLevel(const Snapshot& snapshot);
  // Loads a map file in slices; place 0 is shown after the last record.
  void ReadLevel(const std::filesystem::path& path);
  void PreProcess();
  void SetInterior(int index);

  // The nearest object under the ray among the active objects of the
  // place shown; a 1 m cube stands in for one without a mesh.
  bool ObjectRaycast(const Ray& ray, engine::GameObject*& object, engine::Vector3& hit) const;
  // The nearest triangle the ray meets from the front.
  static bool MeshRaycast(const engine::Mesh& mesh, const engine::Transform& transform,
                          const Ray& ray, float& distance);
  // The selection by the box (interface coordinates), live while dragging.
  void UpdateDragPicker();

  // The per-frame step (keys, then the left button); public for tests.
  void Update() override;

 protected:
  void OnCreated() override;
  void Start() override;

 private:
  void Shortcuts();
  void MouseSelection();
  MapScene* Map() const;
};

}  // namespace qw::builder
