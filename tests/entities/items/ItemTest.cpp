/*
 * Checks items at two levels: single components built bare in a scene, and the shipped template
 * content as a whole. Most tests share a fixture with a scene of its own and registered item
 * classes, set fields by hand and compare prices, tooltips and ammo counts with worked values. The
 * attachment tests fill an equipable's three slots and watch its factors and mount points. The
 * last test loads the template directory and instantiates each entry once per role.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "client/ClientScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "entities/core/ClEntity.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWeapon.h"
#include "entities/core/ShWearable.h"
#include "entities/core/SvEntity.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Util.h"
#include "server/player/PlayerParts.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

// An equipable with a mount point for each attachment type, as guns have.
class Mounted : public ShEquipable {
 public:
  engine::Transform* points[AttachmentType::Count] = {};
  engine::Transform* GetAttachmentPoint(int type) const override {
    return type >= 0 && type < AttachmentType::Count ? points[type] : nullptr;
  }
};

struct Items : ::testing::Test {
  engine::Scene scene;

  void SetUp() override { RegisterItemClasses(); }

  template <class T>
  T* Make(const std::string& name) {
    return scene.CreateObject(name)->AddComponent<T>();
  }
};

TEST_F(Items, PricesFallSlowlyWithTheStockAndNeverRise) {
  auto* item = Make<ShItem>("Apple");
  item->value = 100;
  // The markup is half as much again and is applied before rounding: with one in stock the price
  // is 94, yet the marked-up price is 140, not 141.
  struct Case {
    int count;
    bool markup;
    int price;
  } cases[] = {{0, false, 100}, {1, false, 94}, {9, false, 80}, {99, false, 64}, {999, false, 51},
               {0, true, 150},  {1, true, 140}, {9, true, 120}, {99, true, 95},  {999, true, 76}};
  for (const auto& c : cases)
    EXPECT_EQ(item->GetValue(c.count, c.markup), c.price) << c.count << " " << c.markup;
  // The table samples a few counts; this sweep compares neighbours up to 2000, to catch a rounding
  // step that makes a larger stock dearer.
  for (bool markup : {false, true})
    for (int count = 0; count < 2000; ++count)
      ASSERT_LE(item->GetValue(count + 1, markup), item->GetValue(count, markup)) << count;
  // Small values still give whole prices: 1 with markup is 1.5 and comes out as 2, while a
  // worthless item stays at 0.
  item->value = 1;
  EXPECT_EQ(item->GetValue(0, true), 2);
  item->value = 0;
  EXPECT_EQ(item->GetValue(7, true), 0);
}

TEST_F(Items, Tooltips) {
  auto* knife = Make<ShItem>("Knife");
  knife->itemName = "Knife";
  knife->weight = 0.5f;
  knife->illegal = true;
  EXPECT_EQ(knife->GetTooltip(), "<color=\"#ffff00\">Knife</color>, 0.5kg");
  knife->illegal = false;
  knife->weight = 2;
  EXPECT_EQ(knife->GetTooltip(), "Knife, 2kg");

  auto* vest = Make<ShWearable>("Vest");
  vest->itemName = "Vest";
  vest->weight = 4;
  EXPECT_EQ(vest->GetTooltip(), "Vest, 4kg");  // no armour line at protection 0
  vest->protection = 7.5f;
  EXPECT_EQ(vest->GetTooltip(), "Vest, 4kg\nArmor: 7.5");

  auto* muzzle = Make<ShMuzzle>("Suppressor");
  muzzle->itemName = "Suppressor";
  muzzle->weight = 0.3f;
  // Grips share one line, then each buff gets a line as a signed percentage, green above zero and
  // red below. The recoil buff is left unset and gets no line.
  muzzle->usableGrips = {Grip::Pistol, Grip::Rifle};
  muzzle->accuracyBuff = 0.25f;
  muzzle->recoveryBuff = -0.1f;
  EXPECT_EQ(muzzle->GetTooltip(),
            "Suppressor, 0.3kg\nPistol, Rifle\nAccuracy: <color=#00ff00>25%</color>\n"
            "Recovery: <color=#ff0000>-10%</color>");
  // Nothing to list: the empty lines are trimmed away.
  auto* empty = Make<ShSight>("NullSight");
  EXPECT_EQ(empty->GetTooltip(), ", 0kg");
}

TEST_F(Items, SortableNameAmmoAndCollectedSelf) {
  // Only the object's name is set, not itemName, so the sortable name is the class name followed
  // by the object's name.
  auto* knife = Make<ShWeapon>("Knife");
  EXPECT_EQ(knife->GetSortableName(), "ShWeaponKnife");
  EXPECT_EQ(knife->AmmoTotal(), 1);
  EXPECT_EQ(knife->AmmoString(), "");
  EXPECT_EQ(knife->CollectedItems(), (std::vector<InventoryStruct>{{"Knife", 1}}));

  knife->ammoItem = "Rounds";
  EXPECT_EQ(knife->AmmoItem(), Util::GetPrefabIndex("Rounds"));
  EXPECT_EQ(knife->AmmoTotal(), 0);  // nobody holds it
}

// The expected factor is 1 / (1 + sum of the buffs), with the divisor held between 0.25 and 4.
// Buffs of -0.9 and -0.9 make the divisor -0.8, which is raised to 0.25 and gives 4; clamping the
// quotient -1.25 instead would give 0.25. Buffs 2, 2 and 1 make 6, held to 4, which gives 0.25.
// The underbarrel counts only while switched on: 0.5 on the muzzle and 0.5 on it give 0.5 when on
// and 1 / 1.5 when off.
TEST_F(Items, AttachmentFactorsFollowTheBuffsWithinAQuarterAndFour) {
  auto* gun = Make<ShEquipable>("Gun");
  auto* muzzle = Make<ShMuzzle>("M");
  auto* sight = Make<ShSight>("S");
  auto* under = Make<ShUnderbarrel>("U");
  struct Case {
    float m, s, u;
    bool on;
    float factor;
  } cases[] = {
      {0, 0, 0, true, 1},     {0.5f, 0.5f, 0, true, 0.5f}, {-0.9f, -0.9f, 0, true, 4},
      {2, 2, 1, true, 0.25f}, {0.5f, 0, 0.5f, true, 0.5f}, {0.5f, 0, 0.5f, false, 1 / 1.5f},
      {0, 0, -0.5f, true, 2},
  };
  gun->RecalulcateFactors();  // nothing fitted: nothing changes
  EXPECT_EQ(gun->accuracyFactor, 1);
  gun->curMuzzle = muzzle;
  gun->curSight = sight;
  // With the buffs still unset a recompute would give 1, so finding 3 again proves that the call
  // changed nothing.
  gun->accuracyFactor = 3;
  gun->RecalulcateFactors();  // still one slot empty: the old factors stay
  EXPECT_EQ(gun->accuracyFactor, 3);
  gun->curUnderbarrel = under;
  auto set = [](ShAttachment* a, float buff) {
    a->accuracyBuff = a->recoilBuff = a->recoveryBuff = buff;
  };
  for (const auto& c : cases) {
    set(muzzle, c.m);
    set(sight, c.s);
    set(under, c.u);
    under->setting = c.on;
    gun->RecalulcateFactors();
    EXPECT_FLOAT_EQ(gun->accuracyFactor, c.factor) << c.m << " " << c.s << " " << c.u;
    EXPECT_FLOAT_EQ(gun->recoilFactor, c.factor);
    EXPECT_FLOAT_EQ(gun->recoveryFactor, c.factor);
  }
}

TEST_F(Items, SwitchingTheUnderbarrelRecomputesItsEquipableAtOnce) {
  auto* gun = Make<Mounted>("Gun");
  auto* muzzle = Make<ShMuzzle>("M");
  auto* sight = Make<ShSight>("S");
  auto* under = Make<ShUnderbarrel>("Laser");
  // The underbarrel is handed no pointer to the gun; its parent transform is the one link that
  // leads from it to the equipable it must refresh.
  under->transform()->SetParent(gun->transform());
  under->accuracyBuff = 1;
  gun->curMuzzle = muzzle;
  gun->curSight = sight;
  gun->curUnderbarrel = under;
  under->SetSetting(true);
  EXPECT_FLOAT_EQ(gun->accuracyFactor, 0.5f);
  under->ToggleSetting();
  EXPECT_FALSE(under->Setting());
  EXPECT_FLOAT_EQ(gun->accuracyFactor, 1);
}

TEST_F(Items, AttachmentsFitOnlyTheirGripsAtTheirPoints) {
  auto* plain = Make<ShEquipable>("Flashlight");
  // The suppressor lists this same grip, so its refusal below comes from the missing mount point
  // and not from the grip.
  plain->grip = Grip::Pistol;
  auto* gun = Make<Mounted>("Pistol");
  gun->grip = Grip::Pistol;
  gun->points[AttachmentType::Muzzle] = scene.CreateObject("MuzzlePoint")->transform();
  auto* suppressor = Make<ShMuzzle>("Suppressor");
  suppressor->usableGrips = {Grip::Pistol};
  auto* scope = Make<ShSight>("Scope");
  scope->usableGrips = {Grip::Pistol};
  auto* rifleOnly = Make<ShMuzzle>("Brake");
  rifleOnly->usableGrips = {Grip::Rifle};
  auto* nullMuzzle = Make<ShMuzzle>("NullMuzzle");
  // An attachment that needs no item is accepted at the equipable's own transform, even with no
  // usable grips listed and, on the gun, a real muzzle point present.
  nullMuzzle->needItem = false;

  EXPECT_EQ(gun->AcceptAttachment(*suppressor), gun->points[AttachmentType::Muzzle]);
  EXPECT_EQ(gun->AcceptAttachment(*scope), nullptr);      // no sight point
  EXPECT_EQ(gun->AcceptAttachment(*rifleOnly), nullptr);  // grip not listed
  EXPECT_EQ(gun->AcceptAttachment(*nullMuzzle), gun->transform());
  // Without mount points only the built-in empty attachments fit.
  EXPECT_EQ(plain->AcceptAttachment(*suppressor), nullptr);
  EXPECT_EQ(plain->AcceptAttachment(*nullMuzzle), plain->transform());
}

// Every shipped template builds in either role, with the halves of that
// role only, from the classes the program registers; every item class
// the templates name is instantiable.
TEST(ShippedTemplates, EveryTemplateBuildsInBothRoles) {
  RegisterEntityClasses();
  RegisterMapObjectClasses();
  RegisterTriggerClasses();
  RegisterHazardClasses();
  RegisterItemClasses();
  RegisterServerPlayerClasses();
  RegisterClientClasses();
  TemplateLibrary lib;
  lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab");
  int items = 0;
  // Holds the class names exactly as the templates give them, so a ShGun template does not stand
  // in for the ShWeapon entry below.
  std::set<std::string> itemClasses;
  for (const auto& e : lib.entries()) {
    const auto& t = e.value;
    for (TemplateRole role : {TemplateRole::Server, TemplateRole::Client}) {
      // A new scene for each template and role, so nothing left by an earlier build can be found
      // by a later one.
      engine::Scene scene;
      engine::GameObject* o = TemplateLibrary::Instantiate(t, scene, role, nullptr, {}, {});
      ASSERT_NE(o, nullptr) << t->name();
      if (!t->shared()) continue;
      EXPECT_NE(o->GetComponent<ShEntity>(), nullptr) << t->name();
      // Comparing two booleans catches both faults: a declared server half that is missing, and
      // one that turns up in the client role.
      EXPECT_EQ(o->GetComponent<SvEntity>() != nullptr,
                role == TemplateRole::Server && t->server().has_value())
          << t->name();
      EXPECT_EQ(o->GetComponent<ClEntity>() != nullptr,
                role == TemplateRole::Client && t->client().has_value())
          << t->name();
    }
    // Outside the role loop, so a template counts once rather than twice.
    if (t->shared() &&
        TemplateClasses::Instance().IsA(t->shared()->className, "Quenwick.Entities.ShItem")) {
      ++items;
      itemClasses.insert(t->shared()->className);
    }
  }
  // A lower bound, so added content doesn't break it. It also catches an empty library, for which
  // the loop above would pass without checking anything.
  EXPECT_GE(items, 40);  // hands, surrender, tools, money, empty equipment, content
  // At least one of each kind the shop and the map need.
  for (const char* kind :
       {"ShGun", "ShBallistic", "ShProjectile", "ShWeapon", "ShConsumable", "ShWearable",
        "ShMuzzle", "ShSight", "ShPlaceable", "ShFurniture", "ShProcessor", "ShSecurity", "ShSeed"})
    EXPECT_TRUE(itemClasses.contains(std::string("Quenwick.Entities.") + kind)) << kind;
}

}  // namespace
}  // namespace qw
