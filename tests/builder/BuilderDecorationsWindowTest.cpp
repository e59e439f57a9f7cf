// The builder's decorations and the grip preview in a real window under
// Xvfb with Mesa's software OpenGL, driven by SDL events pushed into the
// client's own event pump: the arrows of linked waypoints, the mode
// cursors standing in for the system pointer while the camera looks, pans
// and orbits, the thumbnail of an asset pack's own template drawn in the
// game's scene on a clear background, and the grip preview's dropdowns
// chosen with the pointer. Pictures go to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <sstream>

#include "builder/AssetSnapshot.h"
#include "builder/BuilderScene.h"
#include "builder/EquipablePoser.h"
#include "builder/ModeCursor.h"
#include "builder/inspect/InspectorPanel.h"
#include "engine/core/Scenes.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/Renderer.h"
#include "entities/mapobjects/Waypoint.h"
#include "foundation/Util.h"
#include "tests/builder/BuilderFixture.h"
#include "tests/builder/GripPreviewFixture.h"
#include "tests/support/SdlInput.h"
#include "tests/support/Xvfb.h"
#include "world/SnapshotRenderer.h"

namespace qw {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 800, kHeight = 600;

using test::sdl::Push;

using test::sdl::Button;
using test::sdl::Key;
using test::sdl::MoveTo;
std::unique_ptr<engine::Window> OpenWindow() {
  std::string error;
  engine::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  auto window = engine::OpenWindow(options, error);
  EXPECT_TRUE(window) << error;
  return window;
}

// Pixels of a picture near a colour, within a rectangle (top-left origin).
int Count(const engine::Picture& p, engine::Color c, int x0 = 0, int y0 = 0, int x1 = 1 << 20,
          int y1 = 1 << 20, int tolerance = 40) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      if (std::abs(px[0] - c.r * 255) < tolerance && std::abs(px[1] - c.g * 255) < tolerance &&
          std::abs(px[2] - c.b * 255) < tolerance)
        ++n;
    }
  return n;
}

// The X server outlives the client, whose window it holds.
struct Display {
  test::Xvfb x;
};

template <class Fixture>
struct In : Display, Fixture {
  engine::Picture Shot(const std::string& name) {
    engine::Picture frame;
    EXPECT_TRUE(test::SaveNoonFrame(*this->app, name, frame));
    return frame;
  }
  void Click(Vector2 at) {
    MoveTo(at);
    this->Frames(1);
    Button(at, true);
    this->Frames(2);
    Button(at, false);
    this->Frames(2);
  }
};

struct Builder : In<test::BuilderFixture> {
  bool Open() {
    if (!x.running()) return false;
    auto window = OpenWindow();
    if (!window) return false;
    OpenFromMainMenu(std::move(window));
    // The side panels would cover the markers these tests look at.
    auto* view = static_cast<builder::BuilderView*>(app->otherScene());
    ui::Element& root = view->ui().canvas().root();
    if (ui::Element* side = root.Find(builder::BuilderView::kSidePanel)) side->active = false;
    if (auto* panel = builder::inspect::InspectorPanel::Of(root)) panel->Show(false);
    return true;
  }
  Vector2 OnScreen(Vector3 world) const {
    const Vector3 s = camera().view().WorldToScreen(world);
    return {s.x, kHeight - s.y};
  }
  Waypoint* Place(Vector3 at) {
    engine::GameObject* o = MapPlacement::InstantiateEditor(
        map(), Util::GetPrefabIndex("WaypointPlayer"), 0, at, engine::Quaternion::Identity());
    return o ? o->GetComponent<Waypoint>() : nullptr;
  }
};

const engine::Color kWaypointGreen{0x30 / 255.0f, 0xc0 / 255.0f, 0x30 / 255.0f, 1};

