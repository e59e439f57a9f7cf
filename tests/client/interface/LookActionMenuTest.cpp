// The look-at step on a headless client with the interface and a simulated
// clock: looking at another player within use distance opens his action
// menu, and that menu leaves the pointer captured and the move keys to the
// game; the Use key's own menu frees the pointer.
#include <gtest/gtest.h>

#include <memory>

#include "client/ClManager.h"
#include "client/interface/ActionMenu.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/PlayerRecords.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {
namespace {

using engine::Vector3;

constexpr double kFrame = 1.0 / 64;

struct LookActionMenu : ::testing::Test {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  std::unique_ptr<test::InterfaceFixture> f;
  ClManager* m = nullptr;
  engine::InputState keys;
  engine::InputState* before = nullptr;
  std::array<uint8_t, 4096> buffer{};

  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    f = std::make_unique<test::InterfaceFixture>();
    m = &f->StartInterface();
    f->Connect();
    ShManager::isClient = true;  // as once connected
    SceneManager* sm = SceneManager::Current();
    ASSERT_TRUE(sm && sm->SetMinInteriors(0));
    sm->BuildPlaces();
    engine::GameObject* ground = sm->gameObject()->scene()->CreateObject("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    before = ClManager::platform().input;
    ClManager::platform().input = &keys;
  }
  void TearDown() override {
    ClManager::platform().input = before;
    f.reset();
    EntityCollections::ClearAll();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  template <class F>
  void Deliver(ClPacket id, F write) {
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    ASSERT_TRUE(Buffers::Receive(w.Written()));
    m->Dispatch();
  }
  ShPlayer* AddShown(int32_t id, bool main, const std::string& name, Vector3 at) {
    Deliver(ClPacket::AddEntity, [&](MyWriter& w) { test::WriteCitizen(w, id, main, name); });
    test::PlayerShown shown;
    shown.at = at;
    Deliver(ClPacket::ActivateEntity, [&](MyWriter& w) { test::WritePlayerShown(w, id, shown); });
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      clock->Advance(kFrame);
      f->app->Frame();
    }
  }
  engine::Key KeyOf(InputType t) const {
    return static_cast<engine::Key>(m->buttonInput[static_cast<size_t>(t)].button);
  }
  bool CursorShown() const { return SceneManager::Current()->ClientCursor(); }
};

TEST_F(LookActionMenu, AMenuOpenedByLookingLeavesTheMoveKeysAndTheUseKeysMenuFreesThePointer) {
  ShPlayer* me = AddShown(10, true, "Ann", {0, 0, 0});
  ASSERT_NE(me, nullptr);
  f->ui().CloseCurrentMenu(true);
  Run(kFrame);
  ASSERT_FALSE(CursorShown()) << "in play the pointer is captured";
  // Bob stands 3 m ahead, where her view looks.
  const Vector3 ahead = me->ViewT()->forward();
  ShPlayer* bob = AddShown(11, false, "Bob", Vector3{ahead.x, 0, ahead.z}.Normalized() * 3);
  ASSERT_NE(bob, nullptr);
  // The look-at check starts a second after the spawn.
  Run(1.5);
  ASSERT_EQ(m->highlightEntity.Get(), bob) << "she looks at bob";
  ASSERT_TRUE(f->ui().ActionMenuOpen()) << "his action menu opens";
  EXPECT_FALSE(f->ui().PointerWanted());
  EXPECT_FALSE(CursorShown());

  // She walks on: the forward key moves her while his menu shows.
  const Vector3 from = me->GetPosition();
  keys.SetKey(KeyOf(InputType::Forward), true);
  Run(kFrame);
  EXPECT_EQ(me->input.x, 1) << "the forward key reaches her input";
  Run(1);
  keys.SetKey(KeyOf(InputType::Forward), false);
  EXPECT_GT((me->GetPosition() - from).Magnitude(), 0.5f);

  // The Use key's menu is asked for: the pointer shows to pick an action.
  f->ui().DestroyActionMenu();
  Run(kFrame);
  const InputButton& use = m->buttonInput[static_cast<size_t>(InputType::Use1)];
  for (const bool down : {true, false}) {
    keys.BeginFrame();
    if (use.mouse)
      keys.SetMouseButton(use.button, down);
    else
      keys.SetKey(static_cast<engine::Key>(use.button), down);
    Run(kFrame);
  }
  ASSERT_TRUE(f->ui().ActionMenuOpen());
  EXPECT_TRUE(f->ui().PointerWanted());
  EXPECT_TRUE(CursorShown());
}

}  // namespace
}  // namespace qw
