// The shipped content reaches everything the program builds: every class a
// server or a client registers for templates is used by a shipped template
// (itself or through a class derived from it), and every action kind and
// label list the code reads has its labels in "translations.json".
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "client/ClientScene.h"
#include "engine/log/Log.h"
#include "entities/core/ActionInfo.h"
#include "server/player/PlayerParts.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

void CollectClasses(const TemplateNode& node, std::set<std::string>& used) {
  for (const TemplateComponent& c : node.components) used.insert(c.className);
  for (const TemplateNode& child : node.children) CollectClasses(child, used);
}

std::set<std::string> ClassesOfShippedTemplates() {
  TemplateLibrary lib;
  lib.Load(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
  std::set<std::string> used;
  for (const auto& e : lib.entries()) {
    const Template& t = *e.value;
    for (const auto* half : {&t.shared(), &t.server(), &t.client()})
      if (*half) used.insert((*half)->className);
    CollectClasses(t.root(), used);
  }
  return used;
}

TEST(ShippedContent, EveryRegisteredTemplateClassHasATemplate) {
  TemplateClasses::Instance().Clear();
  RegisterServerTemplateClasses();
  RegisterClientClasses();
  const std::set<std::string> used = ClassesOfShippedTemplates();
  TemplateClasses& classes = TemplateClasses::Instance();
  std::vector<std::string> registered;
  for (const std::string& name : used)
    for (const std::string& base : classes.Chain(name)) registered.push_back(base);
  const std::set<std::string> reached(registered.begin(), registered.end());
  // Every registered class, reached by a template of its own or of a class
  // derived from it.
  const std::vector<std::string> all = classes.Names();
  ASSERT_FALSE(all.empty());
  std::vector<std::string> missing;
  for (const std::string& name : all)
    if (!reached.count(name)) missing.push_back(name);
  for (const std::string& name : missing) ADD_FAILURE() << "no template uses " << name;
  // A template naming a class nobody registers cannot be built.
  for (const std::string& name : used)
    EXPECT_TRUE(classes.Has(name)) << "a template names the unknown class " << name;
  TemplateClasses::Instance().Clear();
}

// How many actions of each kind one refresh makes, in ButtonIndex order:
// each list must hold exactly that many labels, or the labels shift.
constexpr std::pair<ButtonIndex, size_t> kActionsPerKind[] = {
    {ButtonIndex::Door, 1},
    {ButtonIndex::Processor, 1},
    {ButtonIndex::ProcessButton, 1},
    {ButtonIndex::Equipable, 4},
    {ButtonIndex::Attachment, 5},
    {ButtonIndex::Furniture, 2},
    {ButtonIndex::ControlButton, 2},
    {ButtonIndex::Apartment, 4},
    {ButtonIndex::Item, 14},
    {ButtonIndex::Consumable, 1},
    {ButtonIndex::Entity, 8},
    {ButtonIndex::Mountable, 2},
    {ButtonIndex::Vault, 1},
    {ButtonIndex::Transport, 7},
    {ButtonIndex::ServerButton, 6},
    {ButtonIndex::EmergencyVehicle, 2},
    {ButtonIndex::Wearable, 2},
    {ButtonIndex::PlayerButton, 12},
    {ButtonIndex::AppContactButton, 5},
    {ButtonIndex::Player, 14},
    {ButtonIndex::ActionMenu, 6},
    {ButtonIndex::PlayerRecord, 1},
    {ButtonIndex::BanRecord, 1},
    {ButtonIndex::Explosion, 1},
    {ButtonIndex::HackingButton, 2},
    {ButtonIndex::CrackingButton, 1},
};
static_assert(std::size(kActionsPerKind) == kButtonIndexCount);

TEST(ShippedContent, EveryActionKindHasOneLabelPerActionInEveryLanguage) {
  ActionInfo::ResetButtons();
  ASSERT_TRUE(ActionInfo::LoadButtons(
      (fs::path(QW_SOURCE_DIR) / "content" / "translations.json").string()));
  const auto& buttons = *ActionInfo::buttons;
  for (size_t k = 0; k < std::size(kActionsPerKind); ++k) {
    const auto [kind, count] = kActionsPerKind[k];
    ASSERT_EQ(static_cast<size_t>(kind), k);
    const auto& labels = buttons[k].translations;
    EXPECT_EQ(labels.size(), count) << "action kind " << k;
    for (const Translation& t : labels)
      for (const std::string& text : t.translationArray)
        EXPECT_TRUE(!text.empty() && text != Translation::undefined) << "action kind " << k;
  }
  // Labels in the order the code makes the actions.
  engine::LogCapture log;
  const std::pair<ButtonIndex, std::vector<std::string>> orders[] = {
      {ButtonIndex::Transport,
       {"Buy", "Lock", "Unlock", "Lockpick", "Repair", "Park Inside", "Park Outside"}},
      {ButtonIndex::EmergencyVehicle, {"Siren On", "Siren Off"}},
      {ButtonIndex::Player,
       {"Follow", "Invite", "Kick Out", "Get Job", "Quit Job", "Trade", "Hands Up", "Search",
        "Free", "Crimes", "Health", "Disembark", "Jail", "Drug Test"}},
      {ButtonIndex::ProcessButton, {"Process"}}};
  for (const auto& [kind, texts] : orders)
    for (const std::string& text : texts) {
      ActionInfo a(kind, {}, {});
      EXPECT_EQ(a.translation.Text(), text);
    }
  EXPECT_FALSE(log.Contains("No action labels"));
  ActionInfo::ResetButtons();
}

}  // namespace
}  // namespace qw::test
