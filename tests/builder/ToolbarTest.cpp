// The builder's toolbar without a window: its controls and tooltips, the
// rules that enable them, the snap sizes, the place field, the map files'
// new, load and save (the name rule, the checks that delete, a failed
// save), autosave on a simulated clock, and the exit that asks first when
// the map has changes that were not saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/ExitPrompt.h"
#include "builder/LayersDialog.h"
#include "builder/Toolbar.h"
#include "client/interface/FileDialog.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "foundation/Paths.h"
#include "tests/builder/BuilderFixture.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using builder::Toolbar;
using engine::Vector3;

// Opens the builder from the main menu and runs one frame before a test's body starts, so the
// toolbar and its controls can be used from the first line of each test.
struct ToolbarScene : test::BuilderFixture {
  ToolbarScene() {
    OpenFromMainMenu();
    Frames(1);
  }
  // Current() is dereferenced unchecked, so this may be called only while the builder is open. The
  // exit test stops using it once the builder has been left.
  Toolbar& toolbar() const { return *Toolbar::Current(); }
  // The cast is unchecked too: it relies on the app's other scene being the builder's view, which
  // holds as long as the builder is open.
  InterfaceRoot& host() const {
    return static_cast<builder::BuilderView*>(app->otherScene())->ui();
  }
  // Looks a control up by its class. The check is an EXPECT because ASSERT_NE returns without a
  // value, which a function with a result cannot do.
  template <class T>
  T& Control() const {
    T* c = toolbar().Get<T>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Finds an open dialog of the given class under the builder's interface. Dialogs already marked
  // destroyed are passed over, whether the mark is on the component or on its object, so null
  // means that none is open, even if a closed one is still in the tree.
  template <class P>
  P* Open() const {
    std::vector<P*> all;
    host().uiObject()->GetComponentsInChildren<P>(all, true);
    for (P* p : all)
      if (!p->destroyed() && !p->gameObject()->destroyed()) return p;
    return nullptr;
  }
};

TEST(Toolbar, NineteenControlsWithTheirTooltipsInOrder) {
  ToolbarScene f;
  std::vector<std::string> tips;
  for (const auto& b : f.toolbar().buttons()) tips.push_back(b->Tooltip());
  // The whole list is compared at once, so a control that is added, moved or reworded fails here
  // and the expected list must change with it.
  EXPECT_EQ(tips, (std::vector<std::string>{
                      "Position (W)", "Rotate (E)", "Scale (R)", "Snapping (Ctrl + S)",
                      "Set position snap size", "Undo (Ctrl + Z)", "Redo (Ctrl + Y)",
                      "Remove Selection (Delete)", "Duplicate (Ctrl + D)",
                      "Set current interior (click-drag to change)", "Set visible Layers",
                      "Draw All Gizmos", "Render Overdraw", "Toggle visibility", "Autosave",
                      "Discard changes and open new scene", "Load Existing Level", "Save Scene",
                      "Exit World Builder"}));
}

TEST(Toolbar, ATooltipNearTheRightEdgeEndsAtTheEdge) {
  struct Case {
    float screen, x, width, shift;
  };
  // The shift is zero while the tooltip fits, and otherwise minus the part that sticks out. 800 +
  // 200 ends exactly at 1000 and stays; 900 + 250 = 1150 is 150 too far and gives -150; 590 + 100
  // = 690 on a screen of 600 gives -90.
  for (const Case& c : {Case{1000, 100, 200, 0}, Case{1000, 800, 200, 0},
                        Case{1000, 900, 250, -150}, Case{600, 590, 100, -90}})
    EXPECT_EQ(builder::ToolbarButton::TooltipShift(c.screen, c.x, c.width), c.shift) << c.x;

  // The place field's tooltip stays away after a click until the pointer
  // has left and come back.
  ToolbarScene f;
  auto& place = f.Control<builder::Interior>();
  place.OnPointerEntered();
  EXPECT_NE(place.tooltipObject, nullptr);
  EXPECT_EQ(place.tooltipObject->text(), "Set current interior (click-drag to change)");
  place.OnPointerClicked();
  EXPECT_EQ(place.tooltipObject, nullptr);
  place.OnPointerEntered();
  EXPECT_EQ(place.tooltipObject, nullptr);
  place.OnPointerLeft();
  place.OnPointerEntered();
  EXPECT_NE(place.tooltipObject, nullptr);
}

TEST(Toolbar, ButtonsFollowTheGizmoTheHistoryAndTheSelection) {
  ToolbarScene f;
  auto& pos = f.Control<builder::PositionToolButton>();
  auto& rot = f.Control<builder::RotateToolButton>();
  auto& scl = f.Control<builder::ScaleToolButton>();
  auto& undo = f.Control<builder::UndoButton>();
  auto& redo = f.Control<builder::RedoButton>();
  auto& del = f.Control<builder::DeleteButton>();
  auto& dup = f.Control<builder::DuplicateButton>();
  // Asks the buttons anew on each call, in the order position, rotate, scale, undo, redo, delete,
  // duplicate. The expected lists below are read in that order.
  auto states = [&] {
    return std::vector<bool>{pos.Enabled(),  rot.Enabled(), scl.Enabled(), undo.Enabled(),
                             redo.Enabled(), del.Enabled(), dup.Enabled()};
  };
  // At start: nothing selected, nothing to undo.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, false, false}));

  engine::GameObject* pad = f.Pad({0, 0, 0});
  f.editor().SetSelection(pad);
  // With a selection, the tool in use is the one whose button is disabled: position here, and
  // rotate after the click below. Delete and duplicate need just the selection.
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true, false, false, true, true}));
  static_cast<ui::Button*>(rot.selectable)->Click();
  EXPECT_EQ(f.handle().tool, builder::Tool::Rotate);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, true, false, false, true, true}));

  static_cast<ui::Button*>(dup.selectable)->Click();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 2u);
  EXPECT_TRUE(undo.Enabled());
  static_cast<ui::Button*>(undo.selectable)->Click();
  f.Frames(1);
  // One pad is left rather than none: the oldest snapshot already holds the pad placed by hand, so
  // the undo takes back the duplicate alone.
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 1u);
  EXPECT_FALSE(undo.Enabled()) << "back at the oldest snapshot";
  EXPECT_TRUE(redo.Enabled());
  EXPECT_EQ(states()[0] || states()[1] || states()[2], false) << "the undo cleared the selection";
  static_cast<ui::Button*>(redo.selectable)->Click();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 2u);
  // The undo cleared the selection and delete is disabled without one, so an object is selected
  // again first. It is taken from the map's present list, not from the pointer kept since the
  // start.
  f.editor().SetSelection(MapPlacement::ActivePlacedObjects(f.map())[1]);
  static_cast<ui::Button*>(del.selectable)->Click();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 1u);
  EXPECT_FALSE(redo.Enabled()) << "a new edit drops the redo steps";
}

