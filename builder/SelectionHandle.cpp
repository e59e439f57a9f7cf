/*
 * Places, draws and drags the transform gizmo. LateUpdate drives a drag: MouseDown picks a handle
 * through CheckHandleActivated and records the start pose, axis and plane in handleOrigin and
 * drag, then DragUpdate turns the pointer ray into a new pose and reports it to the editor
 * manager. Tool changes, new poses, camera moves and drags lead to RebuildGizmoMesh, which makes
 * the materials on first use and calls Draw. Draw poses separate part objects that do not follow
 * the gizmo's transform by themselves, so a moved gizmo needs a redraw. Picking and drawing repeat
 * the same size, mirroring and circle rules and must change together.
 */
#include "builder/SelectionHandle.h"

#include <cmath>
#include <limits>

#include "builder/BuilderFrame.h"
#include "builder/EditorManager.h"
#include "builder/SceneCamera.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "foundation/UtilMath.h"

namespace qw::builder {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The colour constants of the class carry alpha 0, so lines and caps need it raised to 1 here.
Color Opaque(Color c) { return {c.r, c.g, c.b, 1}; }
Vector2 XY(Vector3 v) { return {v.x, v.y}; }

// The arrow head of the move tool: a four-sided point along +Y.
std::shared_ptr<engine::Mesh> ConeMesh() {
  auto m = std::make_shared<engine::Mesh>("Handle Cone");
  // The base is a unit square at height 0 and the tip stands at height 2; Draw scales this down by
  // capSize and turns +Y onto the cap's axis.
  m->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 2, 0}};
  m->triangles = {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0, 0, 1, 2, 0, 2, 3};
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<engine::Mesh> CubeMesh() {
  // Draw compares this name to tell whether a cap already has its cube, so the name must stay the
  // same in both places.
  auto m = std::make_shared<engine::Mesh>("box");
  m->SetBounds({{}, {1, 1, 1}});
  return m;
}

}  // namespace

// Yields null once the component or its object is destroyed, even while the singleton slot still
// points at it.
SelectionHandle* SelectionHandle::Current() {
  SelectionHandle* h = instance.Get();
  return h && !h->destroyed() && !h->gameObject()->destroyed() ? h : nullptr;
}

void SelectionHandle::OnCreated() { SceneSingleton<SelectionHandle>::OnCreated(); }

// The gizmo starts hidden and idle. ShowHandles draws nothing here unless RebuildGizmoMesh has
// already made the materials.
void SelectionHandle::Start() {
  isUsing = false;
  isHidden = true;
  OnHandleTypeChanged();
  if (SceneCamera* cam = SceneCamera::Current())
    cameraListener_ = cam->OnCameraMove.Add([this] { OnCameraMove(); });
  ShowHandles();
}

// A listener id of 0 means Start found no camera and there is nothing to remove. The parts are
// scene objects of their own, so they are destroyed one by one; handles whose object is already
// gone give null and are skipped.
void SelectionHandle::OnDestroy() {
  if (SceneCamera* cam = SceneCamera::Current(); cam && cameraListener_)
    cam->OnCameraMove.Remove(cameraListener_);
  for (auto& h : parts_)
    if (engine::GameObject* o = h.Get()) o->scene()->Destroy(o);
  parts_.clear();
}

View SelectionHandle::view() const {
  const SceneCamera* cam = SceneCamera::Current();
  return cam ? cam->view() : View{};
}

// The tool is stored before SetTRS because SetTRS picks the rotation by tool. Coming from the move
// tool, the gizmo has lost the object's rotation, so the pose is read again from the active
// object. The final rebuild with factor 1 keeps a stretch left in scale from showing.
void SelectionHandle::SetTool(Tool t) {
  if (t == tool) return;
  tool = t;
  const EditorManager* m = EditorManager::Current();
  if (engine::GameObject* a = m ? m->ActiveSceneObject() : nullptr)
    SetTRS(a->transform()->position(), a->transform()->rotation(), a->transform()->localScale());
  RebuildGizmoMesh({1, 1, 1});
  OnHandleTypeChanged();
}

// The object's scale is ignored: the gizmo's own scale stays 1, and its size on screen comes from
// GetHandleSize.
void SelectionHandle::SetTRS(Vector3 position, Quaternion rotation, Vector3) {
  transform()->SetPosition(position);
  transform()->SetLocalRotation(tool == Tool::Position ? Quaternion::Identity() : rotation);
  transform()->SetLocalScale({1, 1, 1});
  RebuildGizmoMesh(scale);
}

