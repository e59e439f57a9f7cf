// The client's presentation of items on a headless client with the shipped
// templates and a simulated clock: which effect pool each effect kind
// takes, thrown objects' flight and destroy effects, the effects' sounds,
// one-off effect objects, the preview materials, the ammunition texts and
// what equipping and a remote shot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/ClPlayer.h"
#include "client/ItemPresentation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "entities/thrown/Thrown.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/ShTransport.h"
#include "tests/client/RecordingAudio.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "tests/support/RecordingNetHost.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The interface's item calls, one line each.
struct ItemInterface : test::RecordingInterface {
  // Each override writes its call as one line of text, so a test can look for exactly what the
  // player would see, such as "primary 12/18" or "crosshairs 1".
  void SetPrimaryAmmo(const std::string& t) override { Record("primary " + t); }
  void SetSecondaryAmmo(const std::string& t) override { Record("secondary " + t); }
  void ScaleCrosshairs(float s) override { Record(fmt::format("crosshairs {0}", s)); }
  void PlayerEquipSound() override { Record("equip sound"); }
  void PlayerClickSound() override { Record("click sound"); }
  void PlayerConsumeSound(int type) override { Record(fmt::format("consume sound {0}", type)); }
  void ShowInventoryMessage(const std::string& name, int amount) override {
    Record(fmt::format("inventory {0} {1}", amount, name));
  }
  // The answer CameraFirstPerson gives; a test sets it directly, with no camera involved.
  bool firstPerson = false;
  bool CameraFirstPerson() const override { return firstPerson; }
};

constexpr double kFrame = 1.0 / 50;

// A headless client whose clock, interface and audio output are replaced by recording or simulated
// ones. Tests trigger effects through the client manager, server messages or entities, move time
// with Run, then look at the pools, the interface calls and the recorded sounds.
struct ItemPresentation : test::HandlerTest {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  ItemInterface items;
  test::RecordingAudio audio;
  engine::AudioOutput* savedAudio = nullptr;

  // The simulated clock goes in before the base starts the client, so nothing there takes a time
  // from the real one. The interface and the audio output are replaced only afterwards, because
  // the base creates the manager that m points to.
  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    HandlerTest::SetUp();
    ShManager::isClient = true;  // as once connected
    m->ui = &items;
    savedAudio = ClManager::platform().audio;
    ClManager::platform().audio = &audio;
  }
  // Undone in reverse order. The platform's audio pointer outlives this fixture, while the
  // recorder is a member of it, so the old pointer must return before the fixture dies.
  void TearDown() override {
    ClManager::platform().audio = savedAudio;
    HandlerTest::TearDown();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  // Advances the clock and runs one client frame per step. The 1e-9 absorbs rounding in the sum:
  // Run(0.1) makes 5 frames, where a sum a hair below 0.1 would otherwise add a sixth.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      clock->Advance(kFrame);
      f.app->Frame();
    }
  }
  // Instances of every pool in use.
  int InUse() const {
    // Summed over all pools, so a test can tell that an effect took one object from its own pool
    // and none from another.
    int n = 0;
    for (const auto& p : m->effectPools.pools()) n += p->pool().CountActive();
    return n;
  }
  // A client entity of a shipped template, started as the add handler does
  // and shown as its activation does.
  ShEntity* Spawn(const std::string& name, int32_t id, Vector3 at) {
    // The order matters: the entity gets its id and managers first, is initialized next and
    // becomes active last. Returns null if nothing was instantiated or the template has no
    // ShEntity, so callers assert on the result.
    engine::GameObject* o =
        sm->Instantiate(sm->GetEntity(name), nullptr, at, Quaternion::Identity());
    auto* e = o ? o->GetComponent<ShEntity>() : nullptr;
    if (!e) return nullptr;
    e->PreInitialize(id, ShManager::Current(), m);
    e->Initialize();
    o->SetActive(true);
    return e;
  }
  bool Has(const std::string& call) const { return items.Has(call); }
};

TEST_F(ItemPresentation, TheClientManagerShowsItems) {
  // The cast turns the manager into its service base before comparing, as the base part of an
  // object may have another address than the whole.
  EXPECT_EQ(ItemClientService::Current(), static_cast<ItemClientService*>(m));
}

