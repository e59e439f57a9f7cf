// The touch controls and the touch layout menu on a headless client with a
// 1920 x 1080 screen: the three kinds of button, the sticks' square range,
// what hiding the interface leaves, the stored layout and when it is
// dropped, and moving, scaling, saving and resetting buttons in the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "client/interface/CustomizeMenu.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/MobileInput.h"
#include "engine/gfx/Window.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/PrefsKey.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

using Type = ui::PointerEvent::Type;

// Starts a client on a headless window and hands out touch controls in two ways: `Controls` builds
// them alone and without a player, `OpenMenu` goes through the main menu to the layout preview.
// The window size can be chosen, but `Controls` passes 1920 x 1080 whatever the window is.
struct TouchFixture : test::InterfaceFixture {
  explicit TouchFixture(int width = 1920, int height = 1080) {
    manager = &Start(engine::CreateHeadlessWindow(width, height));
    Frames(2);
  }
  // The stored layout is judged during this call, so a test that wants one writes it to the prefs
  // first. The player is null, so whatever needs a player has none here.
  MobileInput& Controls() {
    auto* in = ui().MakeObject("MobileInput")->AddComponent<MobileInput>();
    ui().Adopt(*in);
    in->Initialize(nullptr, 1920, 1080);
    return *in;
  }
  CustomizeMenu* OpenMenu() {
    Current<MainMenu>()->Customize();
    return Current<CustomizeMenu>();
  }
  // Calls the button's own handler directly, with no hit test and no frame run. The effect is
  // therefore visible at once, and several calls in a row fall in the same frame.
  static void Pointer(MobileButton& b, Type type, engine::Vector2 at = {}) {
    ui::PointerEvent e;
    e.type = type;
    e.position = at;
    b.image->onPointer(e);
  }
  // A layout of 21 buttons, each at (10 i, 20 i) with scale 1.5.
  static ButtonCustomizations Layout(int width, int height, size_t count = 21,
                                     std::string version = "1.12") {
    ButtonCustomizations l;
    l.version = std::move(version);
    l.xResolution = width;
    l.yResolution = height;
    // The index is the button's number in `MobileInput`, so entry 3 lands at (30, 60).
    for (size_t i = 0; i < count; ++i)
      l.customizations.push_back(
          {10.0f * static_cast<float>(i), 20.0f * static_cast<float>(i), 1.5f});
    return l;
  }
};

TEST(TouchControls, SinglePressesLastAFrameTogglesFlipAndRepeatsHoldUntilReleased) {
  TouchFixture f;
  MobileInput& in = f.Controls();
  MobileButton& jump = in.Button(MobileInput::Jump);
  MobileButton& zoom = in.Button(MobileInput::Zoom);
  MobileButton& fire = in.Button(MobileInput::Fire);
  ASSERT_EQ(jump.type, MobileButtonType::Single);
  f.Pointer(jump, Type::Down);
  f.Pointer(zoom, Type::Down);
  f.Pointer(fire, Type::Down);
  EXPECT_TRUE(jump.On());
  EXPECT_TRUE(zoom.On());
  EXPECT_TRUE(fire.On());
  // Only the passing of a frame ends the single press: jump gets no Up event in this test.
  f.Frames();
  EXPECT_FALSE(jump.On()) << "a single press is only in its frame";
  EXPECT_FALSE(jump.OnThisFrame());
  f.Pointer(zoom, Type::Up);
  f.Pointer(fire, Type::Up);
  EXPECT_TRUE(zoom.On()) << "releasing a toggle leaves it on";
  EXPECT_FALSE(fire.On()) << "releasing a held button lets it go";
  f.Pointer(zoom, Type::Down);
  EXPECT_FALSE(zoom.On()) << "the second press switches it off";
  // Switched on once more so that the reset has something to clear; after the second press the
  // toggle was already off.
  f.Pointer(zoom, Type::Down);
  in.ResetInput();
  EXPECT_FALSE(zoom.On()) << "a reset lets the toggles go too";
}

