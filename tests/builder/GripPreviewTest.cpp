// The grip preview's scene without a window: its dropdowns list the posed
// characters by object name and the grips in value order; a grip chosen
// plays on the shown character only, and a character chosen is shown alone
// and switches to the grip already chosen.
#include <gtest/gtest.h>

#include "builder/EquipablePoser.h"
#include "builder/PoserScene.h"
#include "client/ClientScenes.h"
#include "engine/core/Scenes.h"
#include "tests/builder/GripPreviewFixture.h"

namespace qw {
namespace {

using builder::EquipablePoser;

TEST(GripPreview, TheDropdownsListTheCharactersAndTheGripsInOrder) {
  test::GripPreviewFixture f;
  f.Open();
  EquipablePoser& p = f.poser();
  ASSERT_NE(p.poserDropdown(), nullptr);
  ASSERT_NE(p.gripDropdown(), nullptr);
  EXPECT_EQ(p.poserDropdown()->options, (std::vector<std::string>{"Citizen", "Red Citizen"}));
  EXPECT_EQ(p.gripDropdown()->options,
            (std::vector<std::string>{"None", "Surrender", "Restrained", "Pistol", "Rifle",
                                      "Shotgun", "TwoHand", "Device"}));
  // The first character alone shows at the start.
  EXPECT_TRUE(f.character(0).gameObject()->activeSelf());
  EXPECT_FALSE(f.character(1).gameObject()->activeSelf());
}

TEST(GripPreview, AGripPlaysOnTheShownCharacterOnlyAndFollowsAChangeOfCharacter) {
  test::GripPreviewFixture f;
  f.Open();
  EquipablePoser& p = f.poser();
  struct Step {
    const char* what;
    ui::Dropdown* dropdown;
    int value;
    int shown;         // the character that is active afterwards
    int grips[2];      // "grip" of each character afterwards
    bool switched[2];  // "startSwitch" fired on each by this step
  };
  const Step steps[] = {
      {"Rifle", p.gripDropdown(), 4, 0, {4, 0}, {true, false}},
      {"the second character", p.poserDropdown(), 1, 1, {4, 4}, {false, true}},
      {"Surrender", p.gripDropdown(), 1, 1, {4, 1}, {false, true}},
      {"the first again", p.poserDropdown(), 0, 0, {1, 1}, {true, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int i = 0; i < 2; ++i) f.ResetSwitch(i);
    s.dropdown->SetValue(s.value);  // as a choice in the list raises it
    f.Frames(1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(f.character(i).gameObject()->activeSelf(), i == s.shown);
      EXPECT_EQ(f.Grip(i), s.grips[i]);
      EXPECT_EQ(f.Switched(i), s.switched[i]);
    }
  }
}

}  // namespace
}  // namespace qw
