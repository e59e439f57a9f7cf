// The shipped content in a real window under Xvfb with Mesa's software
// OpenGL: a police car whose siren the server switches on shows its red
// and blue lights, and a citizen is drawn as a humanoid that falls as a
// ragdoll when the server knocks it out. Each frame is read back, saved
// for a look and checked for what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/ClPlayer.h"
#include "engine/core/Scene.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/Humanoid.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/Buffers.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/Xvfb.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A client with a window of its own, a camera and a ground, that builds
// shipped templates and hands it server messages as the connection would.
struct ContentWindow {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  std::unique_ptr<test::ClientFixture> f;
  ClManager* m = nullptr;
  engine::Camera* camera = nullptr;
  std::unique_ptr<engine::SceneRenderer> renderer;
  std::array<uint8_t, 4096> buffer{};

  bool Open() {
    engine::Time::Get().UseClock(clock);
    f = std::make_unique<test::ClientFixture>();
    std::string error;
    engine::WindowOptions options;
    options.width = 480;
    options.height = 320;
    auto window = engine::OpenWindow(options, error);
    if (!window) {
      ADD_FAILURE() << error;
      return false;
    }
    m = &f->Start(std::move(window));
    engine::Scene& scene = f->app->scene();
    if (engine::GameObject* s = m->menuScenery.Get()) s->SetActive(false);
    engine::GameObject* camObject = scene.CreateObject("Content Camera");
    camera = camObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = {0.08f, 0.08f, 0.12f, 1};
    engine::GameObject* ground =
        test::UnlitBox(scene, "Ground", {0, -0.5f, 0}, {60, 1, 60}, {0.3f, 0.3f, 0.28f, 1});
    ground->AddComponent<engine::BoxCollider>();
    renderer = engine::CreateGlRenderer();
    return true;
  }
  ~ContentWindow() {
    renderer.reset();
    EntityCollections::ClearAll();
    f.reset();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Look(Vector3 from, Vector3 at) {
    engine::Transform* t = camera->transform();
    t->SetPosition(from);
    t->SetRotation(Quaternion::LookRotation(at - from, Vector3::Up()));
  }
  template <class T>
  T* Build(const std::string& path, int32_t id, Vector3 at, Quaternion facing) {
    std::shared_ptr<const Template> t = TemplateLibrary::Shipped().FindPath(path);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return nullptr;
    engine::GameObject* o =
        TemplateLibrary::Instantiate(t, f->app->scene(), TemplateRole::Client, nullptr, at, facing);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return nullptr;
    auto* e = o->GetComponent<T>();
    e->PreInitialize(id, ShManager::Current(), m);
    e->Initialize();
    o->SetActive(true);
    return e;
  }
  template <class F>
  void Deliver(ClPacket id, F write) {
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    ASSERT_TRUE(Buffers::Receive(w.Written()));
    m->Dispatch();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(0.02);
      f->app->loop().Tick();
    }
  }
  engine::Picture Draw(const char* file) {
    Frames(1);
    engine::Window& w = f->app->window();
    renderer->Render(f->app->scene(), *camera, w.width(), w.height(),
                     engine::RenderSettings::Current());
    engine::Picture p = engine::ReadFrame(w.width(), w.height());
    w.SwapBuffers();
    EXPECT_TRUE(test::SavePicture(p, file));
    return p;
  }
};

struct Lights {
  int red = 0, blue = 0;
};

Lights CountLights(const engine::Picture& p) {
  Lights c;
  for (int i = 0; i < p.width * p.height; ++i) {
    const int r = p.rgba[i * 4], g = p.rgba[i * 4 + 1], b = p.rgba[i * 4 + 2];
    if (r > 150 && r > g + 100 && r > b + 100) ++c.red;
    if (b > 150 && b > r + 100 && b > g + 60) ++c.blue;
  }
  return c;
}

TEST(ContentWindow, APoliceCarsSirenShowsItsRedAndBlueLights) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  ContentWindow w;
  ASSERT_TRUE(w.Open());
  auto* car = w.Build<ShEmergencyVehicle>("Transports\\PoliceCar", 41, {0, 0.1f, 0},
                                          Quaternion::Identity());
  ASSERT_NE(car, nullptr);
  w.Look({-3.5f, 3, -5.5f}, {0, 1, 0});
  const Lights off = CountLights(w.Draw("content_siren_off.png"));
  EXPECT_FALSE(car->siren);
  EXPECT_LT(off.red, 20);
  EXPECT_LT(off.blue, 20);
  // The server switches the siren on: the lights show, red beside blue.
  w.Deliver(ClPacket::SetSiren, [](MyWriter& m) {
    m.WriteInt32(41);
    m.WriteBoolean(true);
  });
  EXPECT_TRUE(car->siren);
  const Lights on = CountLights(w.Draw("content_siren_on.png"));
  EXPECT_GT(on.red, 150);
  EXPECT_GT(on.blue, 150);
  w.Deliver(ClPacket::SetSiren, [](MyWriter& m) {
    m.WriteInt32(41);
    m.WriteBoolean(false);
  });
  const Lights again = CountLights(w.Draw("content_siren_off_again.png"));
  EXPECT_LT(again.red, 20);
  EXPECT_LT(again.blue, 20);
}

// The rows and columns the person covers: pixels far from the backdrop and
// the ground's grey.
struct Extent {
  int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1, count = 0;
  int height() const { return bottom - top; }
  int width() const { return right - left; }
};

Extent PersonExtent(const engine::Picture& p) {
  Extent e;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      const int r = c[0], g = c[1], b = c[2];
      const bool backdrop = r < 40 && g < 40 && b < 50;
      const bool ground = std::abs(r - g) < 12 && std::abs(g - b) < 14 && r > 50 && r < 110;
      if (backdrop || ground) continue;
      ++e.count;
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
    }
  return e;
}

TEST(ContentWindow, APersonIsDrawnAsAHumanoidAndFallsAsARagdollWhenKnockedOut) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  ContentWindow w;
  ASSERT_TRUE(w.Open());
  auto* p = w.Build<ShPlayer>("People\\Citizen", 42, {0, 0, 0}, Quaternion::Identity());
  ASSERT_NE(p, nullptr);
  // The server moves the body, not this client: it stays where it stands.
  p->positionRB->SetKinematic(true);
  auto* cl = dynamic_cast<ClPlayer*>(p->clPlayer);
  ASSERT_NE(cl, nullptr);
  // Seen from the front and a little to the side.
  w.Look({1.5f, 1.2f, 4}, {0, 0.9f, 0});
  w.Frames(5);
  const Extent standing = PersonExtent(w.Draw("content_person_standing.png"));
  ASSERT_GT(standing.count, 500) << "the person is drawn";
  EXPECT_GT(standing.height(), 2 * standing.width()) << "standing upright";

  // Knocked out: the animator stops and the bones fall as a ragdoll.
  w.Deliver(ClPacket::Stance, [](MyWriter& m) {
    m.WriteInt32(42);
    m.WriteByte(static_cast<uint8_t>(StanceIndex::KnockedOut));
  });
  EXPECT_EQ(p->GetStanceIndex(), StanceIndex::KnockedOut);
  w.Frames(150);  // 3 s
  const Extent down = PersonExtent(w.Draw("content_person_ragdoll.png"));
  ASSERT_GT(down.count, 300) << "the fallen person is still drawn";
  EXPECT_LT(down.height(), standing.height() / 2) << "lying on the ground";
  auto* body = cl->skeleton.front()->gameObject()->GetComponent<Humanoid>();
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->bone(Humanoid::Head)->position().y, 0.6f);
}

}  // namespace
}  // namespace qw
