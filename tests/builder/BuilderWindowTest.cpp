// The world builder in a real window under Xvfb with Mesa's software
// OpenGL, driven only by SDL events pushed into the client's own event
// pump: opened from the main menu, the default map loaded, the camera
// orbited and focused, an object selected by a click and by a box, moved
// with the gizmo, the move undone and redone with the keys, and the builder
// left by its exit control. Pictures of the steps go to test-output/; the
// gizmo's and the outline's colours are counted in them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/AssetSnapshot.h"
#include "builder/BoundsHighlight.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Picture.h"
#include "tests/builder/BuilderFixture.h"
#include "tests/support/SdlInput.h"
#include "tests/support/Xvfb.h"
#include "world/SnapshotStorage.h"

namespace qw {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 960, kHeight = 600;

using test::sdl::Push;

using test::sdl::Button;
using test::sdl::Key;
using test::sdl::MoveTo;
// The X server outlives the client, whose window it holds.
struct Display {
  test::Xvfb x;
};

struct Window : Display, test::BuilderFixture {
  bool Open() { return x.running() && StartInWindow(kWidth, kHeight); }
  // A builder point (pixels from the bottom) as a window point.
  static Vector2 ToWindow(Vector3 screen) { return {screen.x, kHeight - screen.y}; }
  Vector2 OnScreen(Vector3 world) const { return ToWindow(camera().view().WorldToScreen(world)); }
  // A press and a release with frames between, so each is its own frame.
  void Click(Vector2 at) {
    MoveTo(at);
    Frames(1);
    Button(at, true);
    Frames(2);
    Button(at, false);
    Frames(2);
  }
  void Drag(Vector2 from, Vector2 to, Uint8 button = SDL_BUTTON_LEFT, int steps = 8) {
    MoveTo(from);
    Frames(1);
    Button(from, true, button);
    Frames(1);
    Vector2 at = from;
    for (int i = 1; i <= steps; ++i) {
      const Vector2 next = from + (to - from) * (static_cast<float>(i) / steps);
      MoveTo(next, next - at);
      at = next;
      Frames(1);
    }
    Button(to, false, button);
    Frames(2);
  }
  void Chord(SDL_Scancode held, SDL_Scancode key) {
    Key(held, true);
    Frames(1);
    Key(key, true);
    Frames(1);
    Key(key, false);
    Key(held, false);
    Frames(2);
  }
  // A picture of the frame; counts its pixels of the gizmo's red, green and
  // blue and of the outline's white.
  struct Counts {
    int red = 0, green = 0, blue = 0, white = 0;
  };
  Counts Shot(const std::string& name) {
    test::DrawAtNoon();
    app->Frame();
    engine::Window& w = app->window();
    engine::Picture frame = engine::ReadFrame(w.width(), w.height());
    w.SwapBuffers();
    EXPECT_TRUE(test::SavePicture(frame, name));
    Counts c;
    for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4) {
      const int r = frame.rgba[i], g = frame.rgba[i + 1], b = frame.rgba[i + 2];
      if (r > 200 && g < 90 && b < 70) ++c.red;
      if (g > 200 && r < 80 && b < 80) ++c.green;
      if (b > 200 && r < 90 && g > 120 && g < 170) ++c.blue;
      if (r > 245 && g > 245 && b > 245) ++c.white;
    }
    return c;
  }
};

