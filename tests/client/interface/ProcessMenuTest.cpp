// The processing menu on a headless client with the interface and the
// shipped templates: the option texts, the buttons in option order, the
// refill while open and the exact processing request.
#include <gtest/gtest.h>

#include "client/interface/ProcessMenu.h"
#include "entities/items/ShFurniture.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Two tests take the processing menu from text to network. The first feeds item lists straight to
// the static text builder, with no menu open. The second spawns a stove, opens its menu, refills
// it and runs the option's action, then compares the bytes the client queued. That order matters:
// the request can be captured only on a connected client, and the refill replaces the rows it is
// sent from.
TEST(ProcessMenu, TheOptionTextsNameKnownItemsOnly) {
  test::InterfaceFixture f;
  f.StartInterface();
  struct Case {
    std::vector<InventoryStruct> items;
    std::string tool, text;
  };
  // The tool line comes first and items keep their order. An unknown item or tool drops out with
  // its line break, so the third case leaves just "2x Plant".
  const Case cases[] = {
      {{{"Plant", 2}}, "", "2x Plant"},
      {{{"Plant", 2}, {"Soup", 1}}, "Stove", "Equip: Stove\n2x Plant\n1x Soup"},
      {{{"Plant", 2}, {"No Such Item", 3}}, "No Such Tool", "2x Plant"},
      {{}, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClProcessButton::GetInventoryText(c.items, c.tool), c.text) << c.text;
}

TEST(ProcessMenu, ListsTheOptionsAndSendsTheProcessingRequest) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Connect();
  SceneManager* sm = SceneManager::Current();
  ASSERT_TRUE(sm);
  engine::GameObject* o = sm->Instantiate(sm->GetEntity("Stove"), nullptr, {}, {});
  auto* stove = o ? o->GetComponent<ShProcessor>() : nullptr;
  ASSERT_TRUE(stove);
  // Four different bytes make the byte order visible in the request: 0x01020304 goes out as 4, 3,
  // 2, 1.
  stove->ID = 0x01020304;
  EXPECT_FALSE(m.RefreshProcessMenu()) << "none open";

  m.ShowProcessMenu(*stove);
  auto* menu = dynamic_cast<ProcessMenu*>(f.ui().currentMenu.Get());
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 1u);
  auto* button = dynamic_cast<ClProcessButton*>(menu->buttonList[0].Get());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->inputLabel->text(), "2x Plant");
  EXPECT_EQ(button->outputLabel->text(), "1x Soup");
  EXPECT_FALSE(button->button->interactable) << "no local player carries plants";
  EXPECT_TRUE(m.RefreshProcessMenu());
  ASSERT_EQ(menu->buttonList.size(), 1u) << "refilled, not added to";

  // Empties the queue of what connecting and opening the menu sent, so the next take holds the
  // request alone.
  f.TakeSent();
  // The row is looked up again because the refill rebuilt the list. The action is called directly,
  // since the button is disabled here.
  dynamic_cast<ClProcessButton*>(menu->buttonList[0].Get())->ProcessAction();
  const auto sent = f.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{static_cast<uint8_t>(SvPacket::ProcessAction), 4, 3, 2,
                                           1, 0, 0, 0, 0}));
  EXPECT_EQ(static_cast<int>(SvPacket::ProcessAction), 56);
}

}  // namespace
}  // namespace qw