TEST(TouchControls, TheSticksRangeIsASquareAndAKnobAsLargeAsItsBaseGivesNoInput) {
  TouchFixture f;
  MobileInput& in = f.Controls();
  Joystick& move = *in.moveJoystick;
  // Kept before the drag, because starting one moves the base away from its resting place.
  const engine::Vector2 home = move.background->anchoredPosition;
  move.DragStarted({500, 500});
  EXPECT_EQ(move.background->anchoredPosition, (engine::Vector2{500, 500}))
      << "the stick centres under the finger";
  // The finger is 400 right of and 400 above the centre; screen y grows downwards, so up is the
  // smaller y and gives a positive input. Each axis is limited on its own, hence (1, 1), where a
  // round range would give about 0.71 on each.
  move.Dragged({900, 100});  // beyond the upper right corner
  EXPECT_EQ(move.input, (engine::Vector2{1, 1}));
  // The distance the knob can travel from the centre before its edge meets that of the base. A
  // base 200 wide with a knob of 100 would leave 50, and a drag of 25 would then read 0.5.
  const float half = (move.background->sizeDelta.x - move.knob->sizeDelta.x) / 2;
  move.Dragged({500 + half / 2, 500});
  EXPECT_FLOAT_EQ(move.input.x, 0.5f);
  EXPECT_FLOAT_EQ(move.input.y, 0);
  EXPECT_FLOAT_EQ(move.knob->anchoredPosition.x, half / 2);
  move.DragEnded();
  EXPECT_EQ(move.background->anchoredPosition, home);
  EXPECT_EQ(move.input, (engine::Vector2{0, 0}));
  // No free range on an axis: that axis stays 0 instead of dividing by 0.
  move.knob->sizeDelta = move.background->sizeDelta;
  move.Dragged({900, 100});
  EXPECT_FALSE(std::isnan(move.input.x));
  EXPECT_EQ(move.input, (engine::Vector2{0, 0}));
}

TEST(TouchControls, HidingTheInterfaceLeavesTheFourAlwaysShownButtons) {
  TouchFixture f;
  MobileInput& in = f.Controls();
  in.SetVisible(false);
  // Names are gathered in the order of `selectableInput`, so the comparison fixes the order of the
  // four as well as which they are.
  std::vector<std::string> shown;
  for (MobileButton& b : in.selectableInput)
    if (b.image->active) shown.push_back(b.image->name);
  EXPECT_EQ(shown, (std::vector<std::string>{"ChatAll", "ChatLocal", "Pause", "CycleCamera"}));
  in.SetVisible(true);
  for (MobileButton& b : in.selectableInput) EXPECT_TRUE(b.image->active) << b.image->name;
  // Free drags do nothing without a player.
  in.OnDragged({30, 40});
  EXPECT_EQ(f.manager->lookInput, (engine::Vector2{0, 0}));
}