TEST_F(ItemPresentation, EachEffectKindTakesItsPool) {
  engine::GameObject* anchor = f.app->scene().CreateObject("Muzzle");
  engine::Transform* t = anchor->transform();
  // One call and the pool it should draw from. The pool pointers are read when the table is built,
  // so the client must have filled the Util lists by then, which SetUp sees to.
  struct Case {
    const char* what;
    std::function<void()> play;
    BaseBuffer* pool;  // null: nothing is taken
  };
  const Vector3 p{1, 2, 3};
  const Quaternion r = Quaternion::Identity();
  // Index 0 means no effect in all three lists. The cases also step past the end of each list (6,
  // 4 and 4) and below the start of the fire list, where nothing may be taken.
  const Case cases[] = {
      {"muzzle flash", [&] { m->PlayFireEffect(1, t); }, Util::fireEffects[1]},
      {"smoke puff", [&] { m->PlayFireEffect(5, t); }, Util::fireEffects[5]},
      {"fire none", [&] { m->PlayFireEffect(0, t); }, nullptr},
      {"fire past the list", [&] { m->PlayFireEffect(6, t); }, nullptr},
      {"fire below the list", [&] { m->PlayFireEffect(-1, t); }, nullptr},
      {"fire without a transform", [&] { m->PlayFireEffect(1, nullptr); }, nullptr},
      {"big boom", [&] { m->PlayDestroyEffect(1, p, r); }, Util::destroyEffects[1]},
      {"flash", [&] { m->PlayDestroyEffect(3, p, r); }, Util::destroyEffects[3]},
      {"destroy none", [&] { m->PlayDestroyEffect(0, p, r); }, nullptr},
      {"destroy past the list", [&] { m->PlayDestroyEffect(4, p, r); }, nullptr},
      {"flare", [&] { m->PlayThrownEffect(1, t); }, Util::thrownEffects[1]},
      {"projectile trail", [&] { m->PlayThrownEffect(3, t); }, Util::thrownEffects[3]},
      {"thrown none", [&] { m->PlayThrownEffect(0, t); }, nullptr},
      {"thrown past the list", [&] { m->PlayThrownEffect(4, t); }, nullptr},
      {"debris",
       [&] {
         m->PlayDebris(p, {0, 1, 0});
       },
       Util::debrisBuffer},
      {"trail",
       [&] {
         m->HitscanTrail(p, {5, 2, 3}, anchor);
       },
       Util::hitscanTrailBuffer},
  };
  // No frame runs inside this loop, so effects of earlier cases are still in use. The counts are
  // therefore compared with those taken just before the call, not with 0 or 1. The total catches
  // an object taken from a wrong pool, which the pool's own count would miss.
  for (const Case& c : cases) {
    const int before = InUse();
    const int poolBefore = c.pool ? c.pool->pool().CountActive() : 0;
    c.play();
    if (c.pool) {
      EXPECT_EQ(c.pool->pool().CountActive(), poolBefore + 1) << c.what;
      EXPECT_EQ(InUse(), before + 1) << c.what;
    } else {
      EXPECT_EQ(InUse(), before) << c.what;
    }
  }
}

TEST_F(ItemPresentation, ThrownObjectsShowTheirFlightAndTheirEnd) {
  // The same indexes as in the table above: thrown effect 3 is the projectile trail, destroy
  // effect 1 the big boom.
  FollowBuffer* trail = Util::thrownEffects[3];
  TimedBuffer* boom = Util::destroyEffects[1];
  ShEntity* rocket = Spawn("Rocket", 900, {0, 10, 0});
  ASSERT_TRUE(rocket);
  EXPECT_EQ(trail->pool().CountActive(), 1) << "the rocket's trail follows it";
  rocket->Destroy();
  EXPECT_EQ(boom->pool().CountActive(), 1) << "and it ends in a big boom";
  // The boom is taken within Destroy itself, while the trail is looked at only after a few frames
  // have given its pool the chance to take it back.
  Run(0.1);
  EXPECT_EQ(trail->pool().CountActive(), 0) << "the trail goes with the rocket";

  auto* grenade = dynamic_cast<ShExplosion*>(Spawn("GrenadeLive", 901, {3, 0, 0}));
  ASSERT_TRUE(grenade);
  grenade->Disarm();
  grenade->Destroy();
  // The one still in use is the rocket's boom, only 0.1 s old. A boom from the grenade would make
  // it 2.
  EXPECT_EQ(boom->pool().CountActive(), 1) << "a disarmed explosive ends quietly";
}

TEST_F(ItemPresentation, AnEffectSoundsOncePerUseWhereItIs) {
  // Only the boom's own clip counts: the fixture's scene may sound others.
  m->PlayDestroyEffect(1, {4, 0, 2}, Quaternion::Identity());
  // 25 frames pass while the boom is in use, yet a single sound is recorded: the clip plays once
  // per use, not once per frame.
  Run(0.5);
  EXPECT_EQ(audio.Of("Boom Big"), (std::vector<Vector3>{{4, 0, 2}})) << audio.Clips();
  Run(3);  // returned after its lifespan; the next use sounds again
  m->PlayDestroyEffect(1, {-4, 0, 0}, Quaternion::Identity());
  Run(0.1);
  // Both uses are listed, each at its own position, so a reused pool object must sound where it is
  // now and not where it was first shown.
  EXPECT_EQ(audio.Of("Boom Big"), (std::vector<Vector3>{{4, 0, 2}, {-4, 0, 0}})) << audio.Clips();
}

