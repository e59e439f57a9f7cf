/*
 * Steers the builder's camera about a pivot and keeps a grid of lines below it. The pivot lies
 * distanceToCamera ahead of the camera: pan and look move the camera and then reset the pivot,
 * while orbit and dolly hold the pivot and place the camera again. LateUpdate picks at most one
 * action per frame from BuilderFrame's input, and a running zoom replaces them all. Each movement
 * it notices raises OnCameraMove, which the grid follows.
 */
#include "builder/SceneCamera.h"

#include <algorithm>
#include <cmath>

#include "builder/BuilderFrame.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/UtilMath.h"

namespace qw::builder {

using engine::Vector2;
using engine::Vector3;

void StripEditorComponents(engine::GameObject* object) {
  if (!object) return;
  // Gathered first, so removing components doesn't disturb the search.
  std::vector<EditorDecoration*> found;
  object->GetComponentsInChildren<EditorDecoration>(found, true);
  for (auto* d : found) {
    // Disabled at once, because Destroy may leave the component in place until later.
    d->SetEnabled(false);
    d->gameObject()->scene()->Destroy(d);
  }
}

void SceneCamera::OnCreated() {
  SceneSingleton<SceneCamera>::OnCreated();
  engine::Transform* t = transform();
  distanceToCamera = Vector3::Distance(t->position(), pivot);
  // Keeps the distance just measured but moves the pivot onto the line of sight, wherever it was
  // set.
  ResetPivot();
  lastPosition_ = t->position();
  lastRotation_ = t->rotation();
  engine::Log::Info(kStartLine);
}

SceneCamera* SceneCamera::Current() {
  SceneCamera* c = instance.Get();
  // The instance can still refer to a camera marked as destroyed, which callers must not use.
  return c && !c->destroyed() && !c->gameObject()->destroyed() ? c : nullptr;
}

engine::Camera* SceneCamera::camera() const { return gameObject()->GetComponent<engine::Camera>(); }

View SceneCamera::view() const { return {camera(), BuilderFrame::width, BuilderFrame::height}; }

void SceneCamera::ResetPivot() {
  pivot = transform()->position() + transform()->forward() * distanceToCamera;
}

Vector3 SceneCamera::RoundedPivot() const {
  // Whole metres, so the grid's lines stay on whole coordinates as it follows; halves go to the
  // even number by default, 2.5 to 2 and 3.5 to 4.
  return {std::nearbyint(pivot.x), 0, std::nearbyint(pivot.z)};
}

std::shared_ptr<const engine::Texture> SceneCamera::CursorPicture() const {
  switch (CameraState) {
    case ViewTool::Orbit:
      return OrbitCursor;
    case ViewTool::Pan:
      return PanCursor;
    case ViewTool::Dolly:
      return DollyCursor;
    case ViewTool::Look:
      return LookCursor;
    case ViewTool::None:
      break;
  }
  return nullptr;
}

bool SceneCamera::MouseOverGUI() { return BuilderFrame::pointerOverInterface; }

Vector3 SceneCamera::ScreenToWorldDistance(Vector2 delta, float depth) const {
  const View v = view();
  // Two screen points at the same depth are subtracted, which leaves only the world movement
  // between them.
  return v.ScreenToWorld({delta.x, delta.y, depth}) - v.ScreenToWorld({0, 0, depth});
}

void SceneCamera::MouseLook(Vector2 delta) {
  Util::DeltaRotate(*transform(), delta.x * lookSpeed, delta.y * lookSpeed, 89);
}

Vector3 SceneCamera::CalculateCameraPosition(Vector3 target) const {
  return target + transform()->rotation() * Vector3{0, 0, -distanceToCamera};
}

float SceneCamera::CalcSignedMouseDelta(Vector2 delta) {
  // The larger movement wins and keeps its sign. In a 1920 x 1000 view, (-30, 10) gives -30 * 2000
  // / 1000 = -60.
  const float v = std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y;
  return v * 2000 / std::min(BuilderFrame::width, BuilderFrame::height);
}

void SceneCamera::Dolly(float amount) {
  // The step shrinks with the distance, so close work is finer: an amount of a quarter of
  // maxCamDistance halves the distance. Positive amounts move in.
  distanceToCamera = std::clamp(distanceToCamera - distanceToCamera / maxCamDistance * amount * 2,
                                minCamDistance, maxCamDistance);
  transform()->SetPosition(pivot + transform()->rotation() * Vector3{0, 0, -distanceToCamera});
}

void SceneCamera::ZoomInternal(Vector3 point, float distance) {
  pivot = point;
  // Must be set before CalculateCameraPosition, which reads it. The rotation stays as it is, so
  // only the position has to be animated.
  distanceToCamera = distance;
  previousPosition = transform()->position();
  targetPosition = CalculateCameraPosition(pivot);
  zoomProgress = 0;
  zooming = true;
}

void SceneCamera::ZoomInternal(engine::GameObject* object) {
  const engine::Bounds b = Util::GetWorldBounds(object);
  const engine::Camera* cam = camera();
  distanceToCamera = Util::MinDistanceToBounds(cam ? cam->fieldOfView : 60, b.size);
  ZoomInternal(b.center, distanceToCamera);
}

void SceneCamera::LateUpdate() {
  using BF = BuilderFrame;
  CameraState = ViewTool::None;
  const float wheel = BF::Wheel();
  // A press over the interface blocks the camera until a button is released, even if the pointer
  // moves off it. Turning the wheel tests the pointer again. This runs before the zoom branch, so
  // presses and releases during a zoom still count.
  if (BF::ButtonUp(1) || BF::ButtonUp(2) || BF::ButtonUp(3))
    currentActionValid = true;
  else if (BF::ButtonDown(1) || BF::ButtonDown(3))
    currentActionValid = !MouseOverGUI();
  else if (BF::ButtonDown(2) || wheel != 0)
    currentActionValid = !MouseOverGUI();

  engine::Transform* t = transform();
  if (zooming) {
    zoomProgress += engine::Time::Get().deltaTime();
    // The move takes a quarter of a second: after 0.125 s, s is 0.5 and the camera is halfway.
    const float s = std::clamp(zoomProgress * 4, 0.0f, 1.0f);
    t->SetPosition(previousPosition + (targetPosition - previousPosition) * s);
    if (Vector3::Distance(t->position(), targetPosition) < 0.1f) zooming = false;
    OnCameraMove();
    // Recorded here too, so the first frame after the zoom doesn't report the same movement again.
    lastPosition_ = t->position();
    lastRotation_ = t->rotation();
    return;
  }
  if (!currentActionValid) return;
  const Vector2 delta = BF::PointerDelta();
  if (BF::Button(3)) {
    CameraState = ViewTool::Pan;
    // Subtracted, so the scene follows the pointer; using the pivot's depth makes points at that
    // distance keep pace with it.
    t->SetPosition(t->position() - ScreenToWorldDistance(delta, distanceToCamera));
    ResetPivot();
  } else if (BF::Alt()) {
    if (BF::Button(1)) {
      CameraState = ViewTool::Orbit;
      MouseLook(delta);
      // Needs the rotation MouseLook has just set, to put the camera back behind the unmoved
      // pivot.
      t->SetPosition(CalculateCameraPosition(pivot));
    } else if (BF::Button(2)) {
      Dolly(CalcSignedMouseDelta(delta));
      CameraState = ViewTool::Dolly;
    }
  } else if (BF::Button(2)) {
    CameraState = ViewTool::Look;
    MouseLook(delta);
    // The camera turned on the spot, so the pivot swings round to stay ahead of it.
    ResetPivot();
  } else if (wheel != 0) {
    Dolly(wheel);
  }
  if (t->position() != lastPosition_ || !(t->rotation() == lastRotation_)) {
    OnCameraMove();
    lastPosition_ = t->position();
    lastRotation_ = t->rotation();
  }
}

std::vector<Vector3> Grid::GridPoints() {
  std::vector<Vector3> points;
  // Divided as a float, so an odd lineCount stays centred too. A count of 10 gives c from -5 to 5:
  // 11 lines each way and 44 points.
  const float half = lineCount / 2.0f;
  for (int i = 0; i <= lineCount; ++i) {
    const float c = static_cast<float>(i) - half;
    points.push_back({c, 0, -half});
    points.push_back({c, 0, half});
    points.push_back({-half, 0, c});
    points.push_back({half, 0, c});
  }
  return points;
}

void Grid::Start() {
  auto* lines = gameObject()->GetComponent<engine::LineRenderer>();
  if (!lines) lines = gameObject()->AddComponent<engine::LineRenderer>();
  lines->positions = GridPoints();
  // The points are read in pairs as separate lines, not as one connected path.
  lines->segments = true;
  // Local points let OnCameraMove shift the whole grid by moving its object.
  lines->useWorldSpace = false;
  lines->color = {0.55f, 0.55f, 0.55f, 1};
  if (SceneCamera* cam = SceneCamera::Current()) {
    listener_ = cam->OnCameraMove.Add([this] { OnCameraMove(); });
    // Places the grid now, as no event comes until the camera moves.
    OnCameraMove();
  }
}

void Grid::OnCameraMove() {
  if (SceneCamera* cam = SceneCamera::Current()) transform()->SetPosition(cam->RoundedPivot());
}

void Grid::OnDestroy() {
  // The listener captures this, so it must not outlive the grid. If the camera went first, there
  // is nothing to remove it from.
  if (SceneCamera* cam = SceneCamera::Current(); cam && listener_)
    cam->OnCameraMove.Remove(listener_);
}

}  // namespace qw::builder