TEST(BuilderWindow, OpenLoadOrbitSelectMoveUndoRedoAndLeave) {
  Window f;
  ASSERT_TRUE(f.Open());
  // The main menu's entry, clicked with the pointer.
  auto* menu = f.Current<MainMenu>();
  ASSERT_NE(menu, nullptr);
  auto* entry = menu->root->Find<ui::Button>("Panel/Builder");
  ASSERT_NE(entry, nullptr);
  const ui::Rect& r = entry->rect();
  f.Click({r.x + r.width / 2, r.y + r.height / 2});
  ASSERT_NE(f.app->otherScene(), nullptr);
  ASSERT_NE(builder::EditorManager::Current(), nullptr);
  const Window::Counts empty = f.Shot("builder-01-empty.png");
  EXPECT_EQ(empty.red + empty.green, 0);  // no gizmo without a selection

  f.editor().ReadLevel(std::filesystem::path(QW_RUNTIME_DIR) / "Maps" / "Default.qwm");
  ASSERT_TRUE(f.RunUntil([&] { return MapPlacement::ActivePlacedObjects(f.map()).size() > 100; }));
  f.Frames(2);

  // Alt + left drag orbits about the pivot, keeping the distance.
  builder::SceneCamera& cam = f.camera();
  const engine::Quaternion before = cam.transform()->rotation();
  const float distance = cam.distanceToCamera;
  Key(SDL_SCANCODE_LALT, true);
  f.Frames(1);
  f.Drag({480, 300}, {560, 280});
  Key(SDL_SCANCODE_LALT, false);
  f.Frames(1);
  EXPECT_FALSE(cam.transform()->rotation() == before);
  EXPECT_NEAR(Vector3::Distance(cam.transform()->position(), cam.pivot), distance, 0.01);
  EXPECT_TRUE(f.editor().Selection().empty());  // an orbit selects nothing

  // A pad placed as the builder places objects, above the map, looked at
  // from above and in front.
  const Vector3 at{6, 30, 4};
  engine::GameObject* pad = MapPlacement::InstantiateEditor(f.map(), test::kPadTemplate, 0, at,
                                                            engine::Quaternion::Identity());
  ASSERT_NE(pad, nullptr);
  pad->transform()->SetLocalScale({6, 0.5f, 6});
  EXPECT_EQ(f.editor().history.size(), 1u);
  cam.transform()->SetPositionAndRotation(at + Vector3{0, 18, -24},
                                          engine::Quaternion::Euler(36.87f, 0, 0));
  cam.distanceToCamera = 30;
  cam.ResetPivot();
  f.Frames(2);

  // A click on it selects it: its outline and the gizmo show.
  f.Shot("builder-02-loaded.png");
  f.Click(f.OnScreen(at + Vector3{1, 0.25f, 1}));
  ASSERT_EQ(f.editor().ActiveSceneObject(), pad)
      << (f.editor().ActiveSceneObject() ? f.editor().ActiveSceneObject()->name() : "none");
  ASSERT_NE(pad->GetComponent<builder::BoundsHighlight>(), nullptr);
  const Window::Counts selected = f.Shot("builder-03-selected.png");
  EXPECT_GT(selected.red, 40);
  EXPECT_GT(selected.green, 40);
  EXPECT_GT(selected.white, 40);

  // F flies to frame it.
  Key(SDL_SCANCODE_F, true);
  f.Frames(1);
  Key(SDL_SCANCODE_F, false);
  ASSERT_TRUE(f.RunUntil([&] { return !cam.zooming; }));
  EXPECT_LT(Vector3::Distance(cam.pivot, at), 0.5f);

  // A plain click on the sky clears it; a box around the pad takes it again.
  cam.transform()->SetPositionAndRotation(at + Vector3{0, 18, -24},
                                          engine::Quaternion::Euler(36.87f, 0, 0));
  cam.ResetPivot();
  f.Frames(2);
  f.Click({kWidth - 20, 20});
  EXPECT_TRUE(f.editor().Selection().empty());
  const Vector2 centre = f.OnScreen(at);
  f.Drag(centre - Vector2{30, 30}, centre + Vector2{30, 30});
  ASSERT_EQ(f.editor().ActiveSceneObject(), pad);
  f.Frames(1);

  // Drag the gizmo's X arrow to the right: the pad moves along x in whole
  // metres (snapping is on), y and z stay.
  const float size = f.handle().GetHandleSize();
  const Vector2 grab = f.OnScreen(at + Vector3{size * 0.7f, 0, 0});
  const Vector2 tip = f.OnScreen(at + Vector3{size, 0, 0});
  const Vector2 along = (tip - grab) / (tip - grab).Magnitude();
  f.Drag(grab, grab + along * 150);
  const Vector3 moved = pad->transform()->position();
  EXPECT_GT(moved.x, at.x + 0.5f);
  EXPECT_EQ(moved.x, std::nearbyint(moved.x));
  EXPECT_EQ(moved.z, std::nearbyint(at.z));
  EXPECT_FALSE(f.handle().isUsing);
  EXPECT_TRUE(f.editor().CanUndo());
  const Window::Counts afterMove = f.Shot("builder-04-moved.png");
  EXPECT_GT(afterMove.red, 40);
  EXPECT_GT(afterMove.white, 40);

  // Ctrl + Z puts the map back as it was; Ctrl + Y does the move again.
  auto padAt = [&](Vector3 p) {
    for (engine::GameObject* o : MapPlacement::ActivePlacedObjects(f.map()))
      if (Vector3::Distance(o->transform()->position(), p) < 1e-3f) return true;
    return false;
  };
  f.Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_Z);
  EXPECT_TRUE(padAt(at));
  EXPECT_FALSE(padAt(moved));
  EXPECT_TRUE(f.editor().CanRedo());
  f.Shot("builder-05-undone.png");
  f.Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_Y);
  EXPECT_TRUE(padAt(moved));
  EXPECT_FALSE(padAt(at));

  // E shows the rotation circles on the pad, selected again by a click.
  f.Click(f.OnScreen(moved + Vector3{1, 0.25f, 1}));
  ASSERT_NE(f.editor().ActiveSceneObject(), nullptr);
  Key(SDL_SCANCODE_E, true);
  f.Frames(1);
  Key(SDL_SCANCODE_E, false);
  f.Frames(1);
  EXPECT_EQ(f.handle().tool, builder::Tool::Rotate);
  const Window::Counts rotate = f.Shot("builder-06-rotate.png");
  EXPECT_GT(rotate.red, 40);
  EXPECT_GT(rotate.green, 40);

  // The exit control asks first, the map having changes not saved; leaving
  // goes to the game's main menu.
  ui::Element& uiRoot =
      static_cast<builder::BuilderView*>(f.app->otherScene())->ui().canvas().root();
  auto* exit = uiRoot.Find<ui::Button>("Toolbar/Exit");
  ASSERT_NE(exit, nullptr);
  const ui::Rect er = exit->rect();
  f.Click({er.x + er.width / 2, er.y + er.height / 2});
  ASSERT_NE(f.app->otherScene(), nullptr);
  auto* leave = uiRoot.Find<ui::Button>("ExitPromptWindow/Window/Content/ExitPrompt/Leave");
  ASSERT_NE(leave, nullptr);
  const ui::Rect lr = leave->rect();
  f.Click({lr.x + lr.width / 2, lr.y + lr.height / 2});
  EXPECT_EQ(f.app->otherScene(), nullptr);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<MainMenu>() != nullptr; }));
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// The transparent-black background's share of a picture, and the centre of
// what is drawn on it.
struct Coverage {
  int drawn = 0;
  float cx = 0, cy = 0;
};
Coverage Cover(const engine::Picture& p) {
  Coverage c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      if (px[0] + px[1] + px[2] > 30) {
        ++c.drawn;
        c.cx += static_cast<float>(x);
        c.cy += static_cast<float>(y);
      }
    }
  if (c.drawn) {
    c.cx /= static_cast<float>(c.drawn);
    c.cy /= static_cast<float>(c.drawn);
  }
  return c;
}

