/*
 * Tests what happens when a held usable is used: burst shots, the history of hitscan shots,
 * restraints and the shield, plus a consumable's tooltip. Players are built with a server half
 * that records calls as text, and their tools come from JSON templates loaded by the fixture. A
 * test equips a player, fires or applies the item, then reads the tool's buffers, the player's
 * item counts and the recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/core/ShConsumable.h"
#include "entities/core/ShRestrained.h"
#include "entities/core/ShWeapon.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShLight.h"
#include "entities/items/ShRestraint.h"
#include "foundation/ConstantSets.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

// A player's server half that records what the usables ask of it.
class Recorder final : public SvEntity, public ServerPlayerService {
 public:
  int jobGroup = 0;
  std::vector<std::string> calls;

  // The player service is reached through this pointer; aiming it at the recorder itself is what
  // brings the service calls here.
  Recorder() { playerService = this; }
  engine::PeerId Connection() const override { return 0; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  int JobGroupIndex() const override { return jobGroup; }
  void SvAddCrime(uint8_t crime, ShPlayer* victim) override {
    calls.push_back("crime " + std::to_string(crime) + " on " + victim->username);
  }
  void Restrain(ShPlayer* initiator, ShRestrained*) override {
    calls.push_back("restrained by " + initiator->username);
  }
  int SvGoToJail() override {
    calls.push_back("jail");
    return 0;
  }
};

// A usable that notes the shot of each HitCheck.
class Counter : public ShUsable {
 public:
  std::vector<int> shots;
  // Reports no hit and leaves the outputs untouched; the burst test needs only the value of
  // currentBurst at each call.
  bool HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) override {
    shots.push_back(currentBurst);
    return false;
  }
};

const int32_t kCuffs = Util::GetPrefabIndex("Handcuffs");
const int32_t kCuffed = Util::GetPrefabIndex("Cuffed");
const int32_t kTool = Util::GetPrefabIndex("Tool");
const int32_t kLaser = Util::GetPrefabIndex("Laser");
const int32_t kShield = Util::GetPrefabIndex("Shield");

struct Usables : ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // Registered under its full name, with ShUsable as its base, before the templates are parsed,
    // because Tool's JSON asks for ShCounter.
    TemplateClasses::Instance().Register<Counter>("Quenwick.Entities.ShCounter",
                                                  "Quenwick.Entities.ShUsable");
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}}})",
             R"({"name": "Handcuffs", "sh": {"class": "ShRestraint", "properties":
                 {"restrained": "Cuffed", "ammoItem": "Handcuffs"}}})",
             R"({"name": "Cuffed", "sh": {"class": "ShRestrained", "properties":
                 {"restraint": "Handcuffs", "needItem": false}}})",
             R"({"name": "Tool", "sh": {"class": "ShCounter", "properties":
                 {"burstSize": 3, "useDelay": 2}}})",
             R"({"name": "Laser", "sh": {"class": "ShHitscan"}})",
             R"({"name": "Shield", "sh": {"class": "ShShield"}, "visual": {"mesh": "box"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->hands = sm->GetEntity("Hands");
  }
  ShPlayer* Player(const std::string& name, int jobGroup, bool human = true) {
    auto* p = Make<ShPlayer, Recorder>("Player", Exterior());
    p->isHuman = human;
    p->username = name;
    // The cast holds because Make was just given Recorder as the server half.
    static_cast<Recorder*>(p->svEntity)->jobGroup = jobGroup;
    Add(p);
    return p;
  }
  static std::vector<std::string>& Calls(ShPlayer* p) {
    return static_cast<Recorder*>(p->svEntity)->calls;
  }
};

TEST_F(Usables, ABurstRunsOneHitCheckPerShotThenWaitsItsDelay) {
  ShPlayer* a = Player("a", 0);
  ASSERT_TRUE(a->SetEquipable(kTool, true));
  auto* tool = static_cast<Counter*>(a->curEquipable.Get());
  const double now = engine::Time::Get().time();
  tool->Use();
  EXPECT_EQ(tool->shots, (std::vector<int>{0, 1, 2}));
  // One Use runs all three shots; then the useDelay of 2 times 0.7 puts the next fire 1.4 seconds
  // ahead.
  EXPECT_NEAR(tool->nextFire, now + 0.7 * 2, 1e-5);  // a human's delay on the server
}

TEST_F(Usables, TheShotHistoryKeepsTwelveAndMatchesByFireIndexAndBurst) {
  ShPlayer* a = Player("a", 0);
  ASSERT_TRUE(a->SetEquipable(kLaser, true));
  auto* tool = static_cast<ShHitscan*>(a->curEquipable.Get());
  for (int i = 0; i < 13; ++i) {
    // PushHitscanUpdate is given only the offset. The entry's fire index and burst come from the
    // player and the tool, so they have to be set before the push.
    a->fireIndex = static_cast<uint8_t>(i);
    tool->PushHitscanUpdate({static_cast<float>(i), 0});
  }
  // Thirteen pushes leave entries 1 to 12, as the oldest is dropped first.
  EXPECT_EQ(tool->hitscanBuffer.size(), 12u);
  HitscanState s;
  // A lookup takes entries from the front and discards those that don't match, so asking for a
  // lost shot empties the buffer. Shots must therefore be looked up in firing order.
  EXPECT_FALSE(tool->GetValidHitscanState(0, 0, s));  // the first is gone...
  EXPECT_TRUE(tool->hitscanBuffer.empty());           // ...and so is the rest on the way
  for (int i = 0; i < 13; ++i) {
    a->fireIndex = static_cast<uint8_t>(i);
    tool->PushHitscanUpdate({static_cast<float>(i), 0});
  }
  // The refilled buffer again holds 1 to 12. The lookup passes over 1 to 11, and the match also
  // puts its stored offset into hitscanOffset.
  EXPECT_TRUE(tool->GetValidHitscanState(12, 0, s));
  EXPECT_EQ(tool->hitscanOffset.x, 12);

  tool->hitscanBuffer.clear();
  a->fireIndex = 5;
  for (uint8_t b = 0; b < 3; ++b) {
    tool->currentBurst = b;
    tool->PushHitscanUpdate({0, static_cast<float>(b)});
  }
  // All three share a fire index, so the burst decides: 0 is discarded, 1 is taken and 2 stays for
  // a later lookup.
  ASSERT_TRUE(tool->GetValidHitscanState(5, 1, s));
  EXPECT_EQ(s.burst, 1);
  EXPECT_EQ(tool->hitscanOffset.y, 1);
  ASSERT_EQ(tool->hitscanBuffer.size(), 1u);
  EXPECT_EQ(tool->hitscanBuffer.front().burst, 2);
}

TEST_F(Usables, AHumansShotIsRecordedAndWaitsForItsReport) {
  ShPlayer* a = Player("a", 0);
  ASSERT_TRUE(a->SetEquipable(kLaser, true));
  auto* tool = static_cast<ShHitscan*>(a->curEquipable.Get());
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  // False here doesn't mean a miss: the shot is stored and its outcome is left to a later report.
  EXPECT_FALSE(tool->Hitscan(point, normal, collider));
  EXPECT_EQ(tool->hitscanBuffer.size(), 1u);
}

TEST_F(Usables, RestraintsAndTheFalseArrest) {
  // In these cases a crime is recorded against the holder when the victim is unwanted, except when
  // an officer cuffs someone from outside its own group. Wanted victims bring no crime, and only
  // the computer-run holder sends one on to jail.
  struct Case {
    const char* name;
    int holderGroup;
    bool holderHuman;
    int victimGroup, wanted;
    std::vector<std::string> holderCalls, victimCalls;
  } cases[] = {
      {"an officer cuffs a wanted player", 2, true, 0, 2, {}, {"restrained by h"}},
      {"a citizen cuffs an unwanted citizen", 0, true, 0, 0, {"crime 4 on v"}, {"restrained by h"}},
      {"an officer cuffs an unwanted officer",
       2,
       true,
       2,
       0,
       {"crime 4 on v"},
       {"restrained by h"}},
      {"an officer cuffs an unwanted citizen", 2, true, 0, 0, {}, {"restrained by h"}},
      {"a computer officer jails the wanted", 2, false, 0, 3, {}, {"restrained by h", "jail"}},
  };
  for (const auto& c : cases) {
    ShPlayer* h = Player("h", c.holderGroup, c.holderHuman);
    ShPlayer* v = Player("v", c.victimGroup);
    v->wantedLevel = c.wanted;
    h->AddToMyItems(kCuffs, 2, false);
    ASSERT_TRUE(h->SetEquipable(kCuffs, true)) << c.name;
    auto* cuffs = static_cast<ShRestraint*>(h->curEquipable.Get());
    EXPECT_TRUE(cuffs->RestrainVictim(v)) << c.name;
    EXPECT_EQ(h->MyItemCount(kCuffs), 1) << c.name;
    // Whole lists are compared in order, so the restraint must be recorded before the jail call,
    // and an extra call fails the case.
    EXPECT_EQ(Calls(h), c.holderCalls) << c.name;
    EXPECT_EQ(Calls(v), c.victimCalls) << c.name;
  }
  // An already restrained victim costs nothing.
  ShPlayer* h = Player("h", 2);
  ShPlayer* v = Player("v", 0);
  // Having the restrained item equipped is enough to count as restrained. RestrainVictim then
  // declines, and the holder keeps its one pair.
  ASSERT_TRUE(v->SetEquipable(kCuffed, true));
  EXPECT_TRUE(v->IsRestrained());
  h->AddToMyItems(kCuffs, 1, false);
  ASSERT_TRUE(h->SetEquipable(kCuffs, true));
  EXPECT_FALSE(static_cast<ShRestraint*>(h->curEquipable.Get())->RestrainVictim(v));
  EXPECT_EQ(h->MyItemCount(kCuffs), 1);
  EXPECT_TRUE(Calls(v).empty());
}

TEST_F(Usables, AShieldPutsItsBoxInFrontOfTheHoldersView) {
  ShPlayer* a = Player("a", 0);
  ASSERT_TRUE(a->SetEquipable(kShield, true));
  engine::BoxCollider* box = a->shieldCollider;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->gameObject()->layer(), LayerIndex::shield);
  // Hung from the view transform, the box turns with the holder's view and not just with the body.
  EXPECT_EQ(box->transform()->parent(), a->GetRotationT());
  EXPECT_EQ(box->center, (engine::Vector3{0, -0.18f, 1.75f}));
  EXPECT_EQ(box->size, a->curEquipable->bounds.size);  // the shield's own size
  EXPECT_EQ(box->transform()->localRotation(), engine::Quaternion::Euler(-9, 0, 0));
  // The same box stops gunfire but not melee, so the damage type decides as well as the collider
  // hit.
  EXPECT_TRUE(a->IsShielded(DamageIndex::Gun, box));
  EXPECT_FALSE(a->IsShielded(DamageIndex::Melee, box));
  // Putting the shield away takes the box with it.
  ASSERT_TRUE(a->SetEquipable(Util::GetPrefabIndex("Hands"), true));
  // The collider is checked after a short step and not straight after the switch, which leaves
  // room for a deferred removal.
  Advance(0.01);
  EXPECT_EQ(a->shieldCollider, nullptr);
}

TEST(Consumables, TooltipListsHealedEffectsAndBoosts) {
  engine::Scene scene;
  auto* c = scene.CreateObject("Bandage")->AddComponent<ShConsumable>();
  c->itemName = "Bandage";
  c->weight = 0.1f;
  c->healedEffects = {BodyEffect::Bloodloss, BodyEffect::Pain};
  c->healthBoost = 10;
  c->energyBoost = 0.5f;
  // Each healed effect takes a line of its own, while the two boosts share the last one, each in
  // its own colour. Whole amounts print without decimals, so 10 stays 10.
  EXPECT_EQ(c->GetTooltip(),
            "Bandage, 0.1kg\nBloodloss\nPain\n<color=#930000>10</color> "
            "<color=#A19D00>0.5</color>");
}

}  // namespace
}  // namespace qw::test