TEST_F(ItemPresentation, AnIdleParticleEffectIsNotDrawn) {
  // Execute hands out the pooled object itself. It stays in the scene after its use, so the same
  // pointer can be checked again once the effect is over.
  engine::GameObject* o = Util::destroyEffects[2]->Execute({0, 0, 0}, Quaternion::Identity());
  auto* shape = o->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(shape);
  Run(0.1);
  EXPECT_TRUE(shape->enabled()) << "drawn while in use";
  Run(3.5);
  // The idle tag shows that the pool has taken the object back, so the disabled renderer below
  // belongs to an idle effect and not to one still playing.
  EXPECT_EQ(o->tag(), BaseBuffer::kIdleTag);
  EXPECT_FALSE(shape->enabled()) << "an idle boom is no longer drawn";
}

TEST_F(ItemPresentation, ACustomEffectLastsItsLifespan) {
  m->PlayCustomEffect("Crate", {2, 0, 0}, Quaternion::Identity(), 0.5f);
  // A handle, not a raw pointer, because the object is destroyed during the test: the handle then
  // gives null instead of pointing at a dead object. With a lifespan of 0.5 s it must still exist
  // after 0.4 s and be gone after 0.6 s.
  engine::Handle<engine::GameObject> made(f.app->scene().Find("Crate"));
  ASSERT_TRUE(made.Get());
  EXPECT_EQ(made->transform()->position(), (Vector3{2, 0, 0}));
  Run(0.4);
  EXPECT_TRUE(made.Get());
  Run(0.2);
  EXPECT_FALSE(made.Get());
  m->PlayCustomEffect("No Such Effect", {}, Quaternion::Identity(), 1);  // logged only
}

TEST_F(ItemPresentation, APreviewTakesTheGoodOrBadMaterialInEverySlot) {
  engine::GameObject* preview = f.app->scene().CreateObject("Preview");
  auto* a = preview->AddComponent<engine::MeshRenderer>();
  // Two slots on the parent and a second renderer on a child: setting just the first slot, or just
  // the object's own renderer, would not pass.
  a->sharedMaterials.resize(2);
  engine::GameObject* child = f.app->scene().CreateObject("Leg", preview->transform());
  auto* b = child->AddComponent<engine::MeshRenderer>();
  // Good first, then bad on the same objects, so the second pass also shows that a preview can
  // change its state.
  for (bool good : {true, false}) {
    m->SetPreviewMaterial(preview, good);
    const auto& want = good ? m->previewMaterials.good() : m->previewMaterials.bad();
    for (engine::MeshRenderer* r : {a, b})
      for (const auto& slot : r->sharedMaterials) EXPECT_EQ(slot, want) << good;
  }
  // The slots are replaced in place, not added to.
  EXPECT_EQ(a->sharedMaterials.size(), 2u);
  m->SetPreviewMaterial(nullptr, true);  // no preview: nothing
}

TEST_F(ItemPresentation, EquippingAGunShowsItsAmmunition) {
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);  // as its activation shows it
  const int32_t pistol = Util::GetPrefabIndex("Pistol");
  const int32_t ammo = Util::GetPrefabIndex("PistolAmmo");
  // The pistol and its 30 cartridges are there before the equip message arrives, because the text
  // shown on equipping is worked out from what the player carries.
  me->AddToMyItems(pistol, 1, false);
  me->AddToMyItems(ammo, 30, false);
  // Drops what adding the items recorded, so the checks below see only the calls caused by
  // equipping.
  items.calls.clear();
  Deliver(ClPacket::SetEquipable, [&](MyWriter& w) {
    w.WriteInt32(me->ID);
    w.WriteInt32(pistol);
  });
  EXPECT_TRUE(Has("equip sound"));
  // The clip, then the cartridges left outside it: of 30 carried, 12 are in the clip and 30 - 12 =
  // 18 remain.
  EXPECT_TRUE(Has("primary 12/18"));
  EXPECT_TRUE(Has("crosshairs 1"));
  EXPECT_EQ(ItemTexts::SecondaryAmmo(*me), "") << "no underbarrel with weapons";
  // The held copy stays dark for a moment.
  auto* gun = dynamic_cast<ShGun*>(me->curEquipable.Get());
  ASSERT_TRUE(gun);
  ASSERT_FALSE(gun->renderers.empty());
  EXPECT_FALSE(gun->renderers.front()->enabled());
  Run(0.5);
  EXPECT_TRUE(gun->renderers.front()->enabled());

  // A shot's cartridge leaves the clip: the text follows.
  items.calls.clear();
  gun->UpdatePrimaryAmmo(-1);
  // The second number is the carried total minus the clip. This call takes one from the clip and
  // leaves the 30 carried as they are, so 30 - 11 = 19 shows.
  EXPECT_TRUE(Has("primary 11/19")) << ::testing::PrintToString(items.calls);
  me->AddToMyItems(ammo, 2, true);
  EXPECT_TRUE(Has("inventory 2 Pistol Ammo")) << ::testing::PrintToString(items.calls);

  // An empty clip clicks, at most every half second.
  items.calls.clear();
  // Emptied by hand. The two CanUse calls after the wait have no frame between them, so they fall
  // on the same instant and give one click together; 0.6 s later the half second is over and the
  // third call clicks again.
  gun->currentClip = 0;
  Run(0.3);
  EXPECT_FALSE(gun->CanUse());
  EXPECT_FALSE(gun->CanUse());
  EXPECT_EQ(std::count(items.calls.begin(), items.calls.end(), "click sound"), 1);
  Run(0.6);
  EXPECT_FALSE(gun->CanUse());
  EXPECT_EQ(std::count(items.calls.begin(), items.calls.end(), "click sound"), 2);
}

