// The transform gizmo at the first selected object: move arrows with plane
// squares, rotation circles, or scale axes with cube ends, a constant 90
// pixels on screen, drawn with the handles after the scene. A press on a
// handle starts a drag (planes before axes: Y-Z, X-Z, X-Y, then Y, X, Z;
// 10 pixels of tolerance); every frame of the drag turns the pointer into
// a new gizmo transform, snapped when the editor manager says so, and
// reports it. The gizmo changes no map object itself. Main thread only.
#pragma once

#include <vector>

#include "builder/ViewMath.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "foundation/MyCallback.h"
#include "foundation/SceneSingleton.h"
#include "foundation/TransformStruct.h"

namespace qw::builder {

enum class Tool { Position = 0, Rotate = 1, Scale = 2 };

class SelectionHandle : public SceneSingleton<SelectionHandle> {
 public:
  enum Axis { None = 0, X = 1, Y = 2, Z = 4 };
  struct DragOrientation {
    engine::Vector3 origin, axis, cross, offset;
    Plane plane;
  };

  static constexpr float scaleSnapValue = 0.1f;
  static constexpr float rotationSnapValue = 15;
  static constexpr float capSize = 0.07f;
  static constexpr float handleSize = 90;
  static constexpr float handlePlaneFactor = 0.25f;
  static constexpr float maxDistanceToHandle = 10;
  static constexpr engine::Color red{0.85f, 0.256f, 0.16f, 0};
  static constexpr engine::Color green{0.2f, 0.9f, 0.2f, 0};
  static constexpr engine::Color blue{0.26f, 0.56f, 0.85f, 0};

  static SelectionHandle* Current();

  float positionSnapValue = 1;
  MyCallback<> OnHandleTypeChanged;
  engine::Vector2 mouseOrigin;
  Tool tool = Tool::Position;
  bool isUsing = false;
  bool isHidden = true;
  DragOrientation drag;
  int draggingAxes = 0;
  engine::Vector3 scale{1, 1, 1};
  TransformStruct handleOrigin;

  void SetTool(Tool t);
  // Moves the gizmo to that pose (the move tool stays world-aligned).
  void SetTRS(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 scale);
  void SetIsHidden(bool hidden);
  TransformStruct GetTransform() const;
  // Gizmo units to world: a handle of length 1 spans 90 pixels.
  float GetHandleSize() const;
  // The handle under the pointer (pixels from the bottom-left).
  bool CheckHandleActivated(engine::Vector2 pointer, int& axes) const;
  // The circles of the rotate tool in gizmo units: circle 0 about y (the
  // x-z plane), 1 about z, 2 about x; each point on its circle.
  static std::vector<std::vector<engine::Vector3>> GetRotationVertices(int segments);
  // +1, -1 or 0: whether the pointer move runs along the circle's tangent.
  float CalcMouseDeltaSignWithAxes(engine::Vector3 origin, engine::Vector3 up,
                                   engine::Vector3 right, engine::Vector2 delta) const;
  void OnCameraMove();
  // Rebuilds the drawn handles, the axes stretched by the factor.
  void RebuildGizmoMesh(engine::Vector3 factor);
  // The per-frame step; public for tests.
  void LateUpdate() override;
  // The drag's start at the pointer: true when a handle was taken.
  bool MouseDown(engine::Vector2 pointer);
  // One frame of the drag with the pointer there.
  void DragUpdate(engine::Vector2 pointer);

 protected:
  void OnCreated() override;
  void Start() override;
  void OnDestroy() override;

 private:
  View view() const;
  engine::Vector3 Direction(int axis) const;  // the gizmo's right, up or forward
  void Draw(engine::Vector3 factor);
  void ShowHandles();
  engine::GameObject* Part(const std::string& name);

  std::vector<engine::Handle<engine::GameObject>> parts_;
  int cameraListener_ = 0;
  std::shared_ptr<engine::Material> opaque_, transparent_[3];
};

}  // namespace qw::builder
