// The editor manager without a window: the undo history replayed step by
// step, its limit and its coalescing, selection by click and by box, mesh
// picking, and delete and duplicate.
#include <gtest/gtest.h>

#include "builder/BoundsHighlight.h"
#include "builder/ViewMath.h"
#include "foundation/WorldBuilderHooks.h"
#include "tests/builder/BuilderFixture.h"
#include "world/ShManager.h"

namespace qw {
namespace {

using builder::EditorManager;
using builder::SelectionMode;
using engine::Vector3;

// The x of the one pad the history tests move about: the scene's state.
struct HistoryScene : test::BuilderFixture {
  // The pad is placed without recording a step. The first row of the history table expects no
  // snapshots and an index of -1, so a recorded step here would shift every row after it.
  HistoryScene() {
    OpenFromMainMenu();
    Pad({0, 0, 0});
    Frames(1);
  }
  // Looks the pad up on each call, so callers need not assume that the same object survives an
  // undo. With no object or with several placed it gives null.
  engine::GameObject* Only() const {
    auto placed = MapPlacement::ActivePlacedObjects(map());
    return placed.size() == 1 ? placed[0] : nullptr;
  }
  // -1 stands for "not exactly one pad". The edits in these tests use x values of 0 and up, so it
  // can't be mistaken for a real state.
  float State() const {
    engine::GameObject* o = Only();
    return o ? o->transform()->position().x : -1;
  }
  // A recorded edit: the step first, then the change.
  void Edit(float x) {
    // The snapshot is taken before the move, so it holds the state an undo goes back to: Edit(1)
    // on the fresh scene stores 0 and leaves the pad at 1. In the other order it would store the
    // new x and the undo would change nothing.
    editor().AppendHistory(false);
    Only()->transform()->SetPosition({x, 0, 0});
  }
  // Reads the x out of each snapshot, in the order of the history. An EXPECT does not stop at a
  // failure, so an empty snapshot is turned into -1 instead of being indexed.
  std::vector<float> Snapshots() const {
    std::vector<float> xs;
    for (const auto& s : editor().history) {
      EXPECT_EQ(s.size(), 1u);
      xs.push_back(s.empty() ? -1 : s[0]->position.x);
    }
    return xs;
  }
};

// An undo from the newest state first stores that state: {0, 1} becomes {0, 1, 2}, which gives the
// redo something to return to. The second undo moves the index alone. An edit made while undone
// cuts the snapshots from the index on and stores the current state: at index 1 of {0, 1, 2},
// Edit(3) leaves {0} and adds 1, giving {0, 1}.
TEST(EditorManagerHistory, ReplaysTheTableOfEditsUndosAndRedos) {
  HistoryScene f;
  EditorManager& m = f.editor();
  struct Row {
    const char* step;
    std::vector<float> snapshots;
    // The index alone does not tell whether an undo is possible: after "edit 1" it is 0 and an
    // undo can run, after the second undo it is 0 as well and none can. The undone flag tells the
    // two apart.
    int index;
    bool undone;
    float scene;
    bool canUndo, canRedo;
  };
  // States: S0 = 0, S1 = 1, S2 = 2, S3 = 3.
  const std::vector<std::pair<std::function<void()>, Row>> table = {
      {[] {}, {"start", {}, -1, false, 0, false, false}},
      {[&] { f.Edit(1); }, {"edit 1", {0}, 0, false, 1, true, false}},
      {[&] { f.Edit(2); }, {"edit 2", {0, 1}, 1, false, 2, true, false}},
      {[&] { m.Undo(); }, {"undo", {0, 1, 2}, 1, true, 1, true, true}},
      {[&] { m.Undo(); }, {"undo", {0, 1, 2}, 0, true, 0, false, true}},
      {[&] { m.Redo(); }, {"redo", {0, 1, 2}, 1, true, 1, true, true}},
      {[&] { f.Edit(3); }, {"edit 3", {0, 1}, 1, false, 3, true, false}},
      {[&] { m.Undo(); }, {"undo", {0, 1, 3}, 1, true, 1, true, true}},
  };
  // The rows build on one another in the same scene, so each expects the state its predecessors
  // left. Inserting or moving a row changes what the later ones must expect.
  for (const auto& [act, row] : table) {
    act();
    SCOPED_TRACE(row.step);
    EXPECT_EQ(f.Snapshots(), row.snapshots);
    EXPECT_EQ(m.historyIndex, row.index);
    EXPECT_EQ(m.undone, row.undone);
    EXPECT_EQ(f.State(), row.scene);
    EXPECT_EQ(m.CanUndo(), row.canUndo);
    EXPECT_EQ(m.CanRedo(), row.canRedo);
  }
}

// The end state is the number of edits less nine. With 9 edits that is the starting state 0; with
// 10 the state 0 is out of reach and the undos stop at 1; with 14 they stop at 5.
TEST(EditorManagerHistory, NineUndosAreTheMostAndEndAfterTheEditTenBack) {
  struct Case {
    int edits;
    float after;  // the state the undos end at
  };
  for (const Case c : {Case{9, 0}, Case{10, 1}, Case{14, 5}}) {
    HistoryScene f;
    SCOPED_TRACE(c.edits);
    for (int i = 1; i <= c.edits; ++i) f.Edit(static_cast<float>(i));
    int undos = 0;
    while (f.editor().CanUndo()) {
      f.editor().Undo();
      ++undos;
    }
    EXPECT_EQ(undos, 9);
    EXPECT_EQ(f.State(), c.after);
    f.editor().Undo();  // nothing more to undo
    EXPECT_EQ(f.State(), c.after);
    // The redo also proves that the refused undo left the index alone. After 14 edits the pad
    // stands at 5 and must go to 6; had the index slipped one further back, the redo would end at
    // 5 again.
    f.editor().Redo();
    EXPECT_EQ(f.State(), c.after + 1);
  }
}

// AppendHistory takes the component that makes the edit, and a run of edits by the same one keeps
// the snapshot from before the first. So one undo goes from 5 straight to 0, and the redo returns
// to 5 because the undo stored the live state.
TEST(EditorManagerHistory, EditsOfOneWidgetMakeOneStepAndAnotherEditStartsAnew) {
  HistoryScene f;
  EditorManager& m = f.editor();
  engine::Component* widget = f.Only()->transform();  // stands in for a value widget
  engine::Component* other = f.Only()->GetComponents<engine::Component>().back();
  // The pad must carry a second component besides its transform. If both pointers were the same,
  // the last edit below would join the step before it.
  ASSERT_NE(widget, other);
  // Same order as HistoryScene::Edit, but the step names its source.
  auto edit = [&](engine::Component* by, float x) {
    m.AppendHistory(false, by);
    f.Only()->transform()->SetPosition({x, 0, 0});
  };
  for (int i = 1; i <= 5; ++i) edit(widget, static_cast<float>(i));
  EXPECT_EQ(m.history.size(), 1u);
  m.Undo();
  EXPECT_EQ(f.State(), 0);
  EXPECT_FALSE(m.CanUndo());
  m.Redo();
  EXPECT_EQ(f.State(), 5);
  // After the undo a new widget edit is a step; a gizmo drag between two
  // edits of one widget splits them.
  edit(widget, 6);
  // Joins the step of the edit to 6, so the value 6 appears in no snapshot.
  edit(widget, 7);
  // The start of a drag records a step of its own, here with x = 7, and ends the widget's run. The
  // edit to 8 therefore records again although the same widget makes it.
  f.editor().OnHandleBegin(TransformStruct(*f.Only()->transform()));
  f.Only()->transform()->SetPosition({7.5f, 0, 0});
  edit(widget, 8);
  edit(other, 9);
  // Each value is the x just before a step: 0 before the first run, 5 before the edit to 6, 7
  // before the drag, 7.5 before the edit to 8, and 8 before the other component's edit.
  EXPECT_EQ(f.Snapshots(), (std::vector<float>{0, 5, 7, 7.5f, 8}));
}

TEST(EditorManagerEdits, DeleteAndDuplicateWithNothingSelectedRecordNothing) {
  HistoryScene f;
  EditorManager& m = f.editor();
  f.Edit(1);
  // One step is already in the history, so a snapshot added by either empty call would show as a
  // size of 2 or an index of 1.
  m.DeleteSelection();
  m.DuplicateSelection();
  EXPECT_EQ(m.history.size(), 1u);
  EXPECT_EQ(m.historyIndex, 0);

  m.SetSelection(f.Only());
  m.DuplicateSelection();
  f.Frames(1);
  auto placed = MapPlacement::ActivePlacedObjects(f.map());
  ASSERT_EQ(placed.size(), 2u);
  ASSERT_EQ(m.Selection().size(), 1u);
  // The copy takes over the selection, and it comes after its source in the list of placed
  // objects.
  EXPECT_EQ(m.ActiveSceneObject(), placed[1]);
  // The copy starts with its own outline only.
  std::vector<builder::BoundsHighlight*> outlines;
  placed[1]->GetComponentsInChildren<builder::BoundsHighlight>(outlines, true);
  // The source was selected, and so outlined, when it was copied. An outline copied along with it
  // would make two here.
  EXPECT_EQ(outlines.size(), 1u);
  EXPECT_EQ(placed[0]->GetComponent<builder::BoundsHighlight>(), nullptr);
  m.DeleteSelection();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 1u);
  EXPECT_TRUE(m.Selection().empty());
  // The delete recorded a step before it removed the copy, so one undo restores both objects.
  m.Undo();
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 2u);
}