TEST_F(ItemPresentation, ARemoteShotShowsItsFlashAndTrail) {
  // The own player exists as well, so the shot is clearly someone else's and the own ammunition
  // text has something it could wrongly follow.
  AddPlayer(10, true, "Me");
  ShPlayer* other = AddPlayer(11, false, "Other");
  ASSERT_TRUE(other);
  const int32_t pistol = Util::GetPrefabIndex("Pistol");
  Deliver(ClPacket::SetEquipable, [&](MyWriter& w) {
    w.WriteInt32(other->ID);
    w.WriteInt32(pistol);
  });
  ASSERT_TRUE(other->curEquipable.Get());
  other->Go()->SetActive(true);
  other->health = other->maxStat;
  other->mode = MoveMode::Zoom;  // aiming, as its last mode update said
  Run(1);                        // past the equip delay
  // This client was never told of any ammunition for the other player, yet the gun starts with a
  // full clip, so shots reported by the server can be shown.
  EXPECT_EQ(other->curEquipable->currentClip, 12) << "another's gun: a full clip here";
  items.calls.clear();
  // Counted just before the shot, because the scene may already have such effects in use.
  const int flashes = Util::fireEffects[1]->pool().CountActive();
  const int trails = Util::hitscanTrailBuffer->pool().CountActive();
  Deliver(ClPacket::Fire, [&](MyWriter& w) {
    w.WriteInt32(other->ID);
    w.WriteInt32(pistol);
  });
  EXPECT_EQ(Util::fireEffects[1]->pool().CountActive(), flashes + 1) << "the muzzle flash";
  EXPECT_EQ(Util::hitscanTrailBuffer->pool().CountActive(), trails + 1) << "the trail";
  // rfind with position 0 looks only at the start of the text, so it returns 0 exactly when the
  // call begins with "primary".
  for (const std::string& c : items.calls)
    EXPECT_NE(c.rfind("primary", 0), 0u) << "another's shot leaves the own display alone";
}

TEST_F(ItemPresentation, AnArmedMountShowsItsClipToItsGunner) {
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  ShEntity* turret = Spawn("Turret", 950, {0, 0, 3});
  ASSERT_TRUE(turret);
  auto* cl = dynamic_cast<ClPlayer*>(me->clPlayer);
  ASSERT_TRUE(cl);
  items.calls.clear();
  // Seat 0 with 4 rounds: the last argument is the mount's clip as the server reports it, and the
  // secondary text must show that number.
  cl->ClMount(turret->ID, 0, 4);
  ASSERT_EQ(me->curMount.Get(), turret);
  EXPECT_TRUE(Has("secondary 4 Ammo")) << ::testing::PrintToString(items.calls);
  items.calls.clear();
  cl->ClDismount();
  // The text is set to an empty one, which leaves only the recorder's own prefix.
  EXPECT_TRUE(Has("secondary ")) << "off the mount: hidden";
}

TEST_F(ItemPresentation, AMountsInteriorIsHiddenOnlyWhileItsWatchedDriverLooksInFirstPerson) {
  // A small mount made for this test. Both seats have the same stance index, so only the seat
  // number tells the driver (0) from a passenger (1). hideInterior names the child that is to
  // vanish.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Cabin", "sh": {"class": "ShMountable", "properties": {"seats":
          [{"seatPosition": "Seat", "stanceIndex": 7}, {"seatPosition": "Back", "stanceIndex": 7}],
          "hideInterior": "Interior"}}, "cl": {"class": "ClMountable"},
          "children": [{"name": "Seat"}, {"name": "Back"}, {"name": "Interior"}]})",
      "test"));
  ShPlayer* me = AddPlayer(10, true, "Me");
  ShPlayer* other = AddPlayer(11, false, "Other");
  ASSERT_TRUE(me && other);
  me->Go()->SetActive(true);
  other->Go()->SetActive(true);
  auto* cabin = dynamic_cast<ShMountable*>(Spawn("Cabin", 951, {0, 0, 3}));
  ASSERT_TRUE(cabin);
  ASSERT_NE(cabin->hideInterior, nullptr);
  auto* mine = dynamic_cast<ClPlayer*>(me->clPlayer);
  auto* theirs = dynamic_cast<ClPlayer*>(other->clPlayer);
  ASSERT_TRUE(mine && theirs);
  // The interior disappears only when both conditions hold: the driver is the own player and the
  // view is first person. The other two cases each break one of them.
  struct Case {
    const char* what;
    ClPlayer* driver;
    bool firstPerson;
    bool shown;
  } cases[] = {{"the own driver in first person", mine, true, false},
               {"the own driver in third person", mine, false, true},
               {"another's driver", theirs, true, true}};
  // Every round ends with a dismount, which frees seat 0 and shows the interior again, so each
  // case starts from the same state.
  for (const Case& c : cases) {
    items.firstPerson = c.firstPerson;
    c.driver->ClMount(cabin->ID, 0, 0);
    ASSERT_EQ(c.driver->player->curMount.Get(), cabin) << c.what;
    // True in all three cases, also where the interior stays visible: being a hidden rider depends
    // on the seat, while hiding the interior also depends on who is watching and how.
    EXPECT_TRUE(c.driver->player->IsHiddenInterior()) << c.what;
    EXPECT_EQ(cabin->hideInterior->activeSelf(), c.shown) << c.what;
    c.driver->ClDismount();
    EXPECT_TRUE(cabin->hideInterior->activeSelf()) << c.what << ": shown again";
  }
  // A passenger is no hidden rider and hides nothing.
  items.firstPerson = true;
  // First person stays on, so the seat is the only thing that differs from the case that hides the
  // interior.
  mine->ClMount(cabin->ID, 1, 0);
  EXPECT_FALSE(me->IsHiddenInterior());
  EXPECT_TRUE(cabin->hideInterior->activeSelf());
  mine->ClDismount();
}