// Either way a running drag ends, without a last report. Hiding has to draw only if parts may
// exist, while showing goes through RebuildGizmoMesh, which makes the materials if needed.
void SelectionHandle::SetIsHidden(bool hidden) {
  isUsing = false;
  isHidden = hidden;
  if (hidden)
    ShowHandles();
  else
    RebuildGizmoMesh(scale);
  OnHandleTypeChanged();
}

// The scale reported is the drag's factor, 1 when nothing is stretched, not the transform's own
// scale.
TransformStruct SelectionHandle::GetTransform() const {
  return {transform()->position(), transform()->localRotation(), scale};
}

// Measures how many pixels one world unit covers at the gizmo's depth and divides 90 by it: if a
// unit covers 45 pixels, the result is 2. The measured point is the gizmo projected onto the
// camera's forward line, so moving the gizmo sideways in the view does not change its size.
// Without a camera, or when the unit covers no pixels, the result is 1.
float SelectionHandle::GetHandleSize() const {
  const SceneCamera* cam = SceneCamera::Current();
  if (!cam || !cam->camera()) return 1;
  const View v = cam->view();
  const engine::Transform& c = *cam->transform();
  const Vector3 f = c.forward();
  const float d = Vector3::Dot(transform()->position() - c.position(), f);
  const Vector3 p = c.position() + f * d, q = p + c.right();
  const float s = (v.WorldToScreen(p) - v.WorldToScreen(q)).Magnitude();
  return s > 0 ? handleSize / s : 1;
}

Vector3 SelectionHandle::Direction(int axis) const {
  const engine::Transform* t = transform();
  return axis == X ? t->right() : axis == Y ? t->up() : t->forward();
}

std::vector<std::vector<Vector3>> SelectionHandle::GetRotationVertices(int segments) {
  std::vector<std::vector<Vector3>> circles(3);
  // Dividing by segments - 1 makes the last point fall on the first, which closes the circle: 24
  // points give 23 pieces. At least two points are needed, or this divides by zero.
  const float step = 2 * 3.14159265358979f / static_cast<float>(segments - 1);
  for (int i = 0; i < segments; ++i) {
    const float a = step * static_cast<float>(i);
    const float c = Util::FastCos(a), s = Util::FastSin(a);
    circles[0].push_back({c, 0, s});
    circles[1].push_back({c, s, 0});
    circles[2].push_back({0, s, c});
  }
  return circles;
}