TEST(Toolbar, SnapSizesHalveFromOneMetreAndTheSnappingToggleSetsTheManager) {
  ToolbarScene f;
  auto& size = f.Control<builder::SetSnapSize>();
  EXPECT_EQ(size.dropdown->value(), 0);
  struct Case {
    int entry;
    float step;
  };
  // Entry n stands for 1 / 2^n metres, so entry 3 is 0.125 and entry 5 is 0.03125. These are
  // powers of two, which a float holds exactly, so comparing with EXPECT_EQ is sound.
  for (const Case& c :
       {Case{0, 1}, Case{1, 0.5f}, Case{2, 0.25f}, Case{3, 0.125f}, Case{5, 0.03125f}}) {
    size.dropdown->SetValue(c.entry);
    EXPECT_EQ(f.handle().positionSnapValue, c.step) << c.entry;
  }
  auto& snapping = f.Control<builder::SnappingToggle>();
  EXPECT_TRUE(snapping.toggle->isOn());
  snapping.toggle->SetIsOn(false);
  EXPECT_FALSE(f.editor().snapping);
}

TEST(Toolbar, ThePlaceFieldTakesDigitsOnlyAndNeverGoesBelowPlaceZero) {
  ToolbarScene f;
  auto& place = f.Control<builder::Interior>();
  EXPECT_EQ(place.input->text(), "0");
  SceneManager& sm = *SceneManager::Current();
  struct Case {
    std::string typed, shown;
    int place;
  };
  // Text that is no number shows place 0; the field then shows the place.
  for (const Case& c :
       {Case{"2", "2", 2}, Case{"-3", "3", 3}, Case{"x", "0", 0}, Case{"07", "7", 7}}) {
    // The minus is dropped as it is no digit, so "-3" becomes place 3 and is not cut to 0. "07"
    // comes back as "7" because the field is rewritten from the place number.
    place.input->SetText(c.typed);
    EXPECT_EQ(place.input->text(), c.shown) << c.typed;
    EXPECT_EQ(sm.currentInterior, c.place) << c.typed;
  }
  // A drag left from place 2 by 50 pixels stops at 0.
  place.input->SetText("2");
  // One event object is reused for the whole drag. BeginDrag fixes place 2 as the start, and each
  // Drag adds its delta to a running sum, so the place is 2 plus one for each full 10 pixels.
  ui::PointerEvent e;
  e.type = ui::PointerEvent::Type::BeginDrag;
  place.input->onPointer(e);
  e.type = ui::PointerEvent::Type::Drag;
  // Five steps left of place 2 would be -3, which is cut to 0.
  e.delta = {-50, 0};
  place.input->onPointer(e);
  EXPECT_EQ(place.input->text(), "0");
  EXPECT_EQ(sm.currentInterior, 0);
  // The cut applies to the place and not to the sum, which is now -50 + 25 = -25. The pointer has
  // to come back over the distance it overshot before the place moves again.
  e.delta = {25, 0};  // 10 pixels a step
  place.input->onPointer(e);
  EXPECT_EQ(sm.currentInterior, 0) << "still -25 pixels from place 2";
  // The sum is -25 + 40 = 15, one full step and a half that does not count, so 2 + 1 = 3. Had the
  // sum been held at -20, where place 0 is reached, it would now be 45 and the place 6.
  e.delta = {40, 0};  // 15 pixels right of the start
  place.input->onPointer(e);
  EXPECT_EQ(sm.currentInterior, 3);
  // The manager's switch shows in the field; no undo step, no selection change.
  f.editor().SetInterior(4);
  EXPECT_EQ(place.input->text(), "4");
  EXPECT_FALSE(f.editor().CanUndo());
}

