// The builder's view: the scene camera the user flies around the map with
// the mouse (orbit about a pivot, pan, dolly, free look, a short flight to
// frame an object), the ground grid of 1 m cells that follows the pivot,
// and the mark that tells builder decorations from an object's own parts.
// Main thread only; the camera moves in the late per-frame pass.
#pragma once

#include <memory>

#include "builder/ViewMath.h"
#include "engine/core/GameObject.h"
#include "engine/math/Rect.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture.h"
#include "foundation/MyCallback.h"
#include "foundation/SceneSingleton.h"

namespace qw::builder {

// The mark of builder decorations (outline, icons): StripEditorComponents
// removes every component deriving from it.
class EditorDecoration : public engine::Component {};
// Disables and destroys every decoration on the object and its descendants.
void StripEditorComponents(engine::GameObject* object);

enum class ViewTool { None = 0, Orbit = 1, Pan = 2, Dolly = 3, Look = 4 };

class SceneCamera : public SceneSingleton<SceneCamera> {
 public:
  static constexpr float minCamDistance = 2;
  static constexpr float maxCamDistance = 4000;
  static constexpr float lookSpeed = 0.4f;
  static constexpr float dollySpeed = 2;
  static constexpr float zoomSpeed = 0.25f;
  static constexpr int cursorIconSize = 64;
  static constexpr const char* kStartLine =
      "[BLDR] Alt + 3 Mouse buttons to move camera. F to focus. All # fields can be "
      "click-dragged.";

  MyCallback<> OnCameraMove;
  ViewTool CameraState = ViewTool::None;
  engine::Vector3 pivot;
  float distanceToCamera = 10;
  bool currentActionValid = true;
  bool zooming = false;
  float zoomProgress = 0;
  engine::Vector3 previousPosition, targetPosition;
  // The modes' cursor pictures (the builder's scene sets them), and where
  // the mode's cursor is drawn (interface pixels, origin top left).
  std::shared_ptr<const engine::Texture> PanCursor, OrbitCursor, DollyCursor, LookCursor;
  engine::Rect mouseCursorRect{0, 0, cursorIconSize, cursorIconSize};
  // The picture of this frame's mode; null in None (the system cursor).
  std::shared_ptr<const engine::Texture> CursorPicture() const;

  // The live scene camera, or null (Instance() would make one).
  static SceneCamera* Current();
  engine::Camera* camera() const;
  View view() const;

  void Focus(engine::GameObject* object) { ZoomInternal(object); }
  void Focus(engine::Vector3 point) { ZoomInternal(point, 10); }
  void ZoomInternal(engine::Vector3 point, float distance);
  void ZoomInternal(engine::GameObject* object);
  void ResetPivot();
  // The pivot on whole metres at height 0 (halves to the even metre).
  engine::Vector3 RoundedPivot() const;
  static bool MouseOverGUI();
  engine::Vector3 ScreenToWorldDistance(engine::Vector2 delta, float depth) const;
  void MouseLook(engine::Vector2 delta);
  engine::Vector3 CalculateCameraPosition(engine::Vector3 target) const;
  static float CalcSignedMouseDelta(engine::Vector2 delta);
  void Dolly(float amount);
  // The late per-frame step; public so tests can drive a frame.
  void LateUpdate() override;

 protected:
  void OnCreated() override;

 private:
  engine::Vector3 lastPosition_;
  engine::Quaternion lastRotation_;
};

// The grid: 11 lines along z and 11 along x, a 10 m square at height 0,
// kept under the camera's rounded pivot.
class Grid : public engine::Component {
 public:
  static constexpr int lineCount = 10;
  // The 44 points in groups of four per step c = -5 .. 5.
  static std::vector<engine::Vector3> GridPoints();
  void OnCameraMove();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  int listener_ = 0;
};

}  // namespace qw::builder