// The axes come back as a bit set: one bit for an arrow or circle, two for a plane square, None
// when nothing is hit or there is no camera.
bool SelectionHandle::CheckHandleActivated(Vector2 pointer, int& axes) const {
  axes = None;
  const SceneCamera* cam = SceneCamera::Current();
  if (!cam || !cam->camera()) return false;
  const View v = cam->view();
  const float size = GetHandleSize();
  const engine::Transform* t = transform();
  if (tool == Tool::Rotate) {
    const auto circles = GetRotationVertices(24);
    float best = std::numeric_limits<float>::infinity();
    const Quaternion rot = t->rotation();
    auto world = [&](Vector3 p) { return t->position() + rot * (p * size); };
    // Maps the circle order of GetRotationVertices to the axis each circle turns about.
    static constexpr int kAxis[3] = {Y, Z, X};
    for (int i = 0; i < 3; ++i) {
      const auto& pts = circles[static_cast<size_t>(i)];
      Vector2 prev = XY(v.WorldToScreen(world(pts[0])));
      for (int j = 0; j + 1 < 24; ++j) {
        const Vector2 cur = XY(v.WorldToScreen(world(pts[static_cast<size_t>(j + 1)])));
        // Distances are in pixels, and the nearest piece over all three circles wins, so where
        // circles cross on screen the order of the loop matters only for an exact tie.
        const float e = DistancePointLineSegment(pointer, prev, cur);
        if (e < best && e < maxDistanceToHandle) {
          const Vector3 mid =
              world((pts[static_cast<size_t>(j)] + pts[static_cast<size_t>(j + 1)]) * 0.5f);
          const Vector3 toMid = (mid - cam->transform()->position()).Normalized();
          const Vector3 nrm = (rot * pts[static_cast<size_t>(j)]).Normalized();
          // The point's direction from the centre is compared with the view direction. A dot
          // product above 0.5 means the piece lies well round the back, within 60 degrees of
          // pointing away from the camera, and it cannot be picked. A circle seen face on gives
          // about 0 and can be picked all round.
          if (Vector3::Dot(toMid, nrm) <= 0.5f) {
            best = e;
            axes = kAxis[i];
          }
        }
        prev = cur;
      }
    }
    // With no piece accepted, best is still infinity and this is false.
    return best <= maxDistanceToHandle;
  }
  const Vector3 pos = t->position();
  const Vector2 o = XY(v.WorldToScreen(pos));
  const Vector2 U = XY(v.WorldToScreen(pos + t->up() * size));
  const Vector2 R = XY(v.WorldToScreen(pos + t->right() * size));
  const Vector2 F = XY(v.WorldToScreen(pos + t->forward() * size));
  const Vector3 eye = cam->transform()->position();
  // Each square sits on the side of the gizmo that faces the camera. Draw uses the same signs; if
  // they differed, clicks would miss the squares shown.
  auto sign = [&](Vector3 dir) { return Vector3::Dot(eye - pos, dir) >= 0 ? 1.0f : -1.0f; };
  const float mx = sign(t->right()), my = sign(t->up()), mz = sign(t->forward());
  // Sides of the squares as pixel offsets from the gizmo's centre: an axis that spans 90 pixels
  // gives a side of 22.5.
  const Vector2 u = (U - o) * (handlePlaneFactor * my), r = (R - o) * (handlePlaneFactor * mx),
                f = (F - o) * (handlePlaneFactor * mz);
  const Vector2 p = pointer - o;
  const Vector2 zero{};
  // The squares go first because they border the axes: near the centre a pointer inside a square
  // is often also within 10 pixels of an axis, and the axis would take it.
  if (PointInPolygon({zero, u, u + f, f, zero}, p))
    axes = Y | Z;
  else if (PointInPolygon({zero, r, r + f, f, zero}, p))
    axes = X | Z;
  else if (PointInPolygon({zero, u, u + r, r, zero}, p))
    axes = X | Y;
  else if (DistancePointLineSegment(pointer, o, U) < maxDistanceToHandle)
    axes = Y;
  else if (DistancePointLineSegment(pointer, o, R) < maxDistanceToHandle)
    axes = X;
  else if (DistancePointLineSegment(pointer, o, F) < maxDistanceToHandle)
    axes = Z;
  return axes != None;
}

// Projects both directions to the screen and compares the pointer's travel along each. A move
// mainly along up gives 0, otherwise the sign along right: with a = 3 and b = -8 the result is -1.
// A pointer that has not moved gives 1, which is harmless as the caller multiplies by the
// travelled length.
float SelectionHandle::CalcMouseDeltaSignWithAxes(Vector3 origin, Vector3 up, Vector3 right,
                                                  Vector2 delta) const {
  const View v = view();
  if (!v.camera) return 0;
  const Vector2 o = XY(v.WorldToScreen(origin));
  const Vector2 U = XY(v.WorldToScreen(origin + up)), R = XY(v.WorldToScreen(origin + right));
  const float a = Vector2::Dot(delta, U - o), b = Vector2::Dot(delta, R - o);
  if (std::fabs(a) > std::fabs(b)) return 0;
  return b >= 0 ? 1.0f : -1.0f;
}

bool SelectionHandle::MouseDown(Vector2 pointer) {
  int axes = None;
  isUsing = CheckHandleActivated(pointer, axes);
  if (!isUsing) return false;
  // The factor and the drag data restart here, so nothing from an earlier drag leaks into this
  // one.
  scale = {1, 1, 1};
  drag.offset = drag.axis = {};
  mouseOrigin = pointer;
  handleOrigin = TransformStruct(*transform());
  // The local rotation is kept because DragUpdate writes its result back with SetLocalRotation.
  handleOrigin.rotation = transform()->localRotation();
  draggingAxes = 0;
  const View v = view();
  const Ray ray = v.ScreenRay(pointer);
  const Vector3 pos = transform()->position();
  for (int a : {X, Y, Z}) {
    if (!(axes & a)) continue;
    ++draggingAxes;
    const Vector3 dir = Direction(a);
    // For one axis the plane stands across it, which is the plane a rotation circle lies in. For
    // two, drag.axis still holds the first direction at this point, so the cross product gives the
    // normal of the plane they span: X then Y gives Z. Adding dir before this line would break
    // that.
    const Vector3 normal =
        draggingAxes == 1 ? SafeNormalized(dir) : SafeNormalized(Vector3::Cross(drag.axis, dir));
    drag.axis += dir;
    drag.plane = Plane::Through(normal, pos);
  }
  if (draggingAxes < 2) {
    // The offset is where the handle was gripped, measured from the centre. An arrow taken 0.7
    // along X gives (0.7, 0, 0); DragUpdate subtracts it, so the gizmo does not jump to the
    // pointer.
    Vector3 onAxis, onRay;
    if (ClosestPointsOnTwoLines(onAxis, onRay, pos, drag.axis, ray.origin, ray.direction))
      drag.offset = onAxis - pos;
    if (auto d = drag.plane.Raycast(ray))
      drag.cross = Vector3::Cross(drag.axis, SafeNormalized(ray.GetPoint(*d) - pos));
  } else if (auto d = drag.plane.Raycast(ray)) {
    drag.offset = ray.GetPoint(*d) - pos;
    drag.cross = Vector3::Cross(drag.axis, SafeNormalized(drag.offset));
  }
  if (EditorManager* m = EditorManager::Current()) m->OnHandleBegin(GetTransform());
  return true;
}