TEST(Toolbar, SavedNamesEndWithTheExtensionInItsOwnLetters) {
  struct Case {
    std::string chosen, saved;
  };
  // The ending is added unless the name already ends with exactly ".qwm". Capitals do not count as
  // the extension, nor does ".qwm" in a folder's name or in the middle of the file's name.
  for (const Case& c :
       {Case{"City", "City.qwm"}, Case{"City.qwm", "City.qwm"}, Case{"City.QWM", "City.QWM.qwm"},
        Case{"maps.qwm/City", "maps.qwm/City.qwm"}, Case{"City.qwm.bak", "City.qwm.bak.qwm"}})
    EXPECT_EQ(builder::SaveSceneButton::SavePath(c.chosen), c.saved) << c.chosen;
}

TEST(Toolbar, ACheckedSaveThatDeletesCanBeUndoneAndAFailedSaveSaysSo) {
  ToolbarScene f;
  auto& save = f.Control<builder::SaveSceneButton>();
  f.Pad({1, 0, 1});
  f.Pad({6000, 0, 0});  // beyond the camera's far clip
  f.Frames(1);
  // The name is given without its extension, and the test does not create the folder "Out": the
  // save has to supply both.
  const fs::path file = f.dir.path / "Out" / "City";
  engine::LogCapture log;
  ASSERT_TRUE(save.Save(file.string()));
  EXPECT_TRUE(fs::exists(f.dir.path / "Out" / "City.qwm"));
  EXPECT_TRUE(log.Contains("[BLDR] Object deleted (Null or too far): "));
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 1u);
  EXPECT_EQ(f.toolbar().status()->text(), "Saved " + (f.dir.path / "Out" / "City.qwm").string());
  // The deletion made by the save's check is a step in the history like an edit by hand, so one
  // undo restores the far pad.
  f.editor().Undo();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 2u) << "Undo brings it back";

  // A save that cannot be written says so and is no save.
  const double before = f.map().map().lastSaveTime;
  // "Blocker" is a plain file, and the path below uses it as a folder. No file can be created
  // under it, so the write must fail.
  ASSERT_TRUE(f.dir.Write("Blocker", "x"));
  f.Pad({2, 0, 2});
  EXPECT_FALSE(save.Save((f.dir.path / "Blocker" / "City").string()));
  EXPECT_TRUE(log.Contains("[BLDR] Failed writing level: "));
  EXPECT_EQ(f.toolbar().status()->text(),
            "Failed writing level: " + (f.dir.path / "Blocker" / "City.qwm").string());
  // The time of the last save must stay as it was, since autosave measures its three minutes from
  // it.
  EXPECT_EQ(f.map().map().lastSaveTime, before);
  // The mark stays set after the failure, so leaving the builder would still ask first.
  EXPECT_TRUE(f.toolbar().unsavedChanges);
}

