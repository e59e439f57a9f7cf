// The template browser without a window: the catalogue's folders filled
// one item a frame, the search over every folder and back, a new fill that
// stops only the previous one, placing at the camera's look, and picker
// mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "builder/TemplateBrowser.h"
#include "engine/time/Routine.h"
#include "tests/builder/BuilderFixture.h"
#include "world/ResourceDB.h"

namespace qw {
namespace {

using builder::TemplateBrowser;
using engine::Vector3;

// Starts the builder from the main menu and runs one frame, so a test begins with the browser
// already there. Tests then alternate two steps: something that starts a fill (a click, a search
// text, FillBrowser) and Filled(), which runs frames until the cells can be counted.
struct BrowserScene : test::BuilderFixture {
  BrowserScene() {
    OpenFromMainMenu();
    Frames(1);
  }
  TemplateBrowser& browser() const {
    std::vector<TemplateBrowser*> all;
    static_cast<builder::BuilderView*>(app->otherScene())
        ->ui()
        .uiObject()
        ->GetComponentsInChildren<TemplateBrowser>(all, true);
    EXPECT_FALSE(all.empty());
    return *all.front();
  }
  // Frames until the grid is full.
  void Filled() {
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test goes on to its next check.
    ASSERT_TRUE(RunUntil([&] { return !browser().Loading(); }));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& i : browser().Items()) out.push_back(i->asset.name);
    return out;
  }
  // Null when no cell has that name, so callers assert on it before clicking. The browser's list
  // owns the button.
  builder::TemplateBrowserItemButton* Item(const std::string& name) const {
    for (const auto& i : browser().Items())
      if (i->asset.name == name) return i.get();
    return nullptr;
  }
};

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(TemplateBrowser, FillsOneItemAFrameAndSearchesEveryFolder) {
  BrowserScene f;
  TemplateBrowser& b = f.browser();
  f.Filled();
  ResourceDB& db = ResourceDB::Instance();
  // The top folder: one cell per child, folders first as the catalogue has them.
  EXPECT_EQ(f.Names().size(), db.root().children.size());
  EXPECT_FALSE(b.upButton->interactable);
  ASSERT_NE(f.Item("MapObjects"), nullptr);
  EXPECT_TRUE(f.Item("MapObjects")->asset.folder);

  // Into a folder: a frame's wait, then one item a frame.
  f.Item("MapObjects")->button->Click();
  EXPECT_EQ(b.currentPath, "MapObjects");
  EXPECT_TRUE(b.upButton->interactable);
  EXPECT_EQ(b.pathText->text(), "MapObjects");
  size_t seen = 0;
  // The first pass allows at most one cell, so the top folder's cells must be gone by then. One
  // waiting frame and one item a frame give up to five cells after six frames; more than two shows
  // that the fill advances.
  for (int i = 0; i < 6; ++i) {
    f.Frames(1);
    EXPECT_LE(b.Items().size(), seen + 1);
    seen = b.Items().size();
  }
  EXPECT_GT(seen, 2u);
  f.Filled();
  EXPECT_EQ(f.Names().size(), db.GetFolder("MapObjects")->children.size());

  // A search lists the assets of every folder whose name holds the text.
  b.searchInput->SetText("cHeCkPoInT");
  f.Filled();
  const std::vector<std::string> found = f.Names();
  ASSERT_GE(found.size(), 2u);
  // Both sides are compared in lower case, since the search was typed in mixed case and must still
  // match.
  for (const std::string& n : found) EXPECT_NE(Lower(n).find("checkpoint"), std::string::npos) << n;
  EXPECT_NE(std::find(found.begin(), found.end(), "GreenCheckpoint"), found.end());
  // While searching there is no folder to go up from, yet currentPath keeps the folder that
  // clearing the text returns to.
  EXPECT_FALSE(b.upButton->interactable);
  EXPECT_EQ(b.currentPath, "MapObjects");
  // Cleared, it is back in the folder it showed.
  b.searchInput->SetText("");
  f.Filled();
  EXPECT_EQ(f.Names().size(), db.GetFolder("MapObjects")->children.size());
  EXPECT_EQ(b.pathText->text(), "MapObjects");
  b.upButton->Click();
  EXPECT_EQ(b.currentPath, "");
}

TEST(TemplateBrowser, ANewFillStopsOnlyThePreviousOne) {
  BrowserScene f;
  TemplateBrowser& b = f.browser();
  int ticks = 0;
  // The counter is passed as a parameter because a coroutine's frame keeps its parameters, while
  // captures stay in the lambda object, a temporary or local that may end first. The frame holds
  // only a reference, so ticks must outlive each resumption.
  auto counter = [](int& t) -> engine::Routine {
    while (true) {
      co_await engine::NextFrame{};
      ++t;
    }
  };
  SceneManager::Current()->StartRoutine(counter(ticks));
  b.FillBrowser("MapObjects", false);
  f.Frames(2);
  // Starts while the first fill is two frames old at most, so there is a running routine to
  // replace.
  b.FillBrowser("Doors", false);
  f.Frames(2);
  // Read after the second fill has begun, so a later rise shows that the counter survived the
  // stop.
  const int before = ticks;
  f.Filled();
  EXPECT_GT(ticks, before) << "the scene manager's other routine still runs";
  // Cells left over from MapObjects would make this count too large.
  EXPECT_EQ(f.Names().size(), ResourceDB::Instance().GetFolder("Doors")->children.size());
}

TEST(TemplateBrowser, PlacesWhereTheCameraLooks) {
  // Ground, object and nothing: the snapped point.
  const builder::Plane ground = builder::Plane::Through({0, 1, 0}, {0, 0, 0});
  const Vector3 onObject{1.23456f, 0.5f, -7.777f};
  struct Case {
    builder::Ray ray;
    const Vector3* object;
    Vector3 expected;
  };
  // The first two cases round to centimetres: 3.14159 gives 3.14 and -7.777 gives -7.78. In the
  // second the object's point wins over the ground hit at the origin. The third ray misses the
  // ground: ten metres along it is (0.3, 11, 0.2), expected as (0, 11, 0), in whole metres.
  for (const Case& c : {
           Case{{{3.14159f, 10, 2.5f}, {0, -1, 0}}, nullptr, {3.14f, 0, 2.5f}},
           Case{{{0, 10, 0}, {0, -1, 0}}, &onObject, {1.23f, 0.5f, -7.78f}},
           Case{{{0.3f, 1, 0.2f}, {0, 1, 0}}, nullptr, {0, 11, 0}},  // away from the ground
       }) {
    const Vector3 at = TemplateBrowser::PlacementPoint(c.ray, c.object, ground);
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
  }

  // A click on a template with the camera looking down at (3.14159, 0, 2.5).
  BrowserScene f;
  TemplateBrowser& b = f.browser();
  // A pitch of 90 degrees looks straight down, so the ground is hit at the camera's own x and z,
  // whatever its height.
  f.camera().transform()->SetPositionAndRotation({3.14159f, 12, 2.5f},
                                                 engine::Quaternion::Euler(90, 0, 0));
  b.FillBrowser("MapObjects", false);
  f.Filled();
  ASSERT_NE(f.Item("Barrier"), nullptr);
  f.Item("Barrier")->button->Click();
  f.Frames(1);
  auto placed = MapPlacement::ActivePlacedObjects(f.map());
  ASSERT_EQ(placed.size(), 1u);
  const Vector3 p = placed[0]->transform()->position();
  EXPECT_NEAR(p.x, 3.14f, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_NEAR(p.z, 2.5f, 1e-4f);
  EXPECT_EQ(f.editor().ActiveSceneObject(), placed[0]);
  EXPECT_TRUE(f.editor().CanUndo()) << "placing records an undo step first";
  EXPECT_FALSE(b.destroyed()) << "the browser stays";
}

TEST(TemplateBrowser, PickerModeHandsTheTemplateOverAndCloses) {
  BrowserScene f;
  auto& host = static_cast<builder::BuilderView*>(f.app->otherScene())->ui();
  std::string picked;
  auto* picker = host.ShowModalPanel<TemplateBrowser>(nullptr, "Picker");
  // The callback writes to the local string, with "null" marking a call without a template.
  picker->Initialize([&](std::shared_ptr<const Template> t) { picked = t ? t->name() : "null"; },
                     "Pick Item");
  // The raw pointer must not be used once the picker has closed; this handle can still be asked
  // and then gives null.
  engine::Handle<TemplateBrowser> kept(picker);
  EXPECT_TRUE(picker->closeButton->active);
  EXPECT_EQ(picker->modalWindow.Get()->windowTitle->text(), "Pick Item");
  f.Frames(1);
  picker->FillBrowser("Doors", false);
  ASSERT_TRUE(f.RunUntil([&] { return !picker->Loading(); }));
  ASSERT_FALSE(picker->Items().empty());
  // Copied before the click, because the items go away with the picker.
  const std::string name = picker->Items().front()->asset.name;
  picker->Items().front()->button->Click();
  f.Frames(2);
  EXPECT_EQ(picked, name);
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_TRUE(MapPlacement::ActivePlacedObjects(f.map()).empty()) << "nothing placed";
}

}  // namespace
}  // namespace qw