TEST_F(ItemPresentation, ATemplatesLaserLineIsTheBeamThatShinesOnceFitted) {
  // The property laserRenderer holds the name of a child, and loading must turn it into that
  // child's line renderer, with the colour and width given in the template.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Laser Sight", "layer": 10,
          "sh": {"class": "ShUnderbarrel", "properties": {"usableGrips": [3],
                 "laserRenderer": "Line"}},
          "cl": {"class": "ClUnderbarrel"},
          "children": [{"name": "Line", "line": {"color": "#00ff00", "width": 0.02}}]})",
      "test"));
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  const int32_t pistol = Util::GetPrefabIndex("Pistol");
  me->AddToMyItems(pistol, 1, false);
  // The gun has to be in the hand first: the attachment is fitted to the held item and read back
  // from it below.
  ASSERT_TRUE(me->SetEquipable(pistol, true));
  ASSERT_TRUE(me->SetAttachment(Util::GetPrefabIndex("Laser Sight")));
  ShUnderbarrel* u = me->curEquipable->curUnderbarrel.Get();
  ASSERT_TRUE(u);
  const auto* line = dynamic_cast<const engine::LineRenderer*>(u->laserRenderer);
  ASSERT_NE(line, nullptr) << "the template's line";
  EXPECT_EQ(line->color, (engine::Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(line->startWidth, 0.02f);
  // Fitting switches it on: the beam shines until it is switched off.
  EXPECT_TRUE(u->Setting());
  // No SetSetting(true) has been called; fitting alone took a laser from the pool.
  EXPECT_EQ(Util::laserBuffer->pool().CountActive(), 1);
  u->SetSetting(false);
  // The laser is given back during the frames after the switch, so they must run before the count.
  Run(0.1);
  EXPECT_EQ(Util::laserBuffer->pool().CountActive(), 0);
}

TEST_F(ItemPresentation, ALaserDotShinesWhereTheHolderAimsWhileSwitchedOn) {
  // This sight names a beam transform but no line, so the test adds a line renderer by hand once
  // the sight is fitted.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Laser Sight", "layer": 10,
          "sh": {"class": "ShUnderbarrel", "properties": {"usableGrips": [3], "specialT": "Beam"}},
          "cl": {"class": "ClUnderbarrel"}, "children": [{"name": "Beam"}]})",
      "test"));
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  const int32_t pistol = Util::GetPrefabIndex("Pistol");
  me->AddToMyItems(pistol, 1, false);
  ASSERT_TRUE(me->SetEquipable(pistol, true));
  ASSERT_TRUE(me->SetAttachment(Util::GetPrefabIndex("Laser Sight")));
  ShUnderbarrel* u = me->curEquipable->curUnderbarrel.Get();
  ASSERT_TRUE(u);
  auto* line = u->Go()->AddComponent<engine::LineRenderer>();
  line->color = {0, 1, 0, 1};
  // Must be set before the sight is switched on below, since the dot takes its colour from this
  // line.
  u->laserRenderer = line;
  // A wall ahead of the holder's eyes; the held item points where they look.
  engine::GameObject* wall = f.app->scene().CreateObject("Wall");
  // The wall stands 6 units along the gaze and is turned with the eyes, so its 10 by 10 face is
  // square to the view.
  wall->transform()->SetPosition(me->originT->position() + me->originT->forward() * 6.0f);
  wall->transform()->SetRotation(me->originT->rotation());
  wall->AddComponent<engine::BoxCollider>()->size = {10, 10, 0.2f};
  // Turned by hand, because the beam follows the held item's transform and not the eyes directly.
  me->curEquipable->MainT()->SetRotation(me->GetRotation());

  LaserBuffer* lasers = Util::laserBuffer;
  u->SetSetting(true);
  ASSERT_EQ(lasers->pool().CountActive(), 1);
  Run(0.1);
  engine::GameObject* dot = f.app->scene().Find("Laser");
  ASSERT_TRUE(dot);
  engine::Transform* flare = dot->transform()->Find("Flare");
  ASSERT_TRUE(flare);
  EXPECT_TRUE(flare->gameObject()->activeSelf()) << "aimed at the wall: the dot shows";
  // The beam starts at the item, not the eyes, so the dot may land off the wall's centre. The
  // limit allows for that, yet a dot left at the eyes would be 6 away and fail.
  EXPECT_LT(engine::Vector3::Distance(dot->transform()->position(), wall->transform()->position()),
            5.2f);
  auto* flareLook = flare->gameObject()->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(flareLook->sharedMaterials[0]->color, (engine::Color{0, 1, 0, 1}))
      << "the laser line's colour";

  // Aiming away hides the dot but keeps it.
  me->curEquipable->MainT()->SetRotation(me->GetRotation() * Quaternion::Euler(0, 90, 0));
  Run(0.1);
  EXPECT_FALSE(flare->gameObject()->activeSelf());
  // Only the Flare child was switched off. The laser itself stays in use, ready to show the dot
  // again when the aim returns to a surface.
  EXPECT_EQ(lasers->pool().CountActive(), 1);

  u->SetSetting(false);
  Run(0.1);
  EXPECT_EQ(lasers->pool().CountActive(), 0) << "switched off: the dot goes";
}