TEST(Toolbar, NewLoadAndTheLoadDialogListingFoldersThenMaps) {
  ToolbarScene f;
  f.Pad({1, 0, 1});
  f.Frames(1);
  auto& fresh = f.Control<builder::NewSceneButton>();
  static_cast<ui::Button*>(fresh.selectable)->Click();
  f.Frames(1);
  EXPECT_TRUE(MapPlacement::ActivePlacedObjects(f.map()).empty());
  f.editor().Undo();
  f.Frames(1);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 1u) << "Undo brings the map back";

  ASSERT_TRUE(f.Control<builder::SaveSceneButton>().Save((f.dir.path / "Pick" / "One").string()));
  // This file and the next must be missing from the dialog's rows: one has another extension, the
  // other has the extension in capitals.
  ASSERT_TRUE(f.dir.Write("Pick/notes.txt", "x"));
  ASSERT_TRUE(f.dir.Write("Pick/Old.QWM", "x"));
  fs::create_directories(f.dir.path / "Pick" / "Towns");
  auto& load = f.Control<builder::LoadSceneButton>();
  static_cast<ui::Button*>(load.selectable)->Click();
  auto* dialog = f.Open<FileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->modalWindow.Get()->windowTitle->text(), "Load Scene (*.qwm)");
  EXPECT_EQ(dialog->selectButton->text, "Load");
  EXPECT_EQ(dialog->currentDirectory, fs::current_path().string());
  dialog->SetDirectory((f.dir.path / "Pick").string());
  // Folders come first and carry a slash at the end, then the maps. "Towns/" precedes "One.qwm"
  // although it sorts after it by name.
  EXPECT_EQ(dialog->Rows(), (std::vector<std::string>{"Towns/", "One.qwm"}));
  // Empties the map before loading, so that the single pad awaited below can come only from the
  // file.
  static_cast<builder::NewSceneButton&>(fresh).OpenNewScene();
  f.Frames(1);
  dialog->SetFile((f.dir.path / "Pick" / "One.qwm").string());
  dialog->Select();
  // The load may take several frames, so the test runs until the pad appears instead of counting
  // frames.
  ASSERT_TRUE(f.RunUntil([&] { return MapPlacement::ActivePlacedObjects(f.map()).size() == 1; }));
  EXPECT_FALSE(f.toolbar().unsavedChanges);
  f.editor().Undo();
  f.Frames(1);
  EXPECT_TRUE(MapPlacement::ActivePlacedObjects(f.map()).empty())
      << "Undo goes back before the load";
}

TEST(Toolbar, ExitAsksFirstOnlyWhenTheMapHasUnsavedChanges) {
  ToolbarScene f;
  auto& exit = f.Control<builder::ExitBuilderButton>();
  f.editor().AppendHistory(false);
  f.Pad({1, 0, 1});
  ASSERT_TRUE(f.toolbar().unsavedChanges);
  static_cast<ui::Button*>(exit.selectable)->Click();
  f.Frames(1);
  auto* prompt = f.Open<builder::ExitPrompt>();
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(f.app->otherScene(), nullptr);
  prompt->stayButton->Click();
  f.Frames(2);
  // Null shows that the prompt is gone, as Open passes over destroyed dialogs. The check after it
  // shows that closing the prompt did not close the builder too.
  EXPECT_EQ(f.Open<builder::ExitPrompt>(), nullptr);
  ASSERT_NE(f.app->otherScene(), nullptr) << "staying keeps the builder";

  ASSERT_TRUE(f.Control<builder::SaveSceneButton>().Save((f.dir.path / "Kept").string()));
  EXPECT_FALSE(f.toolbar().unsavedChanges);
  static_cast<ui::Button*>(f.Control<builder::ExitBuilderButton>().selectable)->Click();
  f.Frames(2);
  EXPECT_EQ(f.app->otherScene(), nullptr) << "saved: it leaves at once";
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<MainMenu>() != nullptr; }));
}