TEST(TouchControls, AStoredLayoutIsAppliedOnlyOnItsScreenSizeElseDeleted) {
  // The first text fits in every respect. The others each break one condition: width and height
  // swapped, 20 entries instead of 21, another version, JSON that is cut off, and valid JSON that
  // is an array rather than an object.
  struct Case {
    std::string text;
    bool applied;
  } cases[] = {
      {TouchFixture::Layout(1920, 1080).ToJsonText(), true},
      {TouchFixture::Layout(1080, 1920).ToJsonText(), false},  // the screen turned
      {TouchFixture::Layout(1920, 1080, 20).ToJsonText(), false},
      {TouchFixture::Layout(1920, 1080, 21, "1.11").ToJsonText(), false},
      {"{\"version\": \"1.12\"", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    // A new client for each case, so a key kept or deleted by one does not decide the next.
    TouchFixture f;
    f.prefs.SetString(PrefsKey::buttonCustomizations, c.text);
    MobileInput& in = f.Controls();
    EXPECT_EQ(f.prefs.HasKey(PrefsKey::buttonCustomizations), c.applied) << c.text;
    MobileButton& reload = in.Button(MobileInput::Reload);
    if (c.applied) {
      // Reload is entry 3 of the layout: 10 x 3 and 20 x 3.
      EXPECT_EQ(reload.Position(), (engine::Vector2{30, 60}));
      EXPECT_FLOAT_EQ(reload.Scale(), 1.5f);
    } else {
      EXPECT_NE(reload.Position(), (engine::Vector2{30, 60})) << c.text;
      EXPECT_FLOAT_EQ(reload.Scale(), 1);
    }
  }
}

TEST(TouchLayoutMenu, DraggingSnapsToTenPixelsAndScalingToATenth) {
  TouchFixture f;
  CustomizeMenu* menu = f.OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->mobileInput);
  EXPECT_FALSE(menu->mobileInput->moveJoystick) << "the preview's sticks are buttons to move";
  MobileButton& map = menu->mobileInput->Button(MobileInput::Map);
  f.Pointer(map, Type::BeginDrag, {15, 25});
  // The button goes to the pointer's position, rounded on each axis: 15 is 1.5 tens and 25 is 2.5
  // tens, and both halves round to the even 2, giving 20. Rounding halves up would give (20, 30).
  f.Pointer(map, Type::Drag, {15, 25});
  EXPECT_EQ(map.Position(), (engine::Vector2{20, 20})) << "halves go to the even ten";
  f.Pointer(map, Type::Drag, {104, 126});
  EXPECT_EQ(map.Position(), (engine::Vector2{100, 130}));
  // Pressing a button opens its scale panel.
  f.Pointer(map, Type::Down);
  ASSERT_TRUE(menu->currentCustomizePanel);
  CustomizePanel& panel = *menu->currentCustomizePanel;
  EXPECT_FLOAT_EQ(panel.sliderValue, 1);
  // Scales follow the same rule in tenths: 1.25 is 12.5 tenths and goes to 12, 1.35 is 13.5 and
  // goes to 14. `Slider` reads `sliderValue`, so the value is set before the call.
  for (auto [value, scale] : {std::pair{1.25f, 1.2f}, {1.35f, 1.4f}, {2.0f, 2.0f}}) {
    panel.sliderValue = value;
    panel.Slider();
    EXPECT_FLOAT_EQ(map.Scale(), scale) << value;
  }
  // Another button's press replaces the panel.
  f.Pointer(menu->mobileInput->Button(MobileInput::Jump), Type::Down);
  // After this frame the replaced panel is gone, so the reference `panel` must not be used any
  // more. `panels` still holds a handle for each of the two panels opened, but the first handle
  // now yields null, which is why the count of live ones is 1.
  f.Frames();
  EXPECT_EQ(menu->currentCustomizePanel->button, MobileInput::Jump);
  EXPECT_EQ(menu->panels.size(), 2u);
  EXPECT_EQ(std::count_if(menu->panels.begin(), menu->panels.end(),
                          [](auto& h) { return h.Get() != nullptr; }),
            1);
}

TEST(TouchLayoutMenu, SaveStoresTheLayoutCancelDropsItAndDefaultForgetsIt) {
  TouchFixture f;
  CustomizeMenu* menu = f.OpenMenu();
  f.Pointer(menu->mobileInput->Button(MobileInput::Phone), Type::Drag, {300, 400});
  menu->mobileInput->Button(MobileInput::Phone).SetScale(1.5f);
  menu->Save();
  EXPECT_NE(f.Current<MainMenu>(), nullptr);
  // A second `Prefs` opened on the same files reads what reached the disk; asking `f.prefs` would
  // show only what the client holds in memory.
  engine::Prefs disk(f.dir.path / "user" / "prefs.json", f.dir.path / "user" / "credentials.json");
  auto stored = ButtonCustomizations::FromJsonText(disk.GetString(PrefsKey::buttonCustomizations));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->version, "1.12");
  EXPECT_EQ(stored->xResolution, 1920);
  EXPECT_EQ(stored->yResolution, 1080);
  // The size is asserted before `Phone` is used as an index into the list.
  ASSERT_EQ(stored->customizations.size(), 21u);
  EXPECT_FLOAT_EQ(stored->customizations[MobileInput::Phone].x, 300);
  EXPECT_FLOAT_EQ(stored->customizations[MobileInput::Phone].y, 400);
  EXPECT_FLOAT_EQ(stored->customizations[MobileInput::Phone].scale, 1.5f);

  // The menu again shows the saved place; a move then Cancel keeps it.
  menu = f.OpenMenu();
  // Each opening makes its own preview, so the button is fetched again and not kept from the menu
  // before.
  MobileButton* phone = &menu->mobileInput->Button(MobileInput::Phone);
  EXPECT_EQ(phone->Position(), (engine::Vector2{300, 400}));
  f.Pointer(*phone, Type::Drag, {700, 700});
  menu->Cancel();
  f.Frames();
  menu = f.OpenMenu();
  phone = &menu->mobileInput->Button(MobileInput::Phone);
  EXPECT_EQ(phone->Position(), (engine::Vector2{300, 400}));
  // Default: the template place, and the stored layout is gone.
  menu->Default();
  f.Frames();
  // Fetched anew after `Default` and a frame, so that the checks do not rest on a button from
  // before the reset.
  phone = &menu->mobileInput->Button(MobileInput::Phone);
  EXPECT_NE(phone->Position(), (engine::Vector2{300, 400}));
  EXPECT_FLOAT_EQ(phone->Scale(), 1);
  EXPECT_FALSE(f.prefs.HasKey(PrefsKey::buttonCustomizations));
}