TEST(EditorManagerSelection, ReplaceAddAndRemoveKeepTheOrderAndTheOutlines) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  engine::GameObject* a = f.Pad({-20, 0, 0});
  engine::GameObject* b = f.Pad({0, 0, 0});
  engine::GameObject* c = f.Pad({20, 0, 0});
  EditorManager& m = f.editor();
  int changes = 0;
  m.OnSelectionChange.Add([&] { ++changes; });
  m.SetSelection({b, a}, SelectionMode::Replace);
  // The order given is kept, b before a, and the first entry is the active object.
  EXPECT_EQ(m.Selection(), (std::vector<engine::GameObject*>{b, a}));
  EXPECT_EQ(m.ActiveSceneObject(), b);
  EXPECT_EQ(changes, 3);  // two additions, then once more at the end
  m.SetSelection({c, a}, SelectionMode::Add);
  // a is already selected and keeps its place; c alone is appended.
  EXPECT_EQ(m.Selection(), (std::vector<engine::GameObject*>{b, a, c}));
  m.SetSelection({b}, SelectionMode::Remove);
  // Removing the active object passes its role to the next in order.
  EXPECT_EQ(m.ActiveSceneObject(), a);
  EXPECT_EQ(b->GetComponent<builder::BoundsHighlight>(), nullptr);
  EXPECT_NE(a->GetComponent<builder::BoundsHighlight>(), nullptr);
  EXPECT_FALSE(f.handle().isHidden);
  changes = 0;
  m.ClearSelection();
  m.ClearSelection();
  // The second clear finds nothing selected and raises no event.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(f.handle().isHidden);
}