TEST(Toolbar, LayerTogglesApplyAtOnceAndAReopenedDialogShowsThem) {
  ToolbarScene f;
  SceneManager& sm = *SceneManager::Current();
  ASSERT_FALSE(sm.layerTypes.empty());
  auto& layers = f.Control<builder::LayersButton>();
  // Something is selected beforehand so that the empty selection after the click proves that
  // opening the dialog cleared it.
  f.editor().SetSelection(f.Pad({0, 0, 0}));
  static_cast<ui::Button*>(layers.selectable)->Click();
  EXPECT_TRUE(f.editor().Selection().empty()) << "the dialog opens with nothing selected";
  auto* dialog = f.Open<builder::LayersDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->modalWindow.Get()->windowTitle->text(), "Visible Layers");
  // There is one toggle for each layer type, in the same order, so an index in one list is valid
  // in the other.
  auto toggles = dialog->Toggles();
  ASSERT_EQ(toggles.size(), sm.layerTypes.size());
  for (size_t i = 0; i < toggles.size(); ++i) EXPECT_EQ(toggles[i]->text, sm.layerTypes[i].name);
  toggles[0]->SetIsOn(false);
  EXPECT_FALSE(sm.layerTypes[0].visible);
  dialog->Close();
  f.Frames(2);
  // The dialog is looked up again after this click because the earlier pointer belongs to the
  // closed one. The new dialog can show the hidden layer because the choice is kept in the scene
  // manager.
  static_cast<ui::Button*>(layers.selectable)->Click();
  dialog = f.Open<builder::LayersDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->Toggles()[0]->isOn());
  EXPECT_EQ(dialog->Toggles().size(), sm.layerTypes.size());
}

TEST(Toolbar, IconsOverdrawAndThePanelSwitch) {
  ToolbarScene f;
  SceneManager& sm = *SceneManager::Current();
  f.Control<builder::GizmoToggle>().toggle->SetIsOn(true);
  EXPECT_TRUE(sm.forceGizmos);
  // Fog is switched on by hand so that overdraw has something to switch off and, when it ends, to
  // restore.
  engine::RenderSettings::Current().fog = true;
  auto& overdraw = f.Control<builder::OverdrawToggle>();
  overdraw.toggle->SetIsOn(true);
  auto* cam = f.camera().gameObject()->GetComponent<engine::Camera>();
  EXPECT_EQ(cam->replacementShader, engine::Camera::Replacement::Overdraw);
  EXPECT_FALSE(engine::RenderSettings::Current().fog);
  overdraw.toggle->SetIsOn(false);
  EXPECT_EQ(cam->replacementShader, engine::Camera::Replacement::None);
  EXPECT_TRUE(engine::RenderSettings::Current().fog);
  engine::RenderSettings::Current().fog = false;

  ui::Element* side = f.toolbar().panel();
  ASSERT_NE(side, nullptr);
  auto& panel = f.Control<builder::PanelToggle>();
  auto* button = static_cast<ui::Button*>(panel.selectable);
  button->Click();
  EXPECT_FALSE(side->ActiveInHierarchy());
  EXPECT_EQ(button->colorMultiplier.r, panel.offColor.r);
  button->Click();
  EXPECT_TRUE(side->ActiveInHierarchy());
  EXPECT_EQ(button->colorMultiplier.r, panel.onColor.r);
}