// Computes the pose from the press data rather than adding up per-frame steps. If the pointer ray
// gives no point on the axis or plane, the last pose stays and nothing is reported for that frame.
void SelectionHandle::DragUpdate(Vector2 pointer) {
  const View v = view();
  if (!v.camera) return;
  const Ray ray = v.ScreenRay(pointer);
  const Vector3 pos = transform()->position();
  Vector3 point;
  if (draggingAxes < 2 && tool != Tool::Rotate) {
    Vector3 onRay;
    if (!ClosestPointsOnTwoLines(point, onRay, pos, drag.axis, ray.origin, ray.direction)) return;
  } else {
    auto d = drag.plane.Raycast(ray);
    if (!d) return;
    point = ray.GetPoint(*d);
  }
  drag.origin = pos;
  const EditorManager* m = EditorManager::Current();
  const bool snap = m && m->Snap();
  if (tool == Tool::Scale) {
    const SceneCamera* cam = SceneCamera::Current();
    // Drag length is measured against the camera distance, so the feel is alike near and far. At
    // distance 10 the divisor is 2.5, and pulling the handle 2.5 units along X gives 1, hence a
    // factor of 2 after the 1 is added below.
    Vector3 s = (point - drag.offset - pos) / (0.25f * (cam ? cam->distanceToCamera : 10));
    if (draggingAxes < 2) {
      // The pull is measured in world directions and has to be turned into the gizmo's own axes
      // before it can serve as a scale.
      s = Quaternion::Inverse(handleOrigin.rotation) * s;
    } else {
      // A plane square scales uniformly by the component of largest size, sign included: (0.2,
      // -0.5, 0) gives -0.5, and so a factor of 0.5 on all axes.
      const float k = std::fabs(s.x) > std::fabs(s.y) && std::fabs(s.x) > std::fabs(s.z) ? s.x
                      : std::fabs(s.y) > std::fabs(s.z)                                  ? s.y
                                                                                         : s.z;
      s = {k, k, k};
    }
    scale = s + Vector3{1, 1, 1};
    if (snap)
      scale = {Util::Snap(scale.x, scaleSnapValue), Util::Snap(scale.y, scaleSnapValue),
               Util::Snap(scale.z, scaleSnapValue)};
    RebuildGizmoMesh(scale);
  } else if (tool == Tool::Rotate) {
    const Vector2 delta = pointer - mouseOrigin;
    // The drag axis serves as up and the circle's tangent at the grip as right, so moving along
    // the tangent turns the object and moving mainly along the axis gives angle 0.
    const float sign = CalcMouseDeltaSignWithAxes(drag.origin, drag.axis, drag.cross, delta);
    // One pixel from the press point counts as one unit of angle. The turn is applied to the
    // rotation at the press, so moving the pointer back undoes it.
    float angle = delta.Magnitude() * sign;
    if (snap) angle = Util::Snap(angle, rotationSnapValue);
    transform()->SetLocalRotation(Quaternion::AngleAxis(angle, drag.axis) * handleOrigin.rotation);
  } else {
    Vector3 p = point - drag.offset;
    // All three world coordinates are snapped, including those the drag does not steer.
    if (snap)
      p = {Util::Snap(p.x, positionSnapValue), Util::Snap(p.y, positionSnapValue),
           Util::Snap(p.z, positionSnapValue)};
    transform()->SetPosition(p);
  }
  if (EditorManager* em = EditorManager::Current()) em->OnHandleMove(GetTransform());
  // The parts do not follow the gizmo's transform, so they are posed again after every change.
  RebuildGizmoMesh(scale);
}