// Another player's pistol, held and past its equip delay.
ShGun* RemotePistol(ItemPresentation& t, ShPlayer* other) {
  // Equips through the server's message, as another player's weapon arrives in play, then waits a
  // second so that the equip delay cannot block the first shot. Returns null if the held item is
  // no gun.
  t.Deliver(ClPacket::SetEquipable, [&](MyWriter& w) {
    w.WriteInt32(other->ID);
    w.WriteInt32(Util::GetPrefabIndex("Pistol"));
  });
  other->Go()->SetActive(true);
  other->health = other->maxStat;
  other->mode = MoveMode::Zoom;
  t.Run(1);
  return dynamic_cast<ShGun*>(other->curEquipable.Get());
}

TEST_F(ItemPresentation, AGunSoundsItsShotAndReloadWhereItsTemplatePutsThem) {
  AddPlayer(10, true, "Me");
  ShPlayer* other = AddPlayer(11, false, "Other");
  ASSERT_TRUE(other);
  ShGun* gun = RemotePistol(*this, other);
  ASSERT_TRUE(gun);
  // The expected places come from the named nodes of the gun's template, read before anything
  // sounds. No frame runs until the reload has been checked, so the gun cannot move in between.
  const Vector3 shotAt = gun->MainT()->Find("ShotSound")->position();
  const Vector3 reloadAt = gun->MainT()->Find("ReloadSound")->position();
  // Forgets what equipping and the wait have sounded.
  audio.played.clear();
  auto fire = [&] {
    Deliver(ClPacket::Fire, [&](MyWriter& w) {
      w.WriteInt32(other->ID);
      w.WriteInt32(Util::GetPrefabIndex("Pistol"));
    });
  };
  fire();
  EXPECT_EQ(audio.Of("Gunshot"), (std::vector<Vector3>{shotAt}));
  Deliver(ClPacket::Reload, [&](MyWriter& w) { w.WriteInt32(other->ID); });
  EXPECT_EQ(audio.Of("Reload"), (std::vector<Vector3>{reloadAt}));

  // A fitted suppressor's own shot sound replaces the gun's.
  Run(3);  // the reload ends
  ASSERT_TRUE(other->SetAttachment(Util::GetPrefabIndex("Suppressor")));
  ASSERT_TRUE(gun->curMuzzle.Get());
  audio.played.clear();
  gun->Use();
  // Both halves matter: the suppressor's sound is played once, and the gun's own is not played
  // along with it.
  EXPECT_EQ(audio.Of("Suppressed Shot").size(), 1u);
  EXPECT_TRUE(audio.Of("Gunshot").empty());
}

TEST_F(ItemPresentation, AMountedGunSoundsEachShotAndAHornSoundsOnlyWhenSilent) {
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  ShEntity* turret = Spawn("Turret", 950, {0, 0, 3});
  ASSERT_TRUE(turret);
  auto* cl = dynamic_cast<ClPlayer*>(me->clPlayer);
  ASSERT_TRUE(cl);
  // Mounted with 4 rounds, so the turret has something to fire.
  cl->ClMount(turret->ID, 0, 4);
  auto* mount = dynamic_cast<ShMountable*>(turret);
  ASSERT_TRUE(mount);
  audio.played.clear();
  mount->MountFire();
  // Exactly one entry, at the muzzle node deep in the turret's hierarchy and not at the turret's
  // origin.
  EXPECT_EQ(audio.Of("Cannon Shot"),
            (std::vector<Vector3>{turret->MainT()->Find("Turret/Barrel/Muzzle")->position()}));

  ShEntity* car = Spawn("Sedan", 951, {10, 0, 0});
  ASSERT_TRUE(car);
  auto* horn = dynamic_cast<ClMountable*>(car->clEntity);
  ASSERT_TRUE(horn);
  horn->PlayAlert(false);
  horn->PlayAlert(false);  // still sounding: not again
  ASSERT_EQ(audio.Of("Horn").size(), 1u);
  EXPECT_EQ(audio.Of("Horn")[0], car->MainT()->Find("Horn")->position());
  // The recorder keeps a clip as sounding until told otherwise; clearing the list stands for the
  // horn's clip coming to its end.
  audio.sounding.clear();
  horn->PlayAlert(false);
  EXPECT_EQ(audio.Of("Horn").size(), 2u) << "silent again: it sounds";
}