TEST(EditorManagerPicking, TheNearestFrontFaceWinsAndTheCubeStandsInForMeshlessObjects) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  // A ray down the z axis through two pads in a row and a bare object.
  engine::GameObject* near = f.Pad({0, 0, 10});
  f.Pad({0, 0, 20});
  const builder::Ray ray{{0, 0.02f, -5}, {0, 0, 1}};
  engine::GameObject* hit = nullptr;
  Vector3 at;
  ASSERT_TRUE(f.editor().ObjectRaycast(ray, hit, at));
  EXPECT_EQ(hit, near);
  // The hit lies on the side of the pad that faces the ray, so before its centre at z = 10.
  EXPECT_LT(at.z, 10);
  engine::GameObject* bare = f.map().scene().CreateObject("Marker");
  bare->transform()->SetParent(f.map().PlacesRoot()->GetChild(0), false);
  // The position is set after the parent, so it holds in the world whatever the parent's own
  // transform is. At z = 2 the marker stands in front of both pads.
  bare->transform()->SetPosition({0, 0, 2});
  ASSERT_TRUE(f.editor().ObjectRaycast(ray, hit, at));
  EXPECT_EQ(hit, bare) << hit->name() << " at " << at.z;
  // A marker without a mesh is picked as a unit cube around its position, whose near face is at 2
  // - 0.5 = 1.5.
  EXPECT_NEAR(at.z, 1.5f, 1e-4);
}

