/*
 * Checks the menu actions that item buttons offer on a client, and what choosing them does. Button
 * copies a template's client view and binds it to a button type, a count and the local player; the
 * view's actions are then listed with Labels or Shown, or run with Choose. A chosen action either
 * calls the fake inventory menu or writes a request, and FakeClient records both for comparison.
 * The client flag, the request writer and the loaded button texts are shared static state, so
 * SetUp has to run before any view is made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "entities/core/ClAttachment.h"
#include "entities/core/ClConsumable.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/ClWearable.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ItemClasses.h"
#include "foundation/Util.h"
#include "tests/support/ActionLabels.h"
#include "tests/support/ByteBuilder.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"

namespace qw {
namespace {

using test::Labels;
using test::Shown;

// Builds the bytes a request should have: the packet id first, then the fields added in the order
// they are sent. The tests compare its b with what FakeClient captured.
struct Req : test::ByteBuilder<Req> {
  explicit Req(SvPacket id) { b.push_back(static_cast<uint8_t>(id)); }
};

// The inventory menu an item's button belongs to: what it was asked.
class FakeMenu final : public InventoryMenuView {
 public:
  // Every call but CurrentAmount is logged as text in order, so a single comparison checks the
  // calls, their arguments and their sequence.
  std::vector<std::string> calls;
  std::function<void()> confirm;
  int amount = 0;
  void GiveAmount(int32_t item, int count) override {
    calls.push_back("give " + std::to_string(item) + " " + std::to_string(count));
  }
  void TakeAmount(int32_t item, int count) override {
    calls.push_back("take " + std::to_string(item) + " " + std::to_string(count));
  }
  void AmountPanel(std::function<void()> c) override {
    calls.push_back("panel");
    // The callback is kept and not run, so a test can choose an amount first and then confirm, as
    // a player would with the panel open.
    confirm = std::move(c);
  }
  int CurrentAmount() const override { return amount; }
  void DestroyAmountPanel() override { calls.push_back("close panel"); }
};

// The client core as items see it: the requests, the local player and the
// open inventory menu.
class FakeClient final : public ClientCoreService,
                         public EntityClientService,
                         public ItemClientService {
 public:
  // The player whose state decides which actions show. It stays null until SetUp has made the
  // player.
  ShPlayer* local = nullptr;
  FakeMenu menu;
  std::vector<std::vector<uint8_t>> sent;
  void DestroyCurrentMenu(const std::string&) override {}
  void ConnectToServer(const std::string&, uint16_t) override {}
  ShPlayer* LocalPlayer() const override { return local; }
  // Rewinds the shared writer and puts the packet id in it. The caller then writes its fields to
  // the same writer before EndRequest; returning true tells it to go on.
  bool BeginRequest(SvPacket p) override {
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<uint8_t>(p));
    return true;
  }
  void EndRequest(Channel) override {
    // The bytes are copied out, because the next BeginRequest rewinds and overwrites the same
    // buffer.
    auto w = Buffers::writer.Written();
    sent.emplace_back(w.begin(), w.end());
  }
  InventoryMenuView* CurrentInventoryMenu() override { return &menu; }
};

// An equipable with a mount point of every type (guns have theirs).
class TestGun : public ShEquipable {
 public:
  // Whatever type is asked for, the answer is a real transform, so an attachment is never turned
  // down for lack of a mount point.
  engine::Transform* GetAttachmentPoint(int) const override { return MainT(); }
};

// Computed before any template is parsed, so these names must match the template names in SetUp.
const int32_t kApple = Util::GetPrefabIndex("Apple");
const int32_t kGun = Util::GetPrefabIndex("Gun");
const int32_t kHands = Util::GetPrefabIndex("Hands");
const int32_t kScope = Util::GetPrefabIndex("Scope");
const int32_t kNullSight = Util::GetPrefabIndex("NullSight");
const int32_t kBackpack = Util::GetPrefabIndex("Backpack");
const int32_t kNullBack = Util::GetPrefabIndex("NullBack");

// The fourteen actions every item has, in menu order: three each for give, take, sell and buy,
// then the value request and drop.
const std::vector<std::string> kItemLabels{"Give 1",  "Give all", "Give X",   "Take 1", "Take all",
                                           "Take X",  "Sell 1",   "Sell all", "Sell X", "Buy 1",
                                           "Buy all", "Buy X",    "Value?",   "Drop"};
// The ten actions that follow the item's own in the full list. None of them shows on the buttons
// tested here.
const std::vector<std::string> kTail{"Mount", "Embark",  "Shop", "View",        "Crack",
                                     "Value", "Collect", "Apps", "Video panel", "Video sync"};

struct ItemActions : ::testing::Test {
  engine::Scene scene{"Game", 0};
  ShManager* shm = nullptr;
  SceneManager* sm = nullptr;
  FakeClient* client = nullptr;
  ShPlayer* me = nullptr;

  void SetUp() override {
    // Set before the classes are registered and the templates parsed, so that all of it happens as
    // on a client.
    ShManager::isClient = true;
    RegisterEntityClasses();
    RegisterItemClasses();
    // The Gun template names this class, so it has to be registered before the templates are
    // parsed. The second name is the class it extends.
    TemplateClasses::Instance().Register<TestGun>("Quenwick.Entities.ShTestGun",
                                                  "Quenwick.Entities.ShEquipable");
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    // Set again so that the flag holds for everything below, whatever adding the ShManager did to
    // it.
    ShManager::isClient = true;
    client = managers->AddComponent<FakeClient>();
    // Requests, the local player and the open menu are reached through this link, so it is in
    // place before any button is made.
    shm->clManager = client;
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    // Several values work in pairs. Gun's grip of 3 is the one Scope accepts, Paw's character type
    // differs from the player's, Backpack and NullBack share type 3, and Medkit differs from Soda
    // only by canRevive.
    for (
        const char* t : {
            R"({"name": "Apple", "sh": {"class": "ShItem", "properties": {"value": 5}}, "cl": {"class": "ClItem"}})",
            R"({"name": "Money", "sh": {"class": "ShItem"}, "cl": {"class": "ClItem"}})",
            R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}}, "cl": {"class": "ClWeapon"}})",
            R"({"name": "Gun", "sh": {"class": "ShTestGun", "properties": {"grip": 3}}, "cl": {"class": "ClEquipable"}})",
            R"({"name": "Paw", "sh": {"class": "ShEquipable", "properties": {"characterType": 1}}, "cl": {"class": "ClEquipable"}})",
            R"({"name": "Scope", "sh": {"class": "ShSight", "properties": {"usableGrips": [3]}}, "cl": {"class": "ClSight"}})",
            R"({"name": "NullSight", "sh": {"class": "ShSight", "properties": {"needItem": false}}, "cl": {"class": "ClSight"}})",
            R"({"name": "Soda", "sh": {"class": "ShConsumable"}, "cl": {"class": "ClConsumable"}})",
            R"({"name": "Medkit", "sh": {"class": "ShConsumable", "properties": {"canRevive": true}}, "cl": {"class": "ClConsumable"}})",
            R"({"name": "Backpack", "sh": {"class": "ShWearable", "properties": {"type": 3}}, "cl": {"class": "ClWearable"}})",
            R"({"name": "NullBack", "sh": {"class": "ShWearable", "properties": {"type": 3}}, "cl": {"class": "ClWearable"}})",
        })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->hands = sm->GetEntity("Hands");
    // Being the manager's money is what sets this item apart: its template is as plain as Apple's,
    // yet it can be neither bought nor sold.
    shm->money = sm->GetEntity("Money");
    // Taking something off is done by putting on the empty item of the same kind, so these two
    // entries decide what "Detach" and "Take off" send.
    shm->nullAttachment[AttachmentType::Sight] = sm->GetEntity("NullSight");
    shm->nullWearable[static_cast<int>(WearableType::Back)] = sm->GetEntity("NullBack");
    me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
    me->characterType = CharacterType::Human;
    client->local = me;
    // The action texts come from this file, and the tests find actions by their text, so without
    // it no label would match.
    ASSERT_TRUE(ActionInfo::LoadButtons(std::string(QW_SOURCE_DIR) +
                                        "/tests/entities/items/fixtures/translations.json"));
  }
  // The button texts are static and outlive the scene, so they are dropped after each test.
  void TearDown() override { ActionInfo::ResetButtons(); }

  // The view of a menu button: a client copy of the template, bound.
  template <class C = ClItem>
  C* Button(const std::string& name, ButtonType type, int count = 3, std::string objectName = "") {
    // The view belongs to a fresh copy, so binding it to a button leaves the template unchanged.
    // Two buttons for the same item can therefore have different types and counts.
    engine::GameObject* o = sm->Instantiate(sm->GetEntity(name), nullptr, {}, {});
    C* view = o->GetComponent<C>();
    ItemInfo info;
    info.invItem.count = count;
    info.type = type;
    // For something bound, the name of the button's object tells which slot it is in; the unbind
    // actions read it.
    info.objectName = std::move(objectName);
    info.myPlayer = me;
    view->InitializeButton(info);
    return view;
  }
  // Runs the first action that has this label and is shown. A hidden action counts as missing, so
  // choosing it fails the test, though the test carries on.
  static void Choose(ClActionable& c, const std::string& label) {
    for (ActionInfo& a : c.Actions())
      if (a.translation.Text() == label && a.Shown()) return a.ActionMethod();
    ADD_FAILURE() << "no shown action " << label;
  }
  // The first list is taken by value, so the shared label lists are not changed by the append.
  static std::vector<std::string> Cat(std::vector<std::string> a,
                                      const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(ItemActions, EachClassPutsItsOwnActionsBeforeTheItemsFourteen) {
  // Labels lists hidden actions too, which is why a button of type Mine gives all 24 here. Gun
  // adds four in front for 28, Scope five for 29 and Backpack two for 26.
  const auto items = Cat(kItemLabels, kTail);
  EXPECT_EQ(Labels(*Button("Apple", ButtonType::Mine)), items);
  EXPECT_EQ(Labels(*Button<ClEquipable>("Gun", ButtonType::Mine)),
            Cat({"Bind 1", "Bind 2", "Equip", "Unbind"}, items));
  EXPECT_EQ(Labels(*Button<ClAttachment>("Scope", ButtonType::Mine)),
            Cat({"Bind A1", "Bind A2", "Attach", "Detach", "Unbind A"}, items));
  EXPECT_EQ(Labels(*Button<ClWearable>("Backpack", ButtonType::Mine)),
            Cat({"Put on", "Take off"}, items));
}

TEST_F(ItemActions, TheButtonTypeDecidesWhatShows) {
  struct Case {
    const char* item;
    ButtonType type;
    bool locked;
    std::vector<std::string> shown;
  } cases[] = {
      {"Apple", ButtonType::Mine, false, {"Give 1", "Give all", "Give X"}},
      {"Apple", ButtonType::Mine, true, {}},
      {"Apple", ButtonType::Others, false, {"Take 1", "Take all", "Take X"}},
      {"Apple", ButtonType::Others, true, {}},
      {"Apple", ButtonType::Sellable, false, {"Sell 1", "Sell all", "Sell X", "Value?"}},
      {"Apple", ButtonType::Buyable, false, {"Buy 1", "Buy all", "Buy X"}},
      {"Apple", ButtonType::Disabled, false, {}},
      {"Apple", ButtonType::Unequipped, false, {"Drop"}},
      {"Apple", ButtonType::Equipped, false, {"Drop"}},
      {"Money", ButtonType::Sellable, false, {}},
      {"Money", ButtonType::Buyable, false, {}},
      {"Money", ButtonType::Mine, false, {"Give 1", "Give all", "Give X"}},
  };
  for (const auto& c : cases) {
    // A locked trade hides both giving and taking, which the two locked cases check. It is set for
    // every case so that no value carries over from the one before.
    me->lockedTrade = c.locked;
    EXPECT_EQ(Shown(*Button(c.item, c.type)), c.shown) << c.item << static_cast<int>(c.type);
  }
}

TEST_F(ItemActions, GiveTakeValueAndDrop) {
  ClItem* mine = Button("Apple", ButtonType::Mine, 7);
  Choose(*mine, "Give 1");
  // "Give all" gives the count the button was bound with, 7 here, and "Take all" below gives 9 in
  // the same way.
  Choose(*mine, "Give all");
  Choose(*mine, "Give X");
  // The amount is set after the panel has opened, so the give of 4 shows that it is read on
  // confirming and not when "Give X" is chosen.
  client->menu.amount = 4;
  client->menu.confirm();
  ClItem* theirs = Button("Apple", ButtonType::Others, 9);
  Choose(*theirs, "Take all");
  const std::string a = std::to_string(kApple);
  EXPECT_EQ(client->menu.calls,
            (std::vector<std::string>{"give " + a + " 1", "give " + a + " 7", "panel",
                                      "give " + a + " 4", "close panel", "take " + a + " 9"}));
  // Unlike giving and taking, these two do not go through the menu: each sends a request made of
  // its packet id and the item's index.
  Choose(*Button("Apple", ButtonType::Sellable), "Value?");
  Choose(*Button("Apple", ButtonType::Unequipped), "Drop");
  EXPECT_EQ(client->sent,
            (std::vector<std::vector<uint8_t>>{Req(SvPacket::GetItemValue).Int(kApple).b,
                                               Req(SvPacket::DropItem).Int(kApple).b}));
}

TEST_F(ItemActions, EquipablesBindEquipAndUnbind) {
  ClEquipable* gun = Button<ClEquipable>("Gun", ButtonType::Unequipped);
  // Dropping is the item's own action, so it comes after the three that an equipable adds.
  EXPECT_EQ(Shown(*gun), (std::vector<std::string>{"Bind 1", "Bind 2", "Equip", "Drop"}));
  Choose(*gun, "Bind 1");
  Choose(*gun, "Bind 2");
  Choose(*gun, "Equip");
  // An animal's paw is not for a human.
  EXPECT_EQ(Shown(*Button<ClEquipable>("Paw", ButtonType::Unequipped)),
            (std::vector<std::string>{"Drop"}));
  // The bound button names its slot; a name that is no slot sends nothing.
  Choose(*Button<ClEquipable>("Gun", ButtonType::Equipped, 1, "1"), "Unbind");
  // "x1" is not a number as a whole, so its digit must not be used.
  Choose(*Button<ClEquipable>("Gun", ButtonType::Equipped, 1, "x1"), "Unbind");
  // 300 does not fit the single byte a slot is sent in. Cut down to a byte it would be 44, so it
  // has to be refused, not shortened.
  Choose(*Button<ClEquipable>("Gun", ButtonType::Equipped, 1, "300"), "Unbind");
  // Six actions were chosen and four requests are expected, as the two bad slot names send
  // nothing. Labels count from 1 and slots from 0: "Bind 1" sends slot 0, while the object name
  // "1" already is slot 1.
  EXPECT_EQ(client->sent,
            (std::vector<std::vector<uint8_t>>{
                Req(SvPacket::Bind).Int(kGun).Byte(0).b, Req(SvPacket::Bind).Int(kGun).Byte(1).b,
                Req(SvPacket::TrySetEquipable).Int(kGun).b, Req(SvPacket::Unbind).Byte(1).b}));
  // The local player's hands offer no unbind.
  EXPECT_EQ(Shown(*Button<ClEquipable>("Hands", ButtonType::Equipped, 1, "0")),
            (std::vector<std::string>{"Drop"}));
}

TEST_F(ItemActions, AttachmentsBindFitDetachAndUnbind) {
  // Slot 0 holds the gun, slot 1 the hands (no mount points).
  me->bindings[0].equipable = kGun;
  // Binding an attachment depends on the item bound to the slot, not on what is held. With the
  // hands in slot 1, "Bind A2" stays hidden throughout the test.
  me->bindings[1].equipable = kHands;
  ClAttachment* scope = Button<ClAttachment>("Scope", ButtonType::Unequipped);
  EXPECT_EQ(Shown(*scope), (std::vector<std::string>{"Bind A1", "Drop"}));  // nothing held
  Choose(*scope, "Bind A1");
  EXPECT_EQ(client->sent.back(), Req(SvPacket::BindAttachment).Int(kScope).Byte(0).b);

  engine::GameObject* held = sm->Instantiate(sm->GetEntity("Gun"), nullptr, {}, {});
  // "Attach" looks at the held item, so it appears only now. The gun's grip of 3 is among the
  // scope's usable grips.
  me->curEquipable = held->GetComponent<ShEquipable>();
  EXPECT_EQ(Shown(*scope), (std::vector<std::string>{"Bind A1", "Attach", "Drop"}));
  Choose(*scope, "Attach");
  EXPECT_EQ(client->sent.back(), Req(SvPacket::SetAttachment).Int(kScope).b);

  engine::GameObject* fitted = sm->Instantiate(sm->GetEntity("Scope"), nullptr, {}, {});
  me->curEquipable->curSight = fitted->GetComponent<ShSight>();
  // The fitted copy is given the scope's index by hand, since it is by index that the button can
  // tell its own item is the one fitted.
  me->curEquipable->curSight->index = kScope;
  // Once the same scope is fitted, "Detach" takes the place of "Attach"; the two are not shown
  // together.
  EXPECT_EQ(Shown(*scope), (std::vector<std::string>{"Bind A1", "Detach", "Drop"}));
  Choose(*scope, "Detach");
  // There is no separate request for detaching: the same SetAttachment is sent with the empty
  // sight's index.
  EXPECT_EQ(client->sent.back(), Req(SvPacket::SetAttachment).Int(kNullSight).b);

  // The equipment menu names a bound attachment "<slot><type + 1>".
  Choose(*Button<ClAttachment>("Scope", ButtonType::Equipped, 1, "12"), "Unbind A");
  // In "12" the first digit is slot 1 and the second is type 1 plus one. The request carries the
  // item and the slot, so the last byte is 1.
  EXPECT_EQ(client->sent.back(), Req(SvPacket::UnbindAttachment).Int(kScope).Byte(1).b);
}

TEST_F(ItemActions, WearablesPutOnAndTakeOffWithTheEmptyOneOfTheirSlot) {
  Choose(*Button<ClWearable>("Backpack", ButtonType::Unequipped), "Put on");
  // The empty item is looked up by the wearable's type, so taking off the backpack sends NullBack
  // in the same request that puts things on.
  Choose(*Button<ClWearable>("Backpack", ButtonType::Equipped), "Take off");
  EXPECT_EQ(client->sent,
            (std::vector<std::vector<uint8_t>>{Req(SvPacket::SetWearable).Int(kBackpack).b,
                                               Req(SvPacket::SetWearable).Int(kNullBack).b}));
}

TEST_F(ItemActions, ConsumablesOfferConsumeAfterTheirOtherActionsButNotToRevive) {
  ClConsumable* soda = Button<ClConsumable>("Soda", ButtonType::Unequipped);
  // "Consume" comes after even the ten trailing actions, unlike the actions of the other classes,
  // which go in front.
  EXPECT_EQ(Labels(*soda).back(), "Consume");
  EXPECT_EQ(Shown(*soda),
            (std::vector<std::string>{"Bind 1", "Bind 2", "Equip", "Drop", "Consume"}));
  // An item that can revive is still an equipable and can be bound and held, but it does not offer
  // "Consume".
  EXPECT_EQ(Shown(*Button<ClConsumable>("Medkit", ButtonType::Unequipped)),
            (std::vector<std::string>{"Bind 1", "Bind 2", "Equip", "Drop"}));
  Choose(*soda, "Consume");
  EXPECT_EQ(client->sent.back(), Req(SvPacket::Consume).Int(Util::GetPrefabIndex("Soda")).b);
}

}  // namespace
}  // namespace qw