// Game time on a simulated clock, a minute a frame.
struct AutosaveScene : ToolbarScene {
  // The builder is already open when the clock is exchanged, because the base class is constructed
  // first. The frame at the end runs on the new clock before a test starts counting.
  AutosaveScene() {
    engine::Time::Get().UseClock(clock);
    // Without a higher limit a frame's step of 60 s would be cut to the usual third of a second,
    // and game time would fall behind the clock.
    engine::Time::Get().SetMaximumDeltaTime(100000);
    Frames(1);
  }
  // The time settings are reached through a global access and outlive the fixture, so both are put
  // back. This body runs before the base destructor, so the builder closes under the ordinary
  // clock.
  ~AutosaveScene() {
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  // Runs whole minutes only, one frame each; a fraction is dropped, so 2.5 would run two frames.
  void Minutes(double m) {
    for (int i = 0; i < static_cast<int>(m); ++i) {
      clock->Advance(60);
      Frames(1);
    }
  }
  fs::path File() const { return fs::path(Paths::absoluteMapsPath) / "Autosave.qwm"; }
  // Starts at the present real time, so exchanging the clocks makes no jump. The member is
  // initialised before the constructor's body, which hands it over.
  std::shared_ptr<engine::SimulatedClock> clock =
      std::make_shared<engine::SimulatedClock>(engine::Time::Get().RealtimeNow());
};

TEST(Toolbar, AutosaveNeedsObjectsOutsideAndThreeMinutesSinceTheLastSave) {
  AutosaveScene f;
  auto& autosave = f.Control<builder::AutosaveToggle>();
  auto& save = f.Control<builder::SaveSceneButton>();
  EXPECT_FALSE(autosave.autosave);
  // Objects only in place 1: the outside is empty, nothing is written.
  f.editor().SetInterior(1);
  ASSERT_NE(MapPlacement::Instantiate(f.map(), test::kPadTemplate, 1, {0, 0, 0},
                                      engine::Quaternion::Identity()),
            nullptr);
  f.editor().SetInterior(0);
  autosave.toggle->SetIsOn(true);  // wake-ups at 180, 360, 540, ... s
  engine::LogCapture log;
  // Runs to 420 s, past the wake-ups at 180 s and 360 s, so two chances to save are seen to be
  // passed up.
  f.Minutes(7);
  EXPECT_FALSE(fs::exists(f.File()));
  EXPECT_FALSE(log.Contains("[BLDR] Autosaving.."));

  // Something outside: the wake-up at 540 s saves, unchecked.
  f.Pad({3, 0, 3});
  f.Pad({7000, 0, 0});
  f.Minutes(3);
  ASSERT_TRUE(fs::exists(f.File()));
  EXPECT_TRUE(log.Contains("[BLDR] Autosaving.."));
  EXPECT_FALSE(log.Contains("[BLDR] Object deleted")) << "no checks, nothing deleted";
  // The file is removed after each save that is expected, so that the next check for it tells of a
  // new write.
  fs::remove(f.File());

  // A manual save at 600 s makes the wake-up at 720 s skip.
  ASSERT_TRUE(save.Save((f.dir.path / "Manual").string()));
  // Runs to 720 s, only 120 s after the manual save, which is less than the three minutes
  // required.
  f.Minutes(2);
  EXPECT_FALSE(fs::exists(f.File())) << "saved two minutes before";

  // A failed save at 840 s does not count: the wake-up at 900 s saves.
  f.Minutes(2);
  ASSERT_TRUE(f.dir.Write("Blocker", "x"));
  EXPECT_FALSE(save.Save((f.dir.path / "Blocker" / "M").string()));
  // At 900 s the last good save is the one at 600 s, 300 s ago. Had the failed one counted, only
  // 60 s would have passed and nothing would be written.
  f.Minutes(1);
  EXPECT_TRUE(fs::exists(f.File()));
  fs::remove(f.File());

  // Switched off at 1140 s, the run waiting for 1260 s ends then.
  f.Minutes(4);
  autosave.toggle->SetIsOn(false);
  // Runs to 1560 s, beyond the wake-ups due at 1260 s and 1440 s. The check below also covers 1080
  // s, exactly 180 s after the save at 900 s: a file written then would still be there.
  f.Minutes(7);
  EXPECT_FALSE(fs::exists(f.File()));
}

}  // namespace
}  // namespace qw