TEST(BuilderWindow, ThumbnailsAreCentredAndASecondRunRendersNothing) {
  Window f;
  ASSERT_TRUE(f.Open());
  SceneManager::SceneLoader()(1);
  f.Frames(2);
  ASSERT_NE(f.app->otherScene(), nullptr);
  SceneManager* sm = SceneManager::Current();
  // The pad is drawn whole in the middle of its picture.
  std::shared_ptr<const Template> pad;
  for (const auto& [index, path] : sm->prefabCollection)
    if (auto t = sm->GetPrefab(path); t && index == test::kPadTemplate) pad = t;
  ASSERT_NE(pad, nullptr);
  auto picture = builder::AssetSnapshot::Render(pad);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->picture().width, 128);
  EXPECT_TRUE(test::SavePicture(picture->picture(), "builder-thumbnail.png"));
  const Coverage c = Cover(picture->picture());
  EXPECT_GT(c.drawn, 500);
  EXPECT_NEAR(c.cx, 64, 12);
  EXPECT_NEAR(c.cy, 64, 12);
  // The background is clear, the pad opaque.
  auto alpha = [](const engine::Picture& p, int x, int y) {
    return p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3];
  };
  EXPECT_EQ(alpha(picture->picture(), 0, 0), 0);
  EXPECT_EQ(alpha(picture->picture(), 127, 127), 0);
  EXPECT_EQ(alpha(picture->picture(), 64, 64), 255);
  EXPECT_NE(builder::AssetSnapshot::previewGO(), nullptr);
  builder::AssetSnapshot::Cleanup();
  EXPECT_EQ(builder::AssetSnapshot::previewGO(), nullptr);

  const std::filesystem::path db = f.dir.path / "snapshots.db";
  const int first = builder::AssetSnapshot::UpdateSnapshots(db);
  EXPECT_GT(first, 10);
  const int before = builder::AssetSnapshot::rendered;
  EXPECT_EQ(builder::AssetSnapshot::UpdateSnapshots(db), 0);
  EXPECT_EQ(builder::AssetSnapshot::rendered, before);
  std::string error;
  auto storage = SnapshotStorage::Open(db, error);
  ASSERT_NE(storage, nullptr) << error;
  // The stored picture keeps its clear background.
  const std::optional<std::string> png = storage->Find(pad->name());
  ASSERT_TRUE(png.has_value());
  const auto stored =
      engine::DecodePicture({reinterpret_cast<const uint8_t*>(png->data()), png->size()});
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(alpha(*stored, 0, 0), 0);
  EXPECT_EQ(alpha(*stored, 64, 64), 255);
}

}  // namespace
}  // namespace qw
