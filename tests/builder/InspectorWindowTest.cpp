// The inspector panel in a real window under Xvfb with Mesa's software
// OpenGL, driven by SDL events: an object selected by a click shows its
// editor; a number typed into a field and a number field dragged move it;
// a transport's "For Sale" toggle is clicked; the edits are undone with
// the keys. Pictures of the steps go to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "builder/inspect/InspectorPanel.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "entities/transports/ShTransport.h"
#include "foundation/Util.h"
#include "tests/builder/BuilderFixture.h"
#include "tests/support/SdlInput.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using engine::Vector2;
using engine::Vector3;
namespace in = builder::inspect;

constexpr int kWidth = 960, kHeight = 600;

using test::sdl::Push;

using test::sdl::Button;
using test::sdl::Key;
using test::sdl::MoveTo;
void Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  Push(e);
}

Vector2 Centre(const ui::Element& e) {
  const ui::Rect& r = e.rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

struct Display {
  test::Xvfb x;
};

struct Window : Display, test::BuilderFixture {
  bool Open() { return x.running() && StartInWindow(kWidth, kHeight); }
  Vector2 OnScreen(Vector3 world) const {
    const Vector3 s = camera().view().WorldToScreen(world);
    return {s.x, kHeight - s.y};
  }
  void Click(Vector2 at) {
    MoveTo(at);
    Frames(1);
    Button(at, true);
    Frames(2);
    Button(at, false);
    Frames(2);
  }
  void Press(SDL_Scancode code) {
    Key(code, true);
    Frames(1);
    Key(code, false);
    Frames(1);
  }
  // Types into the field: a click, the old text selected and replaced.
  void TypeInto(const ui::Element& field, const char* text) {
    Click(Centre(field));
    Key(SDL_SCANCODE_LCTRL, true);
    Press(SDL_SCANCODE_A);
    Key(SDL_SCANCODE_LCTRL, false);
    Frames(1);
    Text(text);
    Frames(2);
    Press(SDL_SCANCODE_RETURN);
    Frames(1);
  }
  in::InspectorPanel& panel() const {
    auto* view = static_cast<builder::BuilderView*>(app->otherScene());
    return *in::InspectorPanel::Of(view->ui().canvas().root());
  }
  void Shot(const std::string& name) {
    test::DrawAtNoon();
    app->Frame();
    engine::Window& w = app->window();
    engine::Picture frame = engine::ReadFrame(w.width(), w.height());
    w.SwapBuffers();
    EXPECT_TRUE(test::SavePicture(frame, name));
  }
};

TEST(InspectorWindow, SelectTypeDragToggleAndUndo) {
  Window f;
  ASSERT_TRUE(f.Open());
  auto* menu = f.Current<MainMenu>();
  ASSERT_NE(menu, nullptr);
  auto* entry = menu->root->Find<ui::Button>("Panel/Builder");
  ASSERT_NE(entry, nullptr);
  f.Click(Centre(*entry));
  ASSERT_NE(builder::EditorManager::Current(), nullptr);

  // A pad in front of the camera, selected by a click.
  const Vector3 at{6, 30, 4};
  engine::GameObject* pad = MapPlacement::InstantiateEditor(f.map(), test::kPadTemplate, 0, at,
                                                            engine::Quaternion::Identity());
  ASSERT_NE(pad, nullptr);
  pad->transform()->SetLocalScale({6, 0.5f, 6});
  builder::SceneCamera& cam = f.camera();
  cam.transform()->SetPositionAndRotation(at + Vector3{0, 18, -24},
                                          engine::Quaternion::Euler(36.87f, 0, 0));
  cam.distanceToCamera = 30;
  cam.ResetPivot();
  f.Frames(2);
  f.Click(f.OnScreen(at + Vector3{-1, 0.25f, 1}));
  ASSERT_EQ(f.editor().ActiveSceneObject(), pad);
  f.Frames(2);
  in::BaseEditor* e = f.panel().Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(f.panel().windowTitleText->text(), pad->name());
  f.Shot("inspector-01-selected.png");

  // A number typed into Position x moves it.
  auto* x = e->position_inspector->Find<ui::TextField>("controls/input_x");
  auto* z = e->position_inspector->Find<ui::TextField>("controls/input_z");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(z, nullptr);
  f.TypeInto(*x, "4.5");
  EXPECT_FLOAT_EQ(pad->transform()->position().x, 4.5f);
  EXPECT_EQ(x->text(), "4.5");
  f.Shot("inspector-02-typed.png");

  // Position z dragged 20 pixels to the right adds 2.
  const size_t steps = f.editor().history.size();
  const Vector2 from = Centre(*z);
  MoveTo(from);
  f.Frames(1);
  Button(from, true);
  f.Frames(1);
  for (int i = 1; i <= 4; ++i) {
    MoveTo(from + Vector2{5.0f * i, 0}, {5, 0});
    f.Frames(1);
  }
  Button(from + Vector2{20, 0}, false);
  f.Frames(2);
  EXPECT_NEAR(pad->transform()->position().z, at.z + 2, 1e-4);
  EXPECT_EQ(z->text(), "6.00");
  // The same widget as the typed edit: still that one step.
  EXPECT_EQ(f.editor().history.size(), steps);
  f.Shot("inspector-03-dragged.png");

  // Ctrl + Z takes the typed number and the drag back together.
  f.Click({kWidth / 2.0f, 30.0f});  // the sky: the keyboard leaves the panel
  f.editor().SetSelection(pad);
  Key(SDL_SCANCODE_LCTRL, true);
  f.Frames(1);
  f.Press(SDL_SCANCODE_Z);
  Key(SDL_SCANCODE_LCTRL, false);
  f.Frames(2);
  std::vector<engine::GameObject*> pads;
  for (engine::GameObject* o : SceneManager::Current()->AllPlacedObjects())
    if (Util::GetPrefabIndex(*o) == test::kPadTemplate) pads.push_back(o);
  ASSERT_EQ(pads.size(), 1u);
  EXPECT_NEAR(pads[0]->transform()->position().z, at.z, 1e-4);
  EXPECT_FLOAT_EQ(pads[0]->transform()->position().x, at.x);

  // A locked car's For Sale toggle, clicked on and off: it ends unlocked.
  engine::GameObject* car =
      MapPlacement::InstantiateEditor(f.map(), Util::GetPrefabIndex("Sedan"), 0,
                                      at + Vector3{0, 1, 0}, engine::Quaternion::Identity());
  ASSERT_NE(car, nullptr);
  auto* transport = car->GetComponent<ShTransport>();
  ASSERT_NE(transport, nullptr);
  transport->state = EntityState::Locked;
  f.editor().SetSelection(car);
  f.Frames(2);
  auto* editor = dynamic_cast<in::TransportEditor*>(f.panel().Editor());
  ASSERT_NE(editor, nullptr);
  auto* toggle = editor->for_sale_inspector->Find<ui::Toggle>("controls/input");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isOn());
  f.Click(Centre(*toggle));
  EXPECT_EQ(transport->state, EntityState::ForSale);
  f.Shot("inspector-04-for-sale.png");
  f.Click(Centre(*toggle));
  EXPECT_EQ(transport->state, EntityState::Unlocked);
}

}  // namespace
}  // namespace qw
