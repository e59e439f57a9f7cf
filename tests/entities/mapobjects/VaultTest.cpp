/*
 * Takes a vault through locked, bombing and open on a server world, then checks what a client
 * shows and offers in each state. On the server one call starts the bombing and time alone does
 * the rest; the door's rotation, the damage dealt and the packets sent are read along the way. The
 * client tests build the vault's parts as named children, hand their names to the client component
 * as paths, set states directly and compare which parts are enabled or playing.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Vault.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "tests/support/RecordingClient.h"
#include "world/Template.h"

namespace qw {
namespace {

struct Bytes : test::ByteBuilder<Bytes> {
  using ByteBuilder::ByteBuilder;
  // Declaring the constructor below takes away the implicit default one, and an inherited
  // constructor does not replace it.
  Bytes() = default;
  explicit Bytes(SvPacket id) { b.push_back(static_cast<uint8_t>(id)); }
};

struct VaultTest : test::ServerWorldFixture {
  ShVault* vault = nullptr;
  SvVault* sv = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterPropertyClasses();
    vault = Make<ShVault, SvVault>("Vault", Exterior(), {0, 0, 0});
    // The child and its path are in place before the vault is activated; the assertion at the end
    // of SetUp checks that the path was resolved to this door.
    engine::GameObject* door = scene.CreateObject("Door", vault->transform());
    vault->vaultPath = "Door";
    sv = static_cast<SvVault*>(vault->svEntity);
    sv->bombTimer = 10;
    vault->gameObject()->SetActive(true);
    Add(vault);
    ASSERT_EQ(vault->vaultTransform, door->transform());
  }
  ShPlayer* Standing(const std::string& name, engine::PeerId peer, engine::Vector3 at) {
    ShPlayer* p = Human(name, peer, at);
    // Damage depends on distance, so physics must not shift the player from the spot the test
    // chose.
    if (auto* rb = p->gameObject()->GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
    return p;
  }
  std::vector<std::pair<DamageIndex, float>>& DamageOf(ShPlayer* p) {
    return static_cast<test::FakeServerPlayer*>(p->svEntity)->damage;
  }
  std::vector<uint8_t> SetVault(uint8_t state) const {
    return Bytes(ClPacket::SetVault).Int(vault->ID).Byte(state).b;
  }
};

TEST_F(VaultTest, BombedOpenAfterTheTimerAndLockedAgain120sLater) {
  ShPlayer* bomber = Standing("bomber", 1, {6, 0, 0});
  ShPlayer* far = Standing("far", 2, {12, 0, 0});
  // The thrower gets no exemption: the bomber is hurt by the bomb as well.
  sv->thrower = bomber;
  core->host.sent.clear();
  EXPECT_EQ(vault->vaultState, VaultState::Locked);

  sv->SvSetVault(VaultState::Bombing);
  EXPECT_EQ(vault->vaultState, VaultState::Bombing);
  // 9.9 s and then 10.1 s, one step on either side of the 10 s timer.
  Advance(9.9);
  EXPECT_EQ(vault->vaultState, VaultState::Bombing);
  EXPECT_TRUE(DamageOf(bomber).empty());
  Advance(0.2);
  EXPECT_EQ(vault->vaultState, VaultState::Open);
  const engine::Quaternion open = engine::Quaternion::AngleAxis(90, engine::Vector3::Right());
  EXPECT_EQ(vault->vaultTransform->localRotation(), open);
  // Half of 400 at 6 m; nothing at the 12 m range.
  EXPECT_EQ(DamageOf(bomber),
            (std::vector<std::pair<DamageIndex, float>>{{DamageIndex::Random, 200}}));
  EXPECT_TRUE(DamageOf(far).empty());

  // The 120 s count from the opening at about 10 s, so the vault locks near 130 s: 129.9 s is
  // still open, 130.1 s is locked.
  Advance(119.8);
  EXPECT_EQ(vault->vaultState, VaultState::Open);
  Advance(0.2);
  EXPECT_EQ(vault->vaultState, VaultState::Locked);
  EXPECT_EQ(vault->vaultTransform->localRotation(), engine::Quaternion::Identity());

  // Each change is sent once and in order, including the two that the clock made without a call
  // from the test.
  std::vector<std::vector<uint8_t>> toBomber;
  for (const auto& p : core->host.To(1))
    if (p.bytes[0] == static_cast<uint8_t>(ClPacket::SetVault)) toBomber.push_back(p.bytes);
  EXPECT_EQ(toBomber, (std::vector<std::vector<uint8_t>>{SetVault(VaultState::Bombing),
                                                         SetVault(VaultState::Open),
                                                         SetVault(VaultState::Locked)}));
  // Whoever first sees the vault now learns its state from the activation record, not from the
  // packets above.
  const auto [id, entityLevel, own] =
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::VaultActivation>(
          test::ActivationBytes(*sv));
  EXPECT_EQ(own.vaultState, VaultState::Locked);
}

// ---- the client's door, bomb and sounds ----

using FakeClient = test::RecordingClient;

struct VaultDisplay : ::testing::Test {
  engine::Scene scene{"Game", 0};
  ShManager* shm = nullptr;
  FakeClient* client = nullptr;
  ShPlayer* me = nullptr;
  ClVault* cl = nullptr;

  void SetUp() override {
    ShManager::isClient = true;
    RegisterEntityClasses();
    RegisterPropertyClasses();
    RegisterItemClasses();
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    ShManager::isClient = true;
    client = managers->AddComponent<FakeClient>();
    me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
    client->local = me;
    auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    // Parsing this template needs the item classes registered above, and the bomb lookup below
    // needs the template in the collections.
    sm->AddToCollections(
        Template::ParseText(R"({"name": "Bomb", "sh": {"class": "ShItem"}})", "test"));
    shm->bomb = sm->GetEntity("Bomb");
    // The vault's parts on children, as a template lays them out.
    engine::GameObject* o = scene.CreateObject("Vault");
    // Kept inactive until the parts and their paths are set, so that activation finds all of them.
    o->SetActive(false);
    auto part = [&](const char* name) { return scene.CreateObject(name, o->transform()); };
    part("Bomb")->AddComponent<engine::MeshRenderer>();
    part("Alarm")->AddComponent<engine::AudioSource>();
    part("Beep")->AddComponent<engine::AudioSource>();
    part("Boom")->AddComponent<engine::AudioSource>();
    part("Smoke")->AddComponent<engine::ParticleSystem>();
    auto* sh = o->AddComponent<ShVault>();
    cl = o->AddComponent<ClVault>();
    cl->bombPath = "Bomb";
    cl->alarmPath = "Alarm";
    cl->beepPath = "Beep";
    cl->bombSoundPath = "Boom";
    cl->particlesPath = "Smoke";
    o->SetActive(true);
    // The 3 is the vault's ID and comes back in the request checked by the last test.
    sh->PreInitialize(3, shm, client);
  }
  void TearDown() override {
    // The action buttons are shared state and would carry over into the next test.
    ActionInfo::ResetButtons();
    ShManager::isClient = false;
  }
  struct Shown {
    bool bomb, beep, alarm, boom, particles;
    // Compares all five flags at once, so a sound that should be silent fails a case just as a
    // missing one does.
    bool operator==(const Shown&) const = default;
  };
  Shown Now() const {
    return {cl->bomb.Get()->enabled(), ClVault::Playing(cl->beepSound.Get()),
            ClVault::Playing(cl->alarmSound.Get()), ClVault::Playing(cl->bombSound.Get()),
            cl->explosionParticles.Get()->isPlaying()};
  }
};

TEST_F(VaultDisplay, EachStateShowsItsBombAndSounds) {
  EXPECT_EQ(Now(), (Shown{false, false, false, false, false}));
  struct Case {
    uint8_t state;
    // False when a client merely learns the state, true when the change happens in front of it;
    // the boom and the smoke need true.
    bool newAction;
    Shown shown;
  };
  // The rows run on one vault in this order, so each also checks that what the row before it
  // started has stopped.
  const Case cases[] = {
      // First seen while bombing (activation): bomb and beep.
      {VaultState::Bombing, false, {true, true, false, false, false}},
      // First seen open: the alarm, but no explosion.
      {VaultState::Open, false, {false, false, true, false, false}},
      {VaultState::Locked, true, {false, false, false, false, false}},
      {VaultState::Bombing, true, {true, true, false, false, false}},
      {VaultState::Open, true, {false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    cl->ClSetVault(c.state, c.newAction);
    EXPECT_EQ(cl->vault->vaultState, c.state);
    EXPECT_EQ(Now(), c.shown);
  }
}

TEST_F(VaultDisplay, BombIsOfferedOnALockedVaultToACarrier) {
  const int32_t bomb = Util::GetPrefabIndex("Bomb");
  // Bomb comes first, before the entity's actions.
  ASSERT_EQ(cl->Actions().size(), 9u);
  // The vault is locked but the player carries no bomb yet; both conditions are needed.
  EXPECT_FALSE(cl->Actions()[0].Shown());
  me->AddToInventory(me->myItems, bomb, 1);
  ASSERT_TRUE(me->HasItem(bomb));
  EXPECT_TRUE(cl->Actions()[0].Shown());
  // The player still has the bomb here, so only the state can hide the action.
  for (uint8_t state : {VaultState::Open, VaultState::Bombing}) {
    cl->ClSetVault(state, false);
    EXPECT_FALSE(cl->BombTest());
  }
  cl->ClSetVault(VaultState::Locked, false);
  cl->Actions()[0].ActionMethod();
  EXPECT_EQ(client->sent,
            (std::vector<std::vector<uint8_t>>{Bytes(SvPacket::ProgressAction).Int(3).Int(0).b}));
}

}  // namespace
}  // namespace qw