// The size depends on the camera's distance and the squares on the side it looks from, so each
// camera move needs a redraw.
void SelectionHandle::OnCameraMove() { RebuildGizmoMesh({1, 1, 1}); }

void SelectionHandle::LateUpdate() {
  if (isHidden) return;
  using BF = BuilderFrame;
  const Vector2 pointer = BF::Pointer();
  // Alt belongs to the camera, so a press with Alt held takes no handle.
  if (BF::ButtonDown(1) && !BF::Alt() && !SceneCamera::MouseOverGUI()) MouseDown(pointer);
  if (isUsing) {
    // Pressing Alt in mid-drag ends the drag at the last reported pose.
    if (BF::Alt()) {
      isUsing = false;
      OnCameraMove();
      return;
    }
    DragUpdate(pointer);
  }
  // This comes after DragUpdate, so the pointer position of the release frame still counts.
  if (BF::ButtonUp(1) && isUsing) {
    isUsing = false;
    scale = {1, 1, 1};
    OnCameraMove();
  }
}

// Drawing: the handle parts are objects of their own on the handle layer,
// posed by the handle matrix (the gizmo's position, its rotation except for
// the move tool, and the size that makes a unit 90 pixels).

engine::GameObject* SelectionHandle::Part(const std::string& name) {
  // Parts are found by name, so each name must be unique among them. A part destroyed elsewhere is
  // created again on the next draw.
  for (auto& h : parts_)
    if (engine::GameObject* o = h.Get(); o && o->name() == name) return o;
  engine::GameObject* o = gameObject()->scene()->CreateObject(name);
  o->SetLayer(kHandleLayer);
  parts_.emplace_back(o);
  return o;
}

void SelectionHandle::ShowHandles() {
  if (opaque_) Draw(scale);
}

void SelectionHandle::RebuildGizmoMesh(Vector3 factor) {
  if (!opaque_) {
    const engine::Shader* unlit = engine::Shader::Find(engine::Shader::kUnlitColor);
    opaque_ = std::make_shared<engine::Material>("Materials/HandleSolidMaterial", unlit);
    // Index 0, 1, 2 stands for red, green, blue, the order Draw uses for its squares: Y-Z, X-Z,
    // X-Y.
    const Color colors[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
      transparent_[i] =
          std::make_shared<engine::Material>("Materials/HandleTransparentMaterial", unlit);
      transparent_[i]->color = {colors[i].r, colors[i].g, colors[i].b, 0.25f};
      transparent_[i]->blendMode = engine::Material::BlendMode::Transparent;
      transparent_[i]->receiveFog = false;
    }
  }
  Draw(factor);
}

