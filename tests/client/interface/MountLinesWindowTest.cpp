// The mount's lines in a real window under Xvfb with Mesa's software
// OpenGL: the ammunition line the client shows for a mount, painted green
// by a rearm zone's highlight through the client manager, and its own
// colour back once the highlight ends. Pictures go to test-output/.
#include <gtest/gtest.h>

#include <fstream>

#include "client/interface/MountLines.h"
#include "engine/core/Scene.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Zones.h"
#include "entities/transports/ShTransport.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

// The lines' corner of the frame: its green and its light grey text pixels.
struct Corner {
  int green = 0, grey = 0;
};

Corner Picture(test::InterfaceFixture& f, const std::string& name) {
  test::DrawAtNoon();
  f.app->Frame();
  engine::Window& w = f.app->window();
  engine::Picture frame = engine::ReadFrame(w.width(), w.height());
  w.SwapBuffers();
  EXPECT_TRUE(test::SavePicture(frame, name));
  Corner c;
  // The lines sit in the bottom right 240 x 90 (rows come top first).
  for (int y = frame.height - 90; y < frame.height; ++y) {
    for (int x = frame.width - 240; x < frame.width; ++x) {
      const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
      if (p[1] > 180 && p[0] < 90 && p[2] < 90) ++c.green;
      if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++c.grey;
    }
  }
  return c;
}

TEST(MountLinesWindow, ARearmZonePaintsTheMountAmmoLineGreenThenGivesItsColourBack) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::InterfaceFixture f;
  std::string error;
  engine::WindowOptions options;
  options.width = 800;
  options.height = 500;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  f.manager = &f.Start(std::move(window));
  f.ui().CloseCurrentMenu(true);  // the lines alone, without the main menu
  f.Frames(3);
  const Corner none = Picture(f, "mount_lines_0_none.png");
  EXPECT_EQ(none.grey + none.green, 0) << "no mount: nothing shown";

  // The client core hands the mount's ammunition text to the line.
  f.ui().SetSecondaryAmmo("12 Ammo");
  const Corner shown = Picture(f, "mount_lines_1_ammo.png");
  EXPECT_GT(shown.grey, 30) << "the ammunition text";
  EXPECT_EQ(shown.green, 0);

  // A zone reaches the line through the client manager.
  auto* hud = dynamic_cast<ZoneClientService*>(f.manager);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->MountAmmoText(), &f.ui().mountLines->ammo);
  EXPECT_EQ(hud->MountHealthText(), &f.ui().mountLines->health);
  engine::Scene* scene = f.manager->gameObject()->scene();
  auto* zone = scene->CreateObject("RearmZone")->AddComponent<RearmZone>();
  zone->finishTime = engine::Time::Get().time() + 1;
  zone->StartRoutine(zone->HighlightHUD(zone->GetText(*hud)));
  EXPECT_TRUE(zone->highlighted);
  const Corner green = Picture(f, "mount_lines_2_highlighted.png");
  EXPECT_GT(green.green, 30) << "painted green";
  EXPECT_EQ(green.grey, 0);

  ASSERT_TRUE(f.RunUntil([&] { return !zone->highlighted; }));
  const Corner back = Picture(f, "mount_lines_3_restored.png");
  EXPECT_EQ(back.green, 0);
  EXPECT_GT(back.grey, 30) << "its own colour again";
  EXPECT_EQ(f.ui().mountLines->ammo.Color(), MountLines::kTextColor);

  // No mount: the line goes.
  f.ui().SetSecondaryAmmo("");
  EXPECT_EQ(Picture(f, "mount_lines_4_hidden.png").grey, 0);
  f.app.reset();
}

TEST(MountLines, TheHealthLineShowsWhatThePlayerControlsRoundedUp) {
  engine::Scene scene;
  auto make = [&](const char* name) {
    engine::GameObject* o = scene.CreateObject(name);
    o->SetActive(false);
    return o;
  };
  auto* me = make("Player")->AddComponent<ShPlayer>();
  auto* car = make("Car")->AddComponent<ShTransport>();
  auto* turret = make("Turret")->AddComponent<ShMountable>();
  EXPECT_EQ(MountLines::HealthText(nullptr), "");
  me->health = 57.2f;
  EXPECT_EQ(MountLines::HealthText(me), "58 HP") << "on foot: the player itself";
  car->health = 199.01f;
  me->curMount = car;
  EXPECT_EQ(MountLines::HealthText(me), "200 HP");
  car->health = 0;
  EXPECT_EQ(MountLines::HealthText(me), "0 HP");
  me->curMount = turret;
  EXPECT_EQ(MountLines::HealthText(me), "") << "not a movable";
}

}  // namespace
}  // namespace qw