TEST(EditorManagerPicking, EveryPrimitiveIsPickedOnTheSideFacingTheRay) {
  engine::Scene scene;
  engine::GameObject* o = scene.CreateObject("Shape");
  o->transform()->SetPosition({0, 0, 10});
  for (const char* name : {"box", "sphere", "cylinder", "capsule"}) {
    SCOPED_TRACE(name);
    const engine::Mesh mesh(name);
    float d = 0;
    ASSERT_TRUE(
        EditorManager::MeshRaycast(mesh, *o->transform(), {{0.05f, 0.05f, 0}, {0, 0, 1}}, d));
    // The shapes reach 0.5 towards the ray from z = 10, so the distance is about 9.5. The
    // tolerance covers curved sides: 0.05 off the axis in x and y, the sphere's surface is at
    // about 9.505.
    EXPECT_NEAR(d, 9.5f, 0.02f);
    // From inside, the shell faces away: nothing is hit.
    EXPECT_FALSE(
        EditorManager::MeshRaycast(mesh, *o->transform(), {{0.05f, 0.05f, 10}, {0, 0, 1}}, d));
  }
}

TEST(EditorManagerPicking, MeshRaycastTakesTheNearestTriangleAndNeverABackFace) {
  engine::Scene scene;
  engine::GameObject* o = scene.CreateObject("Two Walls");
  engine::Mesh mesh("Two Walls");
  // The far wall comes first in index order; both face the ray (-z).
  mesh.vertices = {{-1, -1, 5}, {-1, 1, 5}, {1, -1, 5}, {-1, -1, 2}, {-1, 1, 2}, {1, -1, 2}};
  // The wall at z = 5 is tested first, so a search that stopped at its first hit would return 5
  // instead of 2.
  mesh.triangles = {0, 1, 2, 3, 4, 5};
  // The point (-0.5, -0.5) is inside both triangles, whose long edge runs along x + y = 0. The
  // object stays at the origin, so the mesh's coordinates are the world's.
  const builder::Ray ray{{-0.5f, -0.5f, 0}, {0, 0, 1}};
  float d = 0;
  ASSERT_TRUE(EditorManager::MeshRaycast(mesh, *o->transform(), ray, d));
  EXPECT_NEAR(d, 2, 1e-5);
  // Seen from behind, the same triangles are missed.
  const builder::Ray back{{-0.5f, -0.5f, 9}, {0, 0, -1}};
  EXPECT_FALSE(EditorManager::MeshRaycast(mesh, *o->transform(), back, d));
}

TEST(EditorManagerSelection, ClicksSelectAndShiftOrCtrlOnEmptySpaceKeepTheSelection) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  engine::GameObject* pad = f.Pad({0, 0, 0});
  f.Frames(1);
  EditorManager& m = f.editor();
  builder::SceneCamera& cam = f.camera();
  // Ten up, ten back and pitched down by 45 degrees, the camera looks straight at the pad.
  cam.transform()->SetPositionAndRotation({0, 10, -10}, engine::Quaternion::Euler(45, 0, 0));
  f.UseInput();
  builder::BuilderFrame::width = 640;
  builder::BuilderFrame::height = 480;
  const builder::View view = cam.view();
  const engine::Vector3 onPad = view.WorldToScreen({0, 0, 0});
  // Press and release fall in one update with no move between, which makes a click. The input is
  // emptied first so that a key held for the last click does not carry over. WorldToScreen counts
  // y from the bottom and MoveMouse from the top, hence 480 - y.
  auto click = [&](engine::Vector2 bottomLeft, engine::Key held) {
    f.input = {};
    if (held != engine::Key::None) f.input.SetKey(held, true);
    f.input.MoveMouse({bottomLeft.x, 480 - bottomLeft.y}, {});
    f.input.SetMouseButton(1, true);
    f.input.SetMouseButton(1, false);
    m.Update();
  };
  click({onPad.x, onPad.y}, engine::Key::None);
  EXPECT_EQ(m.ActiveSceneObject(), pad);
  for (engine::Key k : {engine::Key::LeftShift, engine::Key::LeftCtrl}) {
    click({5, 470}, k);  // the sky
    EXPECT_EQ(m.ActiveSceneObject(), pad);
  }
  // The pad is selected here, so Ctrl takes it out. Shift then adds it to an empty selection, and
  // a plain click on empty space clears it.
  click({onPad.x, onPad.y}, engine::Key::LeftCtrl);
  EXPECT_EQ(m.ActiveSceneObject(), nullptr);
  click({onPad.x, onPad.y}, engine::Key::LeftShift);
  EXPECT_EQ(m.ActiveSceneObject(), pad);
  click({5, 470}, engine::Key::None);
  EXPECT_EQ(m.ActiveSceneObject(), nullptr);
  EXPECT_TRUE(f.handle().isHidden);
}