// A window whose next frame's touches a test scripts.
class TouchWindow final : public engine::Window {
 public:
  std::vector<engine::FingerEvent> next;
  bool touchScreen = false;
  bool HasTouchDevice() const override { return touchScreen; }
  int width() const override { return 1920; }
  int height() const override { return 1080; }
  bool hasGraphics() const override { return false; }
  void PollEvents(engine::InputState& input) override {
    // The frame is begun before the fingers are added, so they count for this frame.
    // `std::exchange` empties the script as it is read: each touch is delivered once, and a later
    // frame without a new script brings none.
    input.BeginFrame();
    for (const engine::FingerEvent& f : std::exchange(next, {})) input.AddFinger(f);
  }
  void SwapBuffers() override {}
  void SetTitle(const std::string&) override {}
};

// Passing itself to `ByteBuilder` keeps the chained calls typed as `FromServer`, so `Bool` can
// follow `Int` or `Str`.
struct FromServer : test::ByteBuilder<FromServer> {
  explicit FromServer(ClPacket id) : ByteBuilder(id) {}
  FromServer& Bool(bool v) { return Byte(v ? 1 : 0); }
};

struct PlayFixture : test::InterfaceFixture {
  // Not owned: the client gets the window in `Start`, so this pointer is taken before the move and
  // is good only while the client keeps the window.
  TouchWindow* window = nullptr;
  explicit PlayFixture(bool touchScreen = false) {
    auto owned = std::make_unique<TouchWindow>();
    // Set before the client starts, so the client sees the right answer from its first frame.
    owned->touchScreen = touchScreen;
    window = owned.get();
    manager = &Start(std::move(owned));
    Connect();
  }
  // Makes a player the way a server does, by feeding the client an AddEntity message and then
  // looking the entity up by id. The fields must stay in the order the client reads them. Callers
  // assert the result, which is null if no such player came into being.
  ShPlayer* AddPlayer(int32_t id, bool local, const std::string& name) {
    Receive(FromServer(ClPacket::AddEntity)
                .Int(Util::GetPrefabIndex("Citizen"))
                .Int(id)
                .Str("{}")
                .Bool(true)
                .Bool(local)
                .Str(name)
                .Str(name)
                .Byte(0)
                .Str("")
                .b);
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  // One frame with these touches.
  void Touch(std::vector<engine::FingerEvent> fingers) {
    window->next = std::move(fingers);
    Frames();
  }
  static engine::FingerEvent Finger(engine::FingerEvent::Phase phase, int64_t id,
                                    engine::Vector2 at) {
    return {phase, id, at};
  }
  // The middle of the button in the same coordinates as the fingers: a rect at (100, 40) sized 60
  // x 20 gives (130, 50).
  static engine::Vector2 Centre(const MobileButton& b) {
    const ui::Rect& r = b.image->rect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
};

using Phase = engine::FingerEvent::Phase;

// The finger route of play, without a touch screen: the first touch makes
// the controls for the local player; a finger on a button holds the
// binding it drives in its frame; two fingers work the move stick and the
// look stick at once; the mouse never reaches the controls.
TEST(TouchControlsInPlay, FingersPressButtonsAndDeflectBothSticksAtOnce) {
  PlayFixture f;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ASSERT_TRUE(me);
  f.Frames(2);
  EXPECT_FALSE(f.ui().mobileInput) << "no touch screen: no controls until a finger comes";
  f.Touch({PlayFixture::Finger(Phase::Down, 1, {960, 300}),
           PlayFixture::Finger(Phase::Up, 1, {960, 300})});
  ASSERT_TRUE(f.ui().mobileInput);
  MobileInput& in = *f.ui().mobileInput;
  EXPECT_EQ(in.player.Get(), me);
  f.Frames();

  // A tap inside one frame is the jump of that frame only.
  const engine::Vector2 jump = PlayFixture::Centre(in.Button(MobileInput::Jump));
  // Both events arrive in one poll, so the press must be remembered for the frame although the
  // finger is already up at its end.
  f.Touch({PlayFixture::Finger(Phase::Down, 2, jump), PlayFixture::Finger(Phase::Up, 2, jump)});
  EXPECT_TRUE(f.manager->GetButton(InputType::Jump, true));
  f.Frames();
  EXPECT_FALSE(f.manager->GetButton(InputType::Jump, true));

  // The mouse passes through the controls.
  EXPECT_EQ(f.ui().canvas().HitAt(jump.x, jump.y), nullptr);

  // Move stick up and to the right, look stick (the fire button) left.
  Joystick& move = *in.moveJoystick;
  Joystick& look = *in.lookJoystick;
  // Both centres are read before any drag, since a drag shifts the stick's base under the finger.
  const engine::Vector2 m0 = PlayFixture::Centre(in.Button(MobileInput::Move));
  const engine::Vector2 l0 = PlayFixture::Centre(in.Button(MobileInput::Fire));
  f.Touch({PlayFixture::Finger(Phase::Down, 3, m0), PlayFixture::Finger(Phase::Down, 4, l0)});
  EXPECT_TRUE(f.manager->GetButton(InputType::Fire, false)) << "the look stick is the fire button";
  // A short move in its own frame starts the drags and centres each stick at that point; only the
  // next move deflects them. Finger 3 then goes from x +10 to +200, and the 190 between is beyond
  // the range, so it reads 1.
  f.Touch({PlayFixture::Finger(Phase::Move, 3, m0 + engine::Vector2{10, 0}),
           PlayFixture::Finger(Phase::Move, 4, l0 + engine::Vector2{-10, 0})});
  f.Touch({PlayFixture::Finger(Phase::Move, 3, m0 + engine::Vector2{200, -200}),
           PlayFixture::Finger(Phase::Move, 4, l0 + engine::Vector2{-200, 0})});
  EXPECT_EQ(move.input, (engine::Vector2{1, 1})) << "up and right, square range";
  EXPECT_EQ(look.input, (engine::Vector2{-1, 0}));
  ASSERT_TRUE(f.ui().TouchMove());
  EXPECT_EQ(*f.ui().TouchMove(), (engine::Vector2{1, 1}));
  EXPECT_EQ(f.manager->moveInput, (engine::Vector2{1, 1}));
  f.Touch({PlayFixture::Finger(Phase::Up, 3, m0), PlayFixture::Finger(Phase::Up, 4, l0)});
  EXPECT_EQ(move.input, (engine::Vector2{0, 0}));
  EXPECT_FALSE(f.manager->GetButton(InputType::Fire, false)) << "the finger let the fire go";

  // Hiding the interface hides all but the four; a clean-up lets go.
  f.manager->ToggleInterface();
  EXPECT_FALSE(in.Button(MobileInput::Jump).image->active);
  EXPECT_TRUE(in.Button(MobileInput::Pause).image->active);
  f.manager->ToggleInterface();
  EXPECT_TRUE(in.Button(MobileInput::Jump).image->active);
  // Zoom is a toggle and this finger is never lifted, so the clean-up below is what switches it
  // off.
  f.Touch({PlayFixture::Finger(Phase::Down, 5, PlayFixture::Centre(in.Button(MobileInput::Zoom)))});
  EXPECT_TRUE(f.manager->GetButton(InputType::Zoom, false));
  // What the own player's clean-up calls of its client half.
  ASSERT_TRUE(me->clPlayer);
  me->clPlayer->ResetTouchInput();
  EXPECT_FALSE(f.manager->GetButton(InputType::Zoom, false)) << "the toggle is let go";
}

// With a touch screen the controls come with the heads-up display, shown
// as the interface is.
TEST(TouchControlsInPlay, ATouchScreenGetsTheControlsWithTheHeadsUpDisplay) {
  PlayFixture f(true);
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ASSERT_TRUE(me);
  ASSERT_TRUE(f.ui().mobileInput) << "made when the local player arrived";
  EXPECT_EQ(f.ui().mobileInput->player.Get(), me);
  // Compared with `hudShown` and not with true, so the check holds whether the interface starts
  // shown or hidden.
  EXPECT_EQ(f.ui().mobileInput->Button(MobileInput::Jump).image->active, f.manager->hudShown);
}

// Opening the chat line sends both sticks home.
TEST(TouchControlsInPlay, TheChatLineStopsTheSticks) {
  PlayFixture f;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  f.Frames(2);
  f.Touch({PlayFixture::Finger(Phase::Down, 1, {960, 300}),
           PlayFixture::Finger(Phase::Up, 1, {960, 300})});
  ASSERT_TRUE(f.ui().mobileInput);
  MobileInput& in = *f.ui().mobileInput;
  f.Frames();
  const engine::Vector2 m0 = PlayFixture::Centre(in.Button(MobileInput::Move));
  f.Touch({PlayFixture::Finger(Phase::Down, 2, m0)});
  f.Touch({PlayFixture::Finger(Phase::Move, 2, m0 + engine::Vector2{10, 0})});
  // The drag began at x +10 and x stays there, so that axis reads exactly 0 while 200 pixels
  // upwards give 1.
  f.Touch({PlayFixture::Finger(Phase::Move, 2, m0 + engine::Vector2{10, -200})});
  ASSERT_EQ(in.moveJoystick->input, (engine::Vector2{0, 1}));
  const engine::Vector2 home = in.moveJoystick->originalPosition;
  // Finger 2 is still down here, so it is the chat line and not a release that sends the stick
  // home.
  f.ui().ShowChatGlobalMenu();
  EXPECT_EQ(in.moveJoystick->input, (engine::Vector2{0, 0}));
  EXPECT_EQ(in.moveJoystick->background->anchoredPosition, home);
}

// The controls keep their player by handle: once it is destroyed, drags
// look nowhere and the equipment bar has nothing to draw.
TEST(TouchControlsInPlay, ADestroyedPlayerLeavesTheControlsSafe) {
  PlayFixture f;
  // Bob is not the local player, so the test builds the controls by hand and gives them this
  // player.
  ShPlayer* bob = f.AddPlayer(8, false, "bob");
  ASSERT_TRUE(bob);
  MobileInput& in = *[&] {
    auto* made = f.ui().MakeObject("MobileInput")->AddComponent<MobileInput>();
    f.ui().Adopt(*made);
    made->Initialize(bob, 1920, 1080);
    return made;
  }();
  in.OnDragged({10, 5});
  EXPECT_EQ(f.manager->lookInput, (engine::Vector2{20, -10})) << "twice the drag, y up";
  // Cleared by hand, so that the zero checked at the end shows the second drag added nothing.
  f.manager->lookInput = {};
  f.Receive(msg::cl::DestroyEntity{8});
  f.Frames(2);
  // `bob` points to a destroyed object by now; the check goes by id and the pointer must not be
  // followed.
  ASSERT_EQ(EntityCollections::FindByID<ShPlayer>(8), nullptr);
  in.OnDragged({10, 5});
  EXPECT_EQ(f.manager->lookInput, (engine::Vector2{0, 0}));
  in.RefreshEquipmentBar();
  EXPECT_EQ(in.equipmentPictures[0]->texture, nullptr);
}

}  // namespace
}  // namespace qw
