/*
 * Checks how ActionInfo hands out button labels: constructing one for a kind takes that kind's
 * next label and wraps round at the end of its list. The tests build JSON text with File, load it
 * into the static ActionInfo::buttons and draw labels through Next. Since that state is static and
 * outlives a test, the fixture resets it after each one. The last test loads the shipped
 * translations.json instead of built text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "entities/core/ActionInfo.h"

namespace qw {
namespace {

// 26 kinds; Entity holds the given labels, every other kind none.
std::string File(const std::vector<std::string>& entityLabels) {
  // For {"A","B"} the Entity entry becomes {"translations":[{"EN":"A"},{"EN":"B"}]}. Labels are
  // pasted in unescaped, so a quote or backslash in one would break the JSON.
  std::string s = "[";
  for (int k = 0; k < kButtonIndexCount; ++k) {
    s += k ? ",{\"translations\":[" : "{\"translations\":[";
    if (k == static_cast<int>(ButtonIndex::Entity))
      for (size_t i = 0; i < entityLabels.size(); ++i)
        s += (i ? "," : "") + std::string("{\"EN\":\"") + entityLabels[i] + "\"}";
    s += "]}";
  }
  return s + "]";
}

struct Labels : ::testing::Test {
  void TearDown() override { ActionInfo::ResetButtons(); }
  // The temporary is dropped at once, but drawing its label has already moved the kind's position
  // on, so calls in a row walk through the list.
  static std::string Next(ButtonIndex kind) { return ActionInfo(kind, {}, {}).translation.Text(); }
};

TEST_F(Labels, EveryEntityGetsItsOwnLabelsWhenTheListMatchesOneRefresh) {
  const std::vector<std::string> labels{"Shop",    "View", "Crack",       "Value",
                                        "Collect", "Apps", "Video panel", "Video sync"};
  ASSERT_TRUE(ActionInfo::LoadButtonsFromText(File(labels)));
  // Three rounds of eight draws from eight labels: each round starts at "Shop" again because the
  // list length equals the draws per round.
  for (int entity = 0; entity < 3; ++entity)
    for (const std::string& l : labels) EXPECT_EQ(Next(ButtonIndex::Entity), l) << entity;
}

TEST_F(Labels, AListOfAnotherLengthShiftsTheLabels) {
  ASSERT_TRUE(ActionInfo::LoadButtonsFromText(File({"A", "B", "C"})));
  std::string seen;
  // Draws 0 to 7 modulo 3 give 0 1 2 0 1 2 0 1, so the run stops at "B" and a second group of
  // eight would begin at "C".
  for (int i = 0; i < 8; ++i) seen += Next(ButtonIndex::Entity);
  EXPECT_EQ(seen, "ABCABCAB");
}

TEST_F(Labels, AKindWithoutLabelsOrWithoutAFileGetsTheFixedLabel) {
  engine::LogCapture log;
  EXPECT_EQ(Next(ButtonIndex::Entity), ActionInfo::kMissingLabel);  // nothing loaded
  ASSERT_TRUE(ActionInfo::LoadButtonsFromText(File({})));
  EXPECT_EQ(Next(ButtonIndex::Entity), ActionInfo::kMissingLabel);
  EXPECT_EQ(Next(ButtonIndex::Entity), ActionInfo::kMissingLabel);
  EXPECT_EQ(Next(ButtonIndex::Door), ActionInfo::kMissingLabel);
  EXPECT_TRUE(log.Contains("[CLIENT] No action labels of kind 10"));
}

TEST_F(Labels, AFileThatDoesNotParseIsLoggedAndLeavesTheButtonsUnset) {
  // In order: no JSON at all, an object instead of an array, an array with too few entries, and
  // the right count of entries that are numbers instead of objects.
  const char* bad[] = {"not json", "{}", "[{\"translations\": []}]",
                       "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26]"};
  for (const char* text : bad) {
    // A fresh capture for each text, so a message logged for an earlier one can't satisfy this
    // check.
    engine::LogCapture log;
    EXPECT_FALSE(ActionInfo::LoadButtonsFromText(text)) << text;
    EXPECT_FALSE(ActionInfo::buttons.has_value()) << text;
    EXPECT_TRUE(log.Contains("[CLIENT] Translations parsing error: ")) << text;
  }
  engine::LogCapture log;
  EXPECT_FALSE(ActionInfo::LoadButtons("/nonexistent/translations.json"));
  EXPECT_TRUE(log.Contains("[CLIENT] Translations parsing error: "));
}

TEST_F(Labels, TheShippedFileHoldsTheEntityAndMountableLabels) {
  ASSERT_TRUE(ActionInfo::LoadButtons(
      (std::filesystem::path(QW_SOURCE_DIR) / "content" / "translations.json").string()));
  // Dereferencing is valid here because the ASSERT above ends the test when loading fails.
  const auto& b = *ActionInfo::buttons;
  // Eight must match the number of entity actions a menu builds, or the labels shift from one
  // entity to the next.
  ASSERT_EQ(b[static_cast<size_t>(ButtonIndex::Entity)].translations.size(), 8u);
  ASSERT_EQ(b[static_cast<size_t>(ButtonIndex::Mountable)].translations.size(), 2u);
  EXPECT_EQ(Next(ButtonIndex::Mountable), "Mount");
  EXPECT_EQ(Next(ButtonIndex::Mountable), "Embark");
  EXPECT_EQ(Next(ButtonIndex::Entity), "Shop");
  // The item kinds' labels sit at their own kinds.
  const std::pair<ButtonIndex, std::vector<std::string>> kinds[] = {
      {ButtonIndex::Wearable, {"Put On", "Take Off"}},
      {ButtonIndex::Processor, {"Process"}},
      {ButtonIndex::Furniture, {"Sell", "Buy"}},
      {ButtonIndex::Explosion, {"Disarm"}}};
  for (const auto& [kind, labels] : kinds) {
    ASSERT_EQ(b[static_cast<size_t>(kind)].translations.size(), labels.size());
    for (const std::string& label : labels) EXPECT_EQ(Next(kind), label);
  }
  EXPECT_EQ(b[static_cast<size_t>(ButtonIndex::PlayerButton)].translations.size(), 12u);
}

}  // namespace
}  // namespace qw
