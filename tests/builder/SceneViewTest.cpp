// The builder's camera, grid, gizmo, outlines, icons and debug lines
// without a window: the camera's limits and focus flights, the grid's
// whole-metre steps, the gizmo's pick precedence, far half and snapping,
// the outline's 48 points, and lines that add nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "builder/BoundsHighlight.h"
#include "builder/GizmoIcon.h"
#include "foundation/SceneObjectUtil.h"
#include "tests/builder/BuilderFixture.h"

namespace qw {
namespace {

using builder::SelectionHandle;
using builder::Tool;
using engine::Vector2;
using engine::Vector3;

struct ViewScene : test::BuilderFixture {
  ViewScene() {
    OpenFromMainMenu();
    UseInput();
    builder::BuilderFrame::width = 640;
    builder::BuilderFrame::height = 480;
  }
  // A frame of the camera with this input.
  void CameraFrame() {
    camera().LateUpdate();
    input.BeginFrame();
  }
  // Frames of the program until the flight ends, then this input again.
  void Fly() {
    EXPECT_TRUE(RunUntil([&] { return !camera().zooming; }));
    UseInput();
  }
};

TEST(SceneCamera, TheWheelKeepsTheDistanceBetweenTwoAndFourThousandMetres) {
  ViewScene f;
  builder::SceneCamera& cam = f.camera();
  for (float wheel : {5000.0f, -1e6f}) {
    for (int i = 0; i < 50; ++i) {
      f.input.Scroll(wheel);
      f.CameraFrame();
    }
    EXPECT_GE(cam.distanceToCamera, builder::SceneCamera::minCamDistance);
    EXPECT_LE(cam.distanceToCamera, builder::SceneCamera::maxCamDistance);
    EXPECT_NEAR(Vector3::Distance(cam.transform()->position(), cam.pivot), cam.distanceToCamera,
                cam.distanceToCamera * 1e-4f);
  }
  EXPECT_EQ(cam.distanceToCamera, builder::SceneCamera::maxCamDistance);
  // Alt + wheel does nothing.
  const Vector3 was = cam.transform()->position();
  f.input.SetKey(engine::Key::LeftAlt, true);
  f.input.Scroll(300);
  f.CameraFrame();
  EXPECT_EQ(cam.transform()->position(), was);
}

TEST(SceneCamera, FocusFramesACubeFromItsSizeAndTheOriginFromTenMetres) {
  ViewScene f;
  builder::SceneCamera& cam = f.camera();
  cam.camera()->fieldOfView = 60;
  const engine::Quaternion turn = cam.transform()->rotation();
  // F with nothing selected: the origin from 10 m, the rotation kept.
  f.input.SetKey(engine::Key::F, true);
  f.editor().Update();
  f.input = {};
  f.Fly();
  EXPECT_NEAR(Vector3::Distance(cam.transform()->position(), {}), 10, 0.11);
  EXPECT_EQ(cam.transform()->rotation(), turn);
  // A 4 m cube: 4 / tan(30 degrees) from its centre.
  engine::GameObject* cube = f.Pad({50, 2, 50});
  cube->transform()->SetLocalScale({4, 4, 4});
  f.Frames(1);  // the render list's boxes
  f.UseInput();
  const engine::Bounds b = Util::GetWorldBounds(cube);
  ASSERT_NEAR(b.size.x, 4, 1e-4);
  cam.Focus(cube);
  f.Fly();
  EXPECT_NEAR(Vector3::Distance(cam.transform()->position(), b.center), 4 / std::tan(M_PI / 6),
              0.11);
}

TEST(SceneCamera, LookingPitchesFortyDegreesPerHundredPixelsUpToEightyNine) {
  ViewScene f;
  builder::SceneCamera& cam = f.camera();
  cam.transform()->SetRotation(engine::Quaternion::Euler(30, 0, 0));
  auto drag = [&](float up) {
    f.input.SetMouseButton(2, true);
    f.input.MoveMouse({320, 240}, {0, -up});
    f.CameraFrame();
  };
  drag(100);
  EXPECT_NEAR(cam.transform()->rotation().EulerAngles().x, 350, 0.01);  // -10
  EXPECT_EQ(cam.CameraState, builder::ViewTool::Look);
  for (int i = 0; i < 5; ++i) drag(100);
  EXPECT_NEAR(cam.transform()->rotation().EulerAngles().x, 360 - 89, 0.01);
}

TEST(SceneCamera, AnActionBegunOverTheInterfaceIsIgnoredUntilTheButtonIsReleased) {
  ViewScene f;
  builder::SceneCamera& cam = f.camera();
  const Vector3 was = cam.transform()->position();
  builder::BuilderFrame::pointerOverInterface = true;
  f.input.SetMouseButton(3, true);
  f.CameraFrame();
  builder::BuilderFrame::pointerOverInterface = false;
  f.input.MoveMouse({300, 200}, {40, 0});
  f.CameraFrame();
  EXPECT_EQ(cam.transform()->position(), was);
  f.input.SetMouseButton(3, false);
  f.CameraFrame();
  f.input.SetMouseButton(3, true);
  f.input.MoveMouse({340, 200}, {40, 0});
  f.CameraFrame();
  EXPECT_NE(cam.transform()->position(), was);
  EXPECT_EQ(cam.CameraState, builder::ViewTool::Pan);
}

TEST(Grid, HasFortyFourPointsAndStepsInWholeMetresAtHeightZero) {
  ViewScene f;
  const auto points = builder::Grid::GridPoints();
  ASSERT_EQ(points.size(), 44u);
  EXPECT_EQ(points[0], (Vector3{-5, 0, -5}));
  EXPECT_EQ(points[3], (Vector3{5, 0, -5}));
  EXPECT_EQ(points[43], (Vector3{5, 0, 5}));
  builder::SceneCamera& cam = f.camera();
  engine::GameObject* grid = f.map().scene().Find("Grid");
  ASSERT_NE(grid, nullptr);
  for (Vector3 pivot : {Vector3{2.4f, 7, -3.6f}, Vector3{2.5f, -3, 3.5f}}) {
    cam.pivot = pivot;
    cam.OnCameraMove();
    const Vector3 at = grid->transform()->position();
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(at.x, std::nearbyint(pivot.x));
    EXPECT_EQ(at.z, std::nearbyint(pivot.z));
  }
  EXPECT_EQ(grid->transform()->position(), (Vector3{2, 0, 4}));  // halves to even
}

// The gizmo at the origin seen from the front, up and to the right, so
// all three axes and planes show.
struct GizmoScene : ViewScene {
  GizmoScene() {
    camera().transform()->SetPositionAndRotation({6, 6, -8}, engine::Quaternion::Euler(30, -35, 0));
    target = Pad({0, 0, 0});
    editor().SetSelection(target);
    handle().OnCameraMove();
  }
  Vector2 Screen(Vector3 world) const {
    const Vector3 s = camera().view().WorldToScreen(world);
    return {s.x, s.y};
  }
  int Pick(Vector3 world) const {
    int axes = 0;
    handle().CheckHandleActivated(Screen(world), axes);
    return axes;
  }
  engine::GameObject* target = nullptr;
};

TEST(SelectionHandle, PlanesWinOverAxesAndYzOverXzOverXy) {
  GizmoScene f;
  SelectionHandle& h = f.handle();
  ASSERT_FALSE(h.isHidden);
  const float size = h.GetHandleSize();
  const float in = size * 0.1f, out = size * 0.6f;
  // The camera is at +x, +y, -z: the squares lie on those sides.
  EXPECT_EQ(f.Pick({0, in, -in}), SelectionHandle::Y | SelectionHandle::Z);
  EXPECT_EQ(f.Pick({in, 0, -in}), SelectionHandle::X | SelectionHandle::Z);
  EXPECT_EQ(f.Pick({in, in, 0}), SelectionHandle::X | SelectionHandle::Y);
  EXPECT_EQ(f.Pick({0, out, 0}), SelectionHandle::Y);
  EXPECT_EQ(f.Pick({out, 0, 0}), SelectionHandle::X);
  EXPECT_EQ(f.Pick({0, 0, out}), SelectionHandle::Z);
  EXPECT_EQ(f.Pick({0, -out, 0}), 0);
  // Where the square lies over an axis line the square is taken.
  EXPECT_EQ(f.Pick({0, in, 0}) & (SelectionHandle::Y | SelectionHandle::Z),
            SelectionHandle::Y | SelectionHandle::Z);
}

TEST(SelectionHandle, TheFarHalfOfARotationCircleNeverPicks) {
  GizmoScene f;
  SelectionHandle& h = f.handle();
  h.SetTool(Tool::Rotate);
  const float size = h.GetHandleSize();
  const Vector3 eye = f.camera().transform()->position();
  // The points of the y circle (in the x-z plane) nearest and farthest
  // from the camera.
  const Vector3 toEye = Vector3{eye.x, 0, eye.z}.Normalized();
  int axes = 0;
  EXPECT_TRUE(h.CheckHandleActivated(f.Screen(toEye * size), axes));
  EXPECT_EQ(axes, SelectionHandle::Y);
  h.CheckHandleActivated(f.Screen(-toEye * size), axes);
  EXPECT_NE(axes, SelectionHandle::Y);
}

TEST(SelectionHandle, AMoveAlongXSnapsAllThreeAxesAndMovesTheSelection) {
  GizmoScene f;
  SelectionHandle& h = f.handle();
  f.target->transform()->SetPosition({0.3f, 0.4f, -0.2f});
  f.editor().SelectionUpdated();
  const float size = h.GetHandleSize();
  const Vector3 start = Vector3{0.3f, 0.4f, -0.2f} + Vector3{size * 0.6f, 0, 0};
  ASSERT_TRUE(h.MouseDown(f.Screen(start)));
  EXPECT_EQ(h.draggingAxes, 1);
  EXPECT_EQ(f.editor().history.size(), 1u);  // the drag's undo step
  h.DragUpdate(f.Screen(start + Vector3{2.4f, 0, 0}));
  const Vector3 p = h.transform()->position();
  EXPECT_EQ(p, (Vector3{3, 0, 0}));
  EXPECT_EQ(f.target->transform()->position(), (Vector3{3, 0, 0}));
  // Without snapping (Ctrl inverts it) the move follows the pointer along
  // the axis line, which now runs through the snapped position.
  f.input.SetKey(engine::Key::LeftCtrl, true);
  h.DragUpdate(f.Screen(start + Vector3{1.3f, 0, 0}));
  const float x = f.target->transform()->position().x;
  EXPECT_NEAR(x, 1.6f, 0.15);
  EXPECT_GT(std::fabs(x - std::nearbyint(x)), 0.2f);
  EXPECT_EQ(f.target->transform()->position().y, 0);
  f.editor().Undo();
  f.Frames(1);
  auto placed = MapPlacement::ActivePlacedObjects(f.map());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(placed[0]->transform()->position().x, 0.3f, 1e-5);
}

TEST(SelectionHandle, SetToolWithTheCurrentToolRaisesNothing) {
  GizmoScene f;
  SelectionHandle& h = f.handle();
  int raised = 0;
  h.OnHandleTypeChanged.Add([&] { ++raised; });
  h.SetTool(Tool::Position);
  EXPECT_EQ(raised, 0);
  h.SetTool(Tool::Scale);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(h.scale, (Vector3{1, 1, 1}));
}

TEST(BoundsHighlight, FortyEightPointsOfCornerBracketsInTheSignOrder) {
  const engine::Bounds box{{1, 2, 3}, {4, 6, 8}};
  const auto p = builder::BoundsHighlight::OutlinePoints(box);
  ASSERT_EQ(p.size(), 48u);
  // The first corner (-,-,-) and its three arms, a quarter of each edge.
  EXPECT_EQ(p[0], (Vector3{-1, -1, -1}));
  EXPECT_EQ(p[1], (Vector3{0, -1, -1}));
  EXPECT_EQ(p[3], (Vector3{-1, 0.5f, -1}));
  EXPECT_EQ(p[5], (Vector3{-1, -1, 1}));
  // The second corner is (-,-,+), the last (+,+,+).
  EXPECT_EQ(p[6], (Vector3{-1, -1, 7}));
  EXPECT_EQ(p[42], (Vector3{3, 5, 7}));
  EXPECT_EQ(p[47], (Vector3{3, 5, 5}));
}

TEST(BoundsHighlight, AnEmptyObjectGetsAUnitBoxAndATurnedOneIsMeasuredInItsOwnFrame) {
  ViewScene f;
  engine::GameObject* bare = f.map().scene().CreateObject("Bare");
  bare->transform()->SetPosition({5, 1, 5});
  auto* h = bare->AddComponent<builder::BoundsHighlight>();
  f.Frames(1);
  EXPECT_EQ(h->box().size, (Vector3{1, 1, 1}));
  engine::GameObject* pad = f.Pad({0, 0, 0});
  pad->transform()->SetRotation(engine::Quaternion::Euler(0, 45, 0));
  pad->transform()->SetLocalScale({2, 1, 1});
  auto* outline = pad->AddComponent<builder::BoundsHighlight>();
  f.Frames(1);
  // The pad's own box, not the larger box around it turned.
  const engine::Bounds own = outline->box();
  EXPECT_NEAR(own.center.x, 0, 1e-4);
  EXPECT_NEAR(own.size.x / own.size.z, 1, 1e-3);  // a square pad, unscaled
  EXPECT_EQ(outline->outline()->transform()->localScale(), (Vector3{2, 1, 1}));
}

TEST(GizmoIcon, AMirroredObjectShowsItsIconRed) {
  ViewScene f;
  engine::GameObject* bare = f.map().scene().CreateObject("Marker");
  bare->transform()->SetParent(f.map().PlacesRoot()->GetChild(0), false);
  MapPlacement::InitializeObject(f.map(), bare);
  auto* icon = bare->GetComponent<builder::GizmoIcon>();
  ASSERT_NE(icon, nullptr);
  f.Frames(1);
  EXPECT_FALSE(icon->mirrored());
  bare->transform()->SetLocalScale({-1, 1, 1});
  f.Frames(1);
  EXPECT_TRUE(icon->mirrored());
}

TEST(DebugLines, AZeroLengthLineAddsNothingAndALineOfNoDurationShowsOneFrame) {
  DebugLines::lines().clear();
  DebugLines::DrawLine({1, 1, 1}, {1, 1, 1}, engine::Color::White(), 5);
  DebugLines::DrawLineArrow({1, 1, 1}, {1, 1, 1.000001f}, 1, engine::Color::White(), 5);
  EXPECT_TRUE(DebugLines::lines().empty());
  DebugLines::DrawLineArrow({0, 0, 0}, {0, 0, 10}, 1, engine::Color::White(), 5);
  ASSERT_EQ(DebugLines::lines().size(), 3u);
  // The head lines point back from the end, 20 degrees either side.
  const Vector3 head = DebugLines::lines()[1].end - DebugLines::lines()[1].start;
  EXPECT_NEAR(head.z, -std::cos(20 * M_PI / 180), 1e-4);
  EXPECT_NEAR(std::fabs(head.x), std::sin(20 * M_PI / 180), 1e-4);
  const float now = DebugLines::lines()[0].startTime;
  DebugLines::lines().clear();
  DebugLines::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::White(), 0);
  DebugLines::Expire(now);
  EXPECT_EQ(DebugLines::lines().size(), 1u);
  DebugLines::Expire(now + 0.02f);
  EXPECT_TRUE(DebugLines::lines().empty());
}

}  // namespace
}  // namespace qw