// The factor stretches the axis lines and shifts the caps; the squares keep their size. Hidden
// parts are still posed and then switched off.
void SelectionHandle::Draw(Vector3 s) {
  const float size = GetHandleSize();
  const Quaternion rot = tool == Tool::Position ? Quaternion::Identity() : transform()->rotation();
  const Vector3 pos = transform()->position();
  const SceneCamera* cam = SceneCamera::Current();
  // Without a camera the eye is put on the -Z side, so the mirroring still has defined signs.
  const Vector3 eye = cam ? cam->transform()->position() : pos + Vector3{0, 0, -1};
  auto sign = [&](Vector3 dir) { return Vector3::Dot(eye - pos, dir) >= 0 ? 1.0f : -1.0f; };
  const float mx = sign(rot * Vector3::Right()), my = sign(rot * Vector3::Up()),
              mz = sign(rot * Vector3::Forward());
  const float q = handlePlaneFactor;
  const Color axisColor[3] = {Opaque(red), Opaque(green), Opaque(blue)};
  const char* lineNames[3] = {"Handle Lines Red", "Handle Lines Green", "Handle Lines Blue"};
  auto pose = [&](engine::GameObject* o) {
    o->transform()->SetPositionAndRotation(pos, rot);
    o->transform()->SetLocalScale({size, size, size});
  };
  std::vector<Vector3> lines[3];
  const bool rotate = tool == Tool::Rotate;
  if (rotate) {
    const auto circles = GetRotationVertices(32);
    lines[1] = circles[0];  // about Y, green
    lines[2] = circles[1];  // about Z, blue
    lines[0] = circles[2];  // about X, red
  } else {
    // Points are read in pairs, each pair one piece of line. Red holds the X axis and the whole
    // outline of the Y-Z square; the other two squares take their remaining edges from several
    // lists, so editing one list can open another square's outline.
    lines[0] = {
        {0, 0, 0},           {s.x, 0, 0},         {0, 0, 0},      {0, 0, q * mz}, {0, 0, q * mz},
        {0, q * my, q * mz}, {0, q * my, q * mz}, {0, q * my, 0}, {0, q * my, 0}, {0, 0, 0}};
    lines[1] = {{0, 0, 0},           {0, s.y, 0},         {q * mx, 0, 0},
                {q * mx, 0, q * mz}, {q * mx, 0, q * mz}, {0, 0, q * mz}};
    lines[2] = {{0, q * my, 0}, {q * mx, q * my, 0}, {q * mx, q * my, 0}, {q * mx, 0, 0},
                {q * mx, 0, 0}, {0, 0, 0},           {0, 0, 0},           {0, 0, s.z}};
  }
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* o = Part(lineNames[i]);
    auto* r = o->GetComponent<engine::LineRenderer>();
    if (!r) r = o->AddComponent<engine::LineRenderer>();
    r->positions = lines[i];
    // The circles are one continuous run of points instead of pairs.
    r->segments = !rotate;
    r->useWorldSpace = false;
    r->color = axisColor[i];
    pose(o);
    o->SetActive(!isHidden);
  }
  // Squares and caps: none for the rotate tool.
  const Vector3 squares[3][4] = {
      {{0, 0, 0}, {0, 0, q * mz}, {0, q * my, q * mz}, {0, q * my, 0}},   // Y-Z, red
      {{0, 0, 0}, {0, 0, q * mz}, {q * mx, 0, q * mz}, {q * mx, 0, 0}},   // X-Z, green
      {{0, 0, 0}, {q * mx, 0, 0}, {q * mx, q * my, 0}, {0, q * my, 0}}};  // X-Y, blue
  const char* squareNames[3] = {"Handle Plane YZ", "Handle Plane XZ", "Handle Plane XY"};
  const char* capNames[3] = {"Handle Cap X", "Handle Cap Y", "Handle Cap Z"};
  const Vector3 capAt[3] = {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}};
  // The cone points along +Y, so the Y cap needs no turn and the other two are turned onto their
  // axes.
  const Quaternion capTurn[3] = {Quaternion::Euler(90, 90, 0), Quaternion::Identity(),
                                 Quaternion::Euler(90, 0, 0)};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* sq = Part(squareNames[i]);
    engine::GameObject* cap = Part(capNames[i]);
    auto* sf = sq->GetComponent<engine::MeshFilter>();
    // Square and cap are set up together on the first draw, and the square's filter stands for
    // both. Each cap gets its own copy of the solid material, because a shared one could hold one
    // colour.
    if (!sf) {
      sf = sq->AddComponent<engine::MeshFilter>();
      sf->sharedMesh = std::make_shared<engine::Mesh>(squareNames[i]);
      sq->AddComponent<engine::MeshRenderer>()->sharedMaterials = {transparent_[i]};
      cap->AddComponent<engine::MeshFilter>();
      auto* cr = cap->AddComponent<engine::MeshRenderer>();
      auto m = std::make_shared<engine::Material>(*opaque_);
      m->color = axisColor[i];
      cr->sharedMaterials = {m};
    }
    engine::Mesh& mesh = *sf->sharedMesh;
    // Rewritten on each draw, since the corners change sign as the camera passes to another side.
    mesh.vertices.assign(squares[i], squares[i] + 4);
    mesh.triangles = {0, 1, 3, 1, 2, 3, 3, 1, 0, 3, 2, 1};  // seen from either side
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    mesh.MarkChanged();
    pose(sq);
    auto* cf = cap->GetComponent<engine::MeshFilter>();
    // The mesh is replaced only when the tool calls for the other shape, so ordinary redraws make
    // no new meshes.
    if (!cf->sharedMesh || (tool == Tool::Scale) != (cf->sharedMesh->name == "box"))
      cf->sharedMesh = tool == Tool::Scale ? CubeMesh() : ConeMesh();
    // Caps are placed in world space instead of using pose, so a stretched axis moves its cap
    // without deforming it. With capSize 0.07 and an axis of 90 pixels, the cone's base is about 6
    // pixels wide.
    cap->transform()->SetPositionAndRotation(pos + rot * (capAt[i] * size), rot * capTurn[i]);
    const float c = capSize * size;
    cap->transform()->SetLocalScale({c, c, c});
    sq->SetActive(!isHidden && !rotate);
    cap->SetActive(!isHidden && !rotate);
  }
}

}  // namespace qw::builder