TEST(EditorManagerSelection, ABoxFollowsThePointerAndAOnePixelMoveIsABox) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  engine::GameObject* left = f.Pad({-30, 0, 0});
  engine::GameObject* right = f.Pad({30, 0, 0});
  f.Frames(1);
  EditorManager& m = f.editor();
  f.camera().transform()->SetPositionAndRotation({0, 60, -60}, engine::Quaternion::Euler(45, 0, 0));
  f.UseInput();
  builder::BuilderFrame::width = 640;
  builder::BuilderFrame::height = 480;
  const builder::View view = f.camera().view();
  const engine::Vector3 l = view.WorldToScreen(left->transform()->position());
  const engine::Vector3 r = view.WorldToScreen(right->transform()->position());
  // Plays one frame: button 1 presses, -1 releases and 0 leaves the button as it was. Unlike the
  // click helper it keeps the input between frames, so a button stays down until it is released,
  // while Ctrl is set anew each time.
  auto frame = [&](engine::Vector2 at, int button, engine::Key held = engine::Key::None) {
    f.input.BeginFrame();
    f.input.SetKey(engine::Key::LeftCtrl, held == engine::Key::LeftCtrl);
    f.input.MoveMouse({at.x, 480 - at.y}, {});
    if (button == 1) f.input.SetMouseButton(1, true);
    if (button == -1) f.input.SetMouseButton(1, false);
    m.Update();
  };
  // Pressed left of the left pad, dragged past it: the box takes it.
  frame({l.x - 10, l.y - 10}, 1);
  frame({l.x + 10, l.y + 10}, 0);  // the first move starts the box
  EXPECT_TRUE(m.mMouseDragging);
  EXPECT_TRUE(m.Selection().empty());
  // The pointer does not move here. The frame that starts the box selects nothing yet; the next
  // one applies it.
  frame({l.x + 10, l.y + 10}, 0);
  EXPECT_EQ(m.Selection(), std::vector<engine::GameObject*>{left});
  // On over the right one the selection follows the box live.
  frame({r.x + 10, r.y + 10}, 0);
  EXPECT_EQ(m.Selection(), (std::vector<engine::GameObject*>{left, right}));
  frame({r.x + 10, r.y + 10}, -1);
  EXPECT_FALSE(m.mMouseDragging);
  EXPECT_EQ(m.Selection().size(), 2u);
  // Ctrl + box takes the boxed objects out.
  frame({r.x - 10, r.y - 10}, 1, engine::Key::LeftCtrl);
  // Starts the box; the same position is played again below so that the box is applied before the
  // release.
  frame({r.x + 10, r.y + 10}, 0, engine::Key::LeftCtrl);
  frame({r.x + 10, r.y + 10}, 0, engine::Key::LeftCtrl);
  frame({r.x + 10, r.y + 10}, -1, engine::Key::LeftCtrl);
  EXPECT_EQ(m.Selection(), std::vector<engine::GameObject*>{left});
  // A press and a release one pixel apart on the right pad is a box, not a
  // click: the right pad is not selected.
  frame({r.x, r.y}, 1);
  frame({r.x + 1, r.y}, 0);
  // The release comes right after the frame that started the box, so no frame applies it and the
  // left pad stays selected from before.
  frame({r.x + 1, r.y}, -1);
  EXPECT_NE(m.ActiveSceneObject(), right);
  EXPECT_EQ(m.Selection(), std::vector<engine::GameObject*>{left});
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(EditorManagerScene, LeavingWithASelectionAndLinesGoesBackToTheMainMenu) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  engine::GameObject* pad = f.Pad({0, 0, 0});
  f.editor().SetSelection(pad);
  DebugLines::DrawLine({0, 0, 0}, {0, 5, 0}, engine::Color::White(), 60);
  f.Frames(2);
  // Without this the null checks below could pass in a client that was not in the builder at all.
  ASSERT_TRUE(ShManager::isBuilder);
  SceneManager::SceneLoader()(0);
  f.Frames(2);
  EXPECT_EQ(f.app->otherScene(), nullptr);
  // These two pointers are global, so one left set would outlive the scene it belongs to.
  EXPECT_EQ(builder::EditorManager::Current(), nullptr);
  EXPECT_EQ(WorldBuilderHooks::Current(), nullptr);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<MainMenu>() != nullptr; }));
}

}  // namespace
}  // namespace qw