TEST(BuilderDecorationsWindow, LinkedWaypointsShowTheirArrows) {
  Builder f;
  ASSERT_TRUE(f.Open());
  Waypoint* a = f.Place({-6, 0, 0});
  Waypoint* b = f.Place({6, 0, 0});
  ASSERT_TRUE(a && b);
  builder::SceneCamera& cam = f.camera();
  cam.transform()->SetPositionAndRotation({0, 14, -12}, engine::Quaternion::Euler(50, 0, 0));
  cam.distanceToCamera = 18;
  cam.ResetPivot();
  f.Frames(2);
  // Between the markers, along the line: nothing green without a link.
  const Vector2 from = f.OnScreen({-3, 0, 0}), to = f.OnScreen({3, 0, 0});
  const int x0 = static_cast<int>(from.x), x1 = static_cast<int>(to.x);
  const int y0 = static_cast<int>(from.y) - 6, y1 = static_cast<int>(from.y) + 6;
  const engine::Picture unlinked = f.Shot("builder-waypoints-unlinked.png");
  EXPECT_EQ(Count(unlinked, kWaypointGreen, x0, y0, x1, y1), 0);

  a->neighbors = {engine::Handle<Waypoint>(b)};
  f.Click(f.OnScreen({-6, 0, 0}));  // selected, as a designer would
  EXPECT_EQ(f.editor().ActiveSceneObject(), a->gameObject());
  const engine::Picture linked = f.Shot("builder-waypoints-linked.png");
  EXPECT_GT(Count(linked, kWaypointGreen, x0, y0, x1, y1), (x1 - x0) / 2);
  // The head at b's end: green off the line's own row, just before b.
  const Vector2 head = f.OnScreen({6 - Waypoint::kArrowLength * 0.6f, 0, 0});
  const Vector2 tip = f.OnScreen({6 - Waypoint::kArrowLength * 0.1f, 0, 0});
  EXPECT_GT(Count(linked, kWaypointGreen, static_cast<int>(head.x), static_cast<int>(head.y) - 30,
                  static_cast<int>(tip.x), static_cast<int>(head.y) - 3),
            0);
}

TEST(BuilderDecorationsWindow, AModesCursorStandsInForThePointerWhileTheCameraMoves) {
  Builder f;
  ASSERT_TRUE(f.Open());
  struct Case {
    const char* name;
    Uint8 button;
    bool alt;
    builder::ViewTool mode;
  };
  const Case cases[] = {
      {"look", SDL_BUTTON_RIGHT, false, builder::ViewTool::Look},
      {"pan", SDL_BUTTON_MIDDLE, false, builder::ViewTool::Pan},
      {"orbit", SDL_BUTTON_LEFT, true, builder::ViewTool::Orbit},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Vector2 at{400, 300};
    MoveTo(at);
    f.Frames(2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    if (k.alt) {
      Key(SDL_SCANCODE_LALT, true);
      f.Frames(1);
    }
    Button(at, true, k.button);
    f.Frames(1);
    Vector2 p = at;
    for (int i = 0; i < 4; ++i) {
      MoveTo(p + Vector2{2, 1}, {2, 1});
      p = p + Vector2{2, 1};
      f.Frames(1);
    }
    EXPECT_EQ(f.camera().CameraState, k.mode);
    const engine::Picture moving = f.Shot(std::string("builder-cursor-") + k.name + ".png");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // The cursor's rectangle: its top left 8 pixels up and left of the
    // pointer; white strokes outlined in black (the scene has neither).
    const int x0 = static_cast<int>(p.x) - 8, y0 = static_cast<int>(p.y) - 8;
    EXPECT_GT(Count(moving, {1, 1, 1, 1}, x0, y0, x0 + 64, y0 + 64, 8), 80);
    EXPECT_GT(Count(moving, {0, 0, 0, 1}, x0, y0, x0 + 64, y0 + 64, 8), 80);

    Button(p, false, k.button);
    if (k.alt) Key(SDL_SCANCODE_LALT, false);
    f.Frames(2);
    EXPECT_EQ(f.camera().CameraState, builder::ViewTool::None);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    const engine::Picture after = f.Shot(std::string("builder-cursor-") + k.name + "-after.png");
    EXPECT_LT(Count(after, {1, 1, 1, 1}, x0, y0, x0 + 64, y0 + 64, 8), 20);
    EXPECT_LT(Count(after, {0, 0, 0, 1}, x0, y0, x0 + 64, y0 + 64, 8), 20);
  }
}

struct Game : In<test::InterfaceFixture> {};

TEST(BuilderDecorationsWindow, AnAssetPacksOwnTemplateGetsACentredThumbnailOnAClearBackground) {
  Game f;
  ASSERT_TRUE(f.x.running());
  builder::InstallWorldBuilder();  // as the program does: its thumbnails serve the game
  auto window = OpenWindow();
  ASSERT_NE(window, nullptr);
  f.manager = &f.Start(std::move(window));
  f.Frames(2);
  SceneManager* sm = SceneManager::Current();
  ASSERT_NE(sm, nullptr);
  // A pack's yellow post, placed far from its own origin.
  auto post = Template::ParseText(R"({"name": "Yellow Post", "children": [
      {"name": "Pole", "position": [40, 1, -30], "scale": [0.4, 2, 0.4],
       "visual": {"mesh": "cylinder", "color": "#e0c020"}}]})",
                                  "Yellow Post");
  const int32_t index = Util::GetPrefabIndex("Yellow Post");
  sm->customObjects.Set(index, post);
  // And an entity of the pack, whose copy has its halves (the shipped soup
  // under a name of its own).
  std::ifstream in(std::filesystem::path(QW_RUNTIME_DIR) / "Prefab" / "Consumables" / "Soup.json");
  std::stringstream soup;
  soup << in.rdbuf();
  std::string text = soup.str();
  text.replace(text.find("\"Soup\""), 6, "\"Pack Soup\"");
  const int32_t soupIndex = Util::GetPrefabIndex("Pack Soup");
  sm->customObjects.Set(soupIndex, Template::ParseText(text, "Pack Soup"));
  const size_t objects = engine::Scenes::Active()->FindObjectsOfType<engine::Renderer>().size();
  sm->FinishCustomAssets();
  EXPECT_NE(sm->customSnapshots.Find(soupIndex), nullptr);
  // The copies are gone again.
  f.Frames(1);
  EXPECT_EQ(engine::Scenes::Active()->FindObjectsOfType<engine::Renderer>().size(), objects);
  const auto* picture = sm->customSnapshots.Find(index);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(*picture, nullptr);
  const engine::Picture& p = (*picture)->picture();
  EXPECT_TRUE(test::SavePicture(p, "builder-pack-thumbnail.png"));
  ASSERT_EQ(p.width, 128);
  int drawn = 0, clear = 0;
  float cx = 0, cy = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t alpha = p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3];
      if (alpha == 0) ++clear;
      if (alpha == 255) {
        ++drawn;
        cx += static_cast<float>(x);
        cy += static_cast<float>(y);
      }
    }
  EXPECT_GT(drawn, 300);
  EXPECT_GT(clear, 128 * 128 / 2);
  EXPECT_NEAR(cx / static_cast<float>(drawn), 64, 12);
  EXPECT_NEAR(cy / static_cast<float>(drawn), 64, 12);
  // Yellow, shaded by the preview's light.
  int yellow = 0;
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    if (p.rgba[i + 3] == 255 && p.rgba[i] > 60 && p.rgba[i + 1] > p.rgba[i] * 0.7f &&
        p.rgba[i + 2] < p.rgba[i + 1] / 2)
      ++yellow;
  EXPECT_GT(yellow, drawn * 3 / 4);
  EXPECT_EQ(builder::AssetSnapshot::previewGO(), nullptr);  // cleaned up after the batch
  SnapshotRenderer::Install(nullptr);
}

