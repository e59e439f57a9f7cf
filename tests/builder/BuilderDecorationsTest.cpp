// The builder's waypoint arrows and the camera's mode cursors without a
// window: an arrow (a line and two heads) per neighbour that still exists,
// in the marker's colour; the cursor of each navigation mode drawn 8
// pixels up and left of the pointer, none while the camera is idle.
#include <gtest/gtest.h>

#include <set>

#include "builder/BoundsHighlight.h"
#include "builder/GizmoWaypoint.h"
#include "builder/ModeCursor.h"
#include "foundation/Util.h"
#include "tests/builder/BuilderFixture.h"

namespace qw {
namespace {

using engine::Vector3;

struct Decorations : test::BuilderFixture {
  Decorations() { OpenFromMainMenu(); }
  Waypoint* Place(Vector3 at) {
    engine::GameObject* o = MapPlacement::Instantiate(map(), Util::GetPrefabIndex("WaypointPlayer"),
                                                      0, at, engine::Quaternion::Identity());
    if (!o) return nullptr;
    MapPlacement::InitializeObject(map(), o);
    return o->GetComponent<Waypoint>();
  }
  // The lines one frame adds.
  std::vector<DebugLines::Line> FrameLines() {
    DebugLines::lines().clear();
    Frames(1);
    return DebugLines::lines();
  }
};

TEST(WaypointArrows, AnArrowToEachNeighbourThatStillExistsInTheMarkersColour) {
  Decorations f;
  Waypoint* a = f.Place({0, 0, 0});
  Waypoint* b = f.Place({10, 0, 0});
  Waypoint* c = f.Place({0, 0, 10});
  ASSERT_TRUE(a && b && c);
  // One decoration each, which a copy's strip removes.
  for (Waypoint* w : {a, b, c}) {
    std::vector<builder::GizmoWaypoint*> gizmos;
    w->gameObject()->GetComponentsInChildren(gizmos, true);
    EXPECT_EQ(gizmos.size(), 1u);
  }
  EXPECT_TRUE(f.FrameLines().empty());  // no links, no lines

  a->neighbors = {engine::Handle<Waypoint>(b), engine::Handle<Waypoint>(c)};
  std::vector<DebugLines::Line> lines = f.FrameLines();
  ASSERT_EQ(lines.size(), 6u);
  const engine::Color green{0x30 / 255.0f, 0xc0 / 255.0f, 0x30 / 255.0f, 1};
  struct Case {
    size_t first;
    Vector3 to;
  };
  for (const Case& k : {Case{0, {10, 0, 0}}, Case{3, {0, 0, 10}}}) {
    EXPECT_EQ(lines[k.first].start, Vector3::Zero());
    EXPECT_EQ(lines[k.first].end, k.to);
    EXPECT_EQ(lines[k.first].duration, 0);
    for (size_t i = k.first; i < k.first + 3; ++i) {
      EXPECT_NEAR(lines[i].color.r, green.r, 1e-3f);
      EXPECT_NEAR(lines[i].color.g, green.g, 1e-3f);
      EXPECT_NEAR(lines[i].color.b, green.b, 1e-3f);
    }
    // The heads leave the tip backwards, one arrow-head length long.
    for (size_t i = k.first + 1; i < k.first + 3; ++i) {
      EXPECT_EQ(lines[i].start, k.to);
      EXPECT_NEAR(Vector3::Distance(lines[i].start, lines[i].end), Waypoint::kArrowLength, 1e-4f);
      EXPECT_LT(Vector3::Distance(lines[i].end, Vector3::Zero()), Vector3::Distance(k.to, {}));
    }
  }

  // A copy of a selected waypoint has its own one decoration and no
  // outline of the original's.
  f.editor().SetSelection(a->gameObject());
  f.editor().DuplicateSelection();
  engine::GameObject* copy = f.editor().ActiveSceneObject();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, a->gameObject());
  f.editor().ClearSelection();
  f.Frames(1);
  std::vector<builder::GizmoWaypoint*> gizmos;
  copy->GetComponentsInChildren(gizmos, true);
  EXPECT_EQ(gizmos.size(), 1u);
  std::vector<builder::BoundsHighlight*> outlines;
  copy->GetComponentsInChildren(outlines, true);
  EXPECT_TRUE(outlines.empty());
  copy->scene()->Destroy(copy);
  f.Frames(1);

  // A deleted neighbour draws nothing from the frame it is deleted in.
  b->gameObject()->scene()->Destroy(b->gameObject());
  lines = f.FrameLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].end, (Vector3{0, 0, 10}));
}

TEST(ModeCursor, EachNavigationModeShowsItsCursorAtThePointerAndIdleShowsNone) {
  Decorations f;
  f.UseInput();
  builder::BuilderFrame::width = 640;
  builder::BuilderFrame::height = 480;
  builder::SceneCamera& cam = f.camera();
  auto* view = static_cast<builder::BuilderView*>(f.app->otherScene());
  auto* image = view->ui().canvas().root().Find<ui::Image>("Mode Cursor");
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->raycastTarget);  // never takes the pointer from the scene
  struct Case {
    const char* what;
    int button;  // 1 left, 2 right, 3 middle, 0 none
    bool alt;
    float wheel;
    builder::ViewTool mode;
    std::shared_ptr<const engine::Texture> builder::SceneCamera::*cursor;
  };
  using SC = builder::SceneCamera;
  const Case cases[] = {
      {"right: look", 2, false, 0, builder::ViewTool::Look, &SC::LookCursor},
      {"middle: pan", 3, false, 0, builder::ViewTool::Pan, &SC::PanCursor},
      {"Alt + left: orbit", 1, true, 0, builder::ViewTool::Orbit, &SC::OrbitCursor},
      {"Alt + right: dolly", 2, true, 0, builder::ViewTool::Dolly, &SC::DollyCursor},
      {"wheel: no mode", 0, false, 3, builder::ViewTool::None, nullptr},
      {"nothing held", 0, false, 0, builder::ViewTool::None, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    f.input.BeginFrame();
    f.input.SetKey(engine::Key::LeftAlt, k.alt);
    if (k.button) f.input.SetMouseButton(k.button, true);
    f.input.Scroll(k.wheel);
    // The pointer at (200, 150) from the top left: 330 from the bottom.
    f.input.MoveMouse({200, 150}, {3, 2});
    cam.LateUpdate();
    EXPECT_EQ(cam.CameraState, k.mode);
    builder::ModeCursor::Show(cam, *image, builder::BuilderFrame::Pointer(), 480);
    EXPECT_EQ(cam.mouseCursorRect, (engine::Rect{192, 142, 64, 64}));
    EXPECT_EQ(image->active, k.cursor != nullptr);
    if (k.cursor) {
      ASSERT_NE(cam.*(k.cursor), nullptr);
      EXPECT_EQ(image->texture, cam.*(k.cursor));
      EXPECT_EQ(image->texture->picture().width, builder::SceneCamera::cursorIconSize);
    }
    if (k.button) f.input.SetMouseButton(k.button, false);
    f.input.SetKey(engine::Key::LeftAlt, false);
  }
  // The four pictures differ, and are clear around their strokes.
  std::set<std::vector<uint8_t>> pictures;
  for (auto p : {cam.LookCursor, cam.PanCursor, cam.OrbitCursor, cam.DollyCursor}) {
    pictures.insert(p->picture().rgba);
    EXPECT_EQ(p->picture().rgba[3], 0);
  }
  EXPECT_EQ(pictures.size(), 4u);
}

}  // namespace
}  // namespace qw