// A driven car's skid source plays as one looping voice that follows the
// car, and stops when the engine does or the car goes.
TEST_F(ItemPresentation, ADrivenCarsSkidSoundFollowsItAndStopsWithTheEngine) {
  // The same drive ends once by switching the engine off and once by destroying the car, as the
  // voice must stop either way. The first car stays in the scene, so the second needs an id of its
  // own.
  for (const bool destroy : {false, true}) {
    ShEntity* car = Spawn("Sedan", destroy ? 961 : 960, {10, 0, 0});
    ASSERT_TRUE(car);
    auto* cl = dynamic_cast<ClSteerable*>(car->clEntity);
    ASSERT_TRUE(cl);
    audio.played.clear();
    audio.stopped.clear();
    cl->TurnOn();
    cl->MoveOn();
    cl->MoveOn();
    ASSERT_EQ(audio.Of("Skid").size(), 1u) << "one voice, not one a frame";
    // Voices are numbered from 1 in the order they were played. The skid is the latest sound here,
    // so the number of sounds played is its voice.
    const int voice = static_cast<int>(audio.played.size());
    // The car is moved without starting a new sound; the next MoveOn has to carry the running
    // voice along.
    car->MainT()->SetPosition({20, 0, 0});
    cl->MoveOn();
    EXPECT_EQ(audio.positions[voice], car->MainT()->Find("Skid")->position());
    EXPECT_EQ(audio.volumes[voice], 0) << "no wheel slides";
    if (destroy)
      car->Destroy();
    else
      cl->TurnOff();
    Run(0.1);
    // Stopped exactly once: 0 would leave a loop sounding without a car, and 2 would mean the
    // voice was stopped again after it had ended.
    EXPECT_EQ(std::count(audio.stopped.begin(), audio.stopped.end(), voice), 1);
  }
}

// A driver taking the seat starts the engine's one looping voice at its
// node; its pitch follows the revolutions and its volume them over the gear
// ratio; leaving the seat stops it.
TEST_F(ItemPresentation, ADrivenVehiclesEngineSoundFollowsItsRevolutions) {
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  auto* car = dynamic_cast<ShTransport*>(Spawn("Sedan", 962, {10, 0, 0}));
  ASSERT_TRUE(car);
  auto* cl = dynamic_cast<ClTransport*>(car->clEntity);
  auto* driver = dynamic_cast<ClPlayer*>(me->clPlayer);
  ASSERT_TRUE(cl && driver);
  audio.played.clear();
  driver->ClMount(car->ID, 0, 0);
  ASSERT_EQ(me->curMount.Get(), car);
  Run(0.1);
  ASSERT_EQ(audio.Of("Engine").size(), 1u) << audio.Clips();
  const auto engine = std::find_if(audio.played.begin(), audio.played.end(),
                                   [](const auto& p) { return p.clip == "Engine"; });
  // Other sounds may have been played before or after this one, so the voice is found by its clip.
  // The 1 is added because voices count from 1 while the list counts from 0.
  const int voice = static_cast<int>(engine - audio.played.begin()) + 1;
  EXPECT_TRUE(engine->loop);
  EXPECT_LT(audio.pitches[voice], 1) << "revving up from standstill";

  // 3 of the Sedan's 30 m/s, first of four gears: 2 x 0.1 / (1 / 4) + 1.
  for (int i = 0; i < 500; ++i) {
    // Set anew before each step, so the speed is 3 whatever MoveOn does to it. The revolutions
    // approach their target gradually, and 500 steps bring them within the tolerance of 1e-3.
    car->forwardVelocity = 3;
    cl->MoveOn();
  }
  // Step by step: 3 / 30 = 0.1 of the top speed, 2 x 0.1 = 0.2, divided by 1 / 4 gives 0.8, and 1
  // added makes 1.8. The volume below is 1.8 / 2 = 0.9.
  EXPECT_NEAR(audio.pitches[voice], 1.8f, 1e-3f);
  EXPECT_NEAR(audio.volumes[voice], 0.9f, 1e-3f) << "revolutions / gear ratio 2";
  EXPECT_EQ(audio.positions[voice], car->MainT()->Find("Engine")->position());

  driver->ClDismount();
  Run(0.1);
  EXPECT_EQ(std::count(audio.stopped.begin(), audio.stopped.end(), voice), 1);
  // Still the single voice of the start: pitch, volume and place were changed on it, and it was
  // never started anew.
  EXPECT_EQ(audio.Of("Engine").size(), 1u);
}

