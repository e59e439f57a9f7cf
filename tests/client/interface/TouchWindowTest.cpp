// The touch controls in a real window under Xvfb with Mesa's software
// OpenGL, in the world of a real server, driven only by SDL finger events
// pushed into the client's own event pump: the first touch brings the
// controls up, the move stick walks the player, the look stick turns the
// view, the crouch button holds the crouch while the finger stays and the
// jump button jumps. A picture of the controls goes to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "client/interface/MobileInput.h"
#include "client/interface/RegisterMenu.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/FreePort.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 960, kHeight = 600;

void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// A finger at a point of the window (pixels), as the platform sends it:
// fractions of the window.
void Finger(Uint32 type, SDL_FingerID finger, engine::Vector2 at) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = at.x / static_cast<float>(kWidth);
  e.tfinger.y = at.y / static_cast<float>(kHeight);
  e.tfinger.pressure = 1;
  Push(e);
}

void Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

engine::Vector2 Centre(const MobileButton& b) {
  const ui::Rect& r = b.image->rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

float Flat(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(TouchWindow, FingersWalkLookCrouchAndJumpOnARealServer) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  server.AddPlugin(std::filesystem::path(QW_CHAT_PLUGIN_DIR) / "chatrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  test::InterfaceFixture f;
  std::string error;
  engine::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  f.manager = &f.Start(std::move(window));
  f.Frames(3);
  ClManager& m = *f.manager;
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  auto* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  f.Frames(2);
  reg->usernameField->SetText("dana");
  reg->passwordField->SetText("secret");
  reg->Go();
  ASSERT_TRUE(f.RunUntil([&] {
    return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy();
  })) << m.gameMessage
      << "\n"
      << server.Output();
  ShPlayer* me = m.myPlayer.Get();
  // The fixture's rules greet the ready player with a dialog.
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() != nullptr; }));
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() == nullptr; }));
  ASSERT_TRUE(f.RunUntil([&] { return me->Grounded(); }));
  EXPECT_FALSE(f.ui().mobileInput) << "no touch screen under Xvfb: no controls yet";

  // The first touch, on the free surface, brings the controls up.
  Finger(SDL_FINGERDOWN, 1, {kWidth / 2.0f, kHeight / 3.0f});
  Finger(SDL_FINGERUP, 1, {kWidth / 2.0f, kHeight / 3.0f});
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().mobileInput.Get() != nullptr; }));
  f.Frames(2);
  MobileInput& in = *f.ui().mobileInput;
  // Without template pictures (none ship with the tests) the equipment
  // buttons show their labels.
  for (ui::Image* picture : in.equipmentPictures) EXPECT_FALSE(picture->active);
  engine::Picture frame;
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "touchplay_1_controls.png", frame));

  // The move stick pushed up walks the player forward.
  const engine::Vector3 start = me->GetPosition();
  const engine::Vector2 stick = Centre(in.Button(MobileInput::Move));
  Finger(SDL_FINGERDOWN, 2, stick);
  Finger(SDL_FINGERMOTION, 2, stick + engine::Vector2{0, -10});
  f.Frames(1);
  Finger(SDL_FINGERMOTION, 2, stick + engine::Vector2{0, -120});
  EXPECT_TRUE(f.RunUntil([&] { return Flat(me->GetPosition(), start) > 2; }))
      << "moved " << Flat(me->GetPosition(), start) << " stick " << in.moveJoystick->input.x << ","
      << in.moveJoystick->input.y;
  EXPECT_GT(in.moveJoystick->input.y, 0.9f);
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "touchplay_2_walking.png", frame));
  Finger(SDL_FINGERUP, 2, stick + engine::Vector2{0, -120});
  f.Frames(2);
  EXPECT_EQ(in.moveJoystick->input, (engine::Vector2{0, 0}));
  // The server took the walk: once the player has come to rest, the place
  // holds and is not sent back.
  f.RunUntil([] { return false; }, 1s);
  const engine::Vector3 walked = me->GetPosition();
  f.RunUntil([] { return false; }, 1s);
  EXPECT_GT(Flat(me->GetPosition(), start), 2) << "the server sent the player back";
  EXPECT_LT(Flat(me->GetPosition(), walked), 0.3f);

  // The look stick (the fire button) held to the right turns the view.
  const engine::Quaternion view = me->ViewT()->rotation();
  const engine::Vector2 look = Centre(in.Button(MobileInput::Fire));
  Finger(SDL_FINGERDOWN, 3, look);
  Finger(SDL_FINGERMOTION, 3, look + engine::Vector2{10, 0});
  f.Frames(1);
  Finger(SDL_FINGERMOTION, 3, look + engine::Vector2{120, 0});
  EXPECT_TRUE(
      f.RunUntil([&] { return engine::Quaternion::Angle(view, me->ViewT()->rotation()) > 10; }));
  Finger(SDL_FINGERUP, 3, look + engine::Vector2{120, 0});
  f.Frames(2);

  // Crouch holds while the finger stays.
  const engine::Vector2 crouch = Centre(in.Button(MobileInput::Crouch));
  Finger(SDL_FINGERDOWN, 4, crouch);
  EXPECT_TRUE(f.RunUntil([&] { return me->stance.index == StanceIndex::Crouch; }));
  Finger(SDL_FINGERUP, 4, crouch);
  EXPECT_TRUE(f.RunUntil([&] { return me->stance.index == StanceIndex::Stand; }));

  // A tap on jump, down and up in one frame, jumps.
  ASSERT_TRUE(f.RunUntil([&] { return me->Grounded(); }));
  const float ground = me->GetPosition().y;
  const engine::Vector2 jump = Centre(in.Button(MobileInput::Jump));
  Finger(SDL_FINGERDOWN, 5, jump);
  Finger(SDL_FINGERUP, 5, jump);
  float highest = ground;
  EXPECT_TRUE(f.RunUntil([&] {
    highest = std::max(highest, me->GetPosition().y);
    return highest > ground + 0.3f;
  })) << "rose "
      << highest - ground;
}

}  // namespace
}  // namespace qw