struct Preview : In<test::GripPreviewFixture> {};

TEST(BuilderDecorationsWindow, TheGripPreviewsDropdownsChooseTheGripAndTheCharacter) {
  Preview f;
  ASSERT_TRUE(f.x.running());
  auto window = OpenWindow();
  ASSERT_NE(window, nullptr);
  f.Open(std::move(window));
  f.Frames(2);
  const engine::Picture first = f.Shot("grip-preview-01-none.png");
  // The shirts' pixels, shaded: deep blue (not the paler sky) and red.
  auto shirts = [](const engine::Picture& p) {
    std::pair<int, int> blueRed;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
      const int r = p.rgba[i], g = p.rgba[i + 1], b = p.rgba[i + 2];
      if (b > 40 && b < 160 && b > r * 2.5f && b > g * 1.8f) ++blueRed.first;
      if (r > 40 && r > g * 2.5f && r > b * 2.5f) ++blueRed.second;
    }
    return blueRed;
  };
  EXPECT_GT(shirts(first).first, 500);  // the citizen's
  EXPECT_EQ(shirts(first).second, 0);

  // Open a dropdown with a click and click its option at that index.
  auto choose = [&](ui::Dropdown* d, int option) {
    const ui::Rect r = d->rect();
    f.Click({r.x + r.width / 2, r.y + r.height / 2});
    ASSERT_TRUE(d->expanded());
    const ImGuiStyle& style = ImGui::GetStyle();
    const float line = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    // The list opens under the combo's own frame, not the element's box.
    const float y = r.y + ImGui::GetFrameHeight() + line * (static_cast<float>(option) + 0.5f);
    f.Click({r.x + r.width / 2, y});
  };
  choose(f.poser().gripDropdown(), 4);
  EXPECT_EQ(f.poser().gripDropdown()->value(), 4);
  EXPECT_EQ(f.Grip(0), 4);
  f.Frames(2);
  const engine::Picture rifle = f.Shot("grip-preview-02-rifle.png");
  EXPECT_NE(rifle.rgba, first.rgba);  // the arms moved

  choose(f.poser().poserDropdown(), 1);
  EXPECT_EQ(f.poser().poserDropdown()->value(), 1);
  EXPECT_EQ(f.Grip(1), 4);
  EXPECT_FALSE(f.character(0).gameObject()->activeSelf());
  const engine::Picture red = f.Shot("grip-preview-03-red-rifle.png");
  EXPECT_GT(shirts(red).second, 500);
  EXPECT_EQ(shirts(red).first, 0);
}

}  // namespace
}  // namespace qw