TEST_F(ItemPresentation, ACustomFireEffectTakesTheLayerOfTheToolsObject) {
  // The effect has a child so that the test can tell a layer set on the whole hierarchy from one
  // set on the root alone.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Spark", "visual": {"mesh": "sphere"},
          "children": [{"name": "Glow", "visual": {"mesh": "sphere"}}]})",
      "test"));
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Flare Gun", "layer": 10,
          "sh": {"class": "ShHitscan", "properties": {"customFireEffect": "Spark",
                                                      "customFireEffectLifespan": 1}},
          "cl": {"class": "ClHitscan"}})",
      "test"));
  AddPlayer(10, true, "Me");
  ShPlayer* other = AddPlayer(11, false, "Other");
  ASSERT_TRUE(other);
  const int32_t flare = Util::GetPrefabIndex("Flare Gun");
  Deliver(ClPacket::SetEquipable, [&](MyWriter& w) {
    w.WriteInt32(other->ID);
    w.WriteInt32(flare);
  });
  other->Go()->SetActive(true);
  other->health = other->maxStat;
  other->mode = MoveMode::Zoom;
  Run(1);
  ShEquipable* held = other->curEquipable.Get();
  ASSERT_TRUE(held);
  // Changed on the held object after equipping, so the effect has to take the layer the object has
  // at the moment of the shot.
  held->Go()->SetLayer(LayerIndex::playerFP);  // as a first-person view puts it
  Deliver(ClPacket::Fire, [&](MyWriter& w) {
    w.WriteInt32(other->ID);
    w.WriteInt32(flare);
  });
  // Looked up right after the message, with no frame in between, so the effect's lifespan of 1 s
  // cannot have run out.
  engine::GameObject* effect = f.app->scene().Find("Spark");
  ASSERT_TRUE(effect);
  // Without a child the loop below would check nothing and pass.
  ASSERT_FALSE(effect->transform()->children().empty());
  EXPECT_EQ(effect->layer(), LayerIndex::playerFP);
  for (engine::Transform* c : effect->transform()->children())
    EXPECT_EQ(c->gameObject()->layer(), LayerIndex::playerFP) << c->gameObject()->name();
}

TEST_F(ItemPresentation, AnEmptyUnderbarrelLauncherAsksForItsSwitchAgain) {
  // An underbarrel that launches grenades and holds a single one, so one shot is enough to empty
  // it.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Tube", "layer": 10,
          "sh": {"class": "ShUnderbarrel", "properties": {"usableGrips": [3],
                 "thrownEntities": [{"thrownName": "GrenadeLive"}], "clipSize": 1}},
          "cl": {"class": "ClUnderbarrel"}})",
      "test"));
  auto host = std::make_unique<test::RecordingNetHost>();
  // The manager takes over the host on the next line. This plain pointer only looks at it and is
  // valid as long as the manager keeps that host.
  test::RecordingNetHost* net = host.get();
  ShManager::Current()->host = std::move(host);
  ShManager::Current()->connection = 1;
  ShPlayer* me = AddPlayer(10, true, "Me");
  ASSERT_TRUE(me);
  me->Go()->SetActive(true);
  const int32_t pistol = Util::GetPrefabIndex("Pistol");
  me->AddToMyItems(pistol, 1, false);
  ASSERT_TRUE(me->SetEquipable(pistol, true));
  ASSERT_TRUE(me->SetAttachment(Util::GetPrefabIndex("Tube")));
  ShUnderbarrel* u = me->curEquipable->curUnderbarrel.Get();
  ASSERT_TRUE(u);
  // Counts the sent packets whose first byte is the id of the underbarrel switch. Empty packets
  // are skipped before their first byte is read.
  auto switches = [&] {
    return std::count_if(net->sent.begin(), net->sent.end(), [](const auto& p) {
      return !p.bytes.empty() && p.bytes[0] == static_cast<uint8_t>(SvPacket::Underbarrel);
    });
  };
  Run(0.1);
  u->currentClip = 0;
  // Equipping and fitting may have sent packets of their own; only those caused by CanUse are to
  // be counted.
  net->sent.clear();
  items.calls.clear();
  // Asking is not without effect: on an empty clip CanUse refuses, clicks and sends the request to
  // switch back to the gun.
  EXPECT_FALSE(u->CanUse());
  EXPECT_TRUE(Has("click sound"));
  EXPECT_EQ(switches(), 1);
  EXPECT_FALSE(u->CanUse());
  EXPECT_EQ(switches(), 1) << "locked for half a second: nothing more";
  u->currentClip = 1;
  // 0.6 s outlasts the lock of half a second, so an unchanged count is now due to the loaded clip
  // and not to the lock.
  Run(0.6);
  u->CanUse();
  EXPECT_EQ(switches(), 1) << "a loaded underbarrel never asks for its switch";
}

}  // namespace
}  // namespace qw
