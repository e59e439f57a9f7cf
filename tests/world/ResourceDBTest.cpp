/*
 * Checks the resource catalogue: how it is generated from a template library, searched by path or
 * filter, extended with items and reset. Items refer to their parents and children by ID, and an
 * ID is the item's position in the resources list. Tests that add items call CreateItem and then
 * AddRelationships before looking the item up through its folder.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/world/WorldFakes.h"
#include "world/ResourceDB.h"

namespace qw::test {
namespace {

// Money with class ShItem becomes {"name": "Money", "sh": {"class": "ShItem"}}; without a class
// the sh part is left out. Names go in unescaped, so they must not contain quotes or backslashes.
std::shared_ptr<const Template> Named(const std::string& name, const std::string& cls = "") {
  std::string json = R"({"name": ")" + name + "\"";
  if (!cls.empty()) json += R"(, "sh": {"class": ")" + cls + "\"}";
  return Template::ParseText(json + "}", name + ".json");
}

// Five templates, three of them with an entity class. The order of the Add calls is the order
// expected in prefabArray.
std::unique_ptr<ResourceDB> Catalogue() {
  TemplateLibrary lib;
  lib.Add("Items\\Money", Named("Money", "ShItem"));
  lib.Add("Items\\Food\\Apple", Named("Apple", "ShConsumable"));
  lib.Add("Items\\Food\\BigApple", Named("BigApple", "ShConsumable"));
  lib.Add("Props\\Pineapple", Named("Pineapple"));
  lib.Add("NullObject", Named("NullObject"));
  return ResourceDB::FindInstance(lib);
}

std::vector<std::string> Names(const std::vector<ResourceItem*>& items) {
  std::vector<std::string> out;
  for (auto* i : items) out.push_back(i->name);
  return out;
}

TEST(ResourceDB, GeneratedCatalogueMeetsItsInvariants) {
  auto db = Catalogue();
  // Child lists and parent fields hold IDs, so an ID that differs from its position would lead to
  // the wrong item.
  for (size_t i = 0; i < db->resources.size(); ++i)
    EXPECT_EQ(db->resources[i]->ID, static_cast<int32_t>(i));
  EXPECT_EQ(&db->root(), db->resources.front().get());
  EXPECT_EQ(db->indexID, db->defaultLength);
  EXPECT_EQ(db->defaultLength, static_cast<int32_t>(db->resources.size()));
  EXPECT_EQ(db->defaultRootChildren, static_cast<int32_t>(db->root().children.size()));
  EXPECT_EQ(Names(db->root().GetChildren("", ResourceItem::Type::Unknown, false)),
            (std::vector<std::string>{"Items", "Props", "NullObject", "Custom"}));
  ResourceItem* custom = db->GetFolder("Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->children.empty());
  EXPECT_EQ(db->GetFolder("Items\\Food")->GetChild("Apple")->CataloguePath(), "Items\\Food\\Apple");
  EXPECT_EQ(db->prefabArray,
            (std::vector<std::string>{"Items\\Money", "Items\\Food\\Apple", "Items\\Food\\BigApple",
                                      "Props\\Pineapple", "NullObject"}));
  // Pineapple and NullObject have no entity class and are left out here, though both are in
  // prefabArray.
  ASSERT_EQ(db->entityArray.size(), 3u);
  EXPECT_EQ(db->entityArray[1]->name(), "Apple");
  EXPECT_EQ(db->GetFolder("Nowhere"), nullptr);
  EXPECT_EQ(db->GetFolder("Items\\Money\\Deeper"), nullptr);  // an asset has no children
}

TEST(ResourceDB, ItemNamesLoseOnlyTheirLastExtension) {
  ResourceDB db;
  EXPECT_EQ(db.CreateItem("car.model.qwa", "", ResourceItem::Type::Asset).name, "car.model");
  // A leading dot does not start an extension; otherwise the name would end up empty.
  EXPECT_EQ(db.CreateItem(".hidden", "", ResourceItem::Type::Asset).name, ".hidden");
  EXPECT_EQ(db.CreateItem("plain", "", ResourceItem::Type::Asset).name, "plain");
}

TEST(ResourceDB, LaterChildOfTheSameNameWins) {
  auto db = Catalogue();
  ResourceItem& first = db->CreateItem("Twin", "Custom", ResourceItem::Type::Asset);
  first.AddRelationships();
  // The reference to the first item stays valid while this one is added, because the list holds
  // pointers to items.
  ResourceItem& second = db->CreateItem("Twin", "Custom", ResourceItem::Type::Asset);
  second.AddRelationships();
  EXPECT_EQ(db->GetFolder("Custom")->GetChild("Twin"), &second);
  EXPECT_EQ(db->GetFolder("")->GetChild("Custom\\Twin"), &second);
}

TEST(ResourceDB, SearchIsCaseInsensitiveAndDepthFirst) {
  auto db = Catalogue();
  // The filter matches anywhere in a name, which is why Pineapple is found as well.
  EXPECT_EQ(Names(db->GetAllAssets("APPLE")),
            (std::vector<std::string>{"Apple", "BigApple", "Pineapple"}));
  // A folder's own matches come before those of its sub-folders.
  ResourceItem& mid = db->CreateItem("AppleCrate", "Items", ResourceItem::Type::Asset);
  mid.AddRelationships();
  EXPECT_EQ(Names(db->GetAllAssets("apple")),
            (std::vector<std::string>{"AppleCrate", "Apple", "BigApple", "Pineapple"}));
  // Five catalogue templates plus AppleCrate; folders are not counted.
  EXPECT_EQ(db->GetAllAssets("  ").size(), 6u);  // a blank filter matches every template
  EXPECT_EQ(Names(db->GetFolder("Items")->GetChildren("", ResourceItem::Type::Folder, true)),
            (std::vector<std::string>{"Food"}));
  EXPECT_TRUE(
      db->GetFolder("Items\\Money")->GetChildren("", ResourceItem::Type::Unknown, true).empty());
}

TEST(ResourceDB, ResetLeavesExactlyTheShippedItems) {
  auto db = Catalogue();
  const int32_t shipped = db->defaultLength;
  // A copy taken before anything is added, to compare with after the reset.
  const std::vector<int32_t> itemsChildren = db->GetFolder("Items")->children;
  ResourceItem& pack = db->CreateItem("Pack", "Custom", ResourceItem::Type::Folder);
  pack.AddRelationships();
  db->CreateItem("Thing", "Custom\\Pack", ResourceItem::Type::Asset).AddRelationships();
  db->CreateItem("TopLevel", "", ResourceItem::Type::Folder).AddRelationships();
  // Goes into a shipped folder, so the reset must also repair child lists outside Custom. A
  // leftover ID there would point past the shortened list or at a later item.
  db->CreateItem("Intruder", "Items", ResourceItem::Type::Asset).AddRelationships();
  // Shows that Thing can be found now, which gives the empty result after the reset its meaning.
  ASSERT_EQ(db->GetAllAssets("Thing").size(), 1u);

  db->ResetResources();
  EXPECT_EQ(static_cast<int32_t>(db->resources.size()), shipped);
  EXPECT_TRUE(db->GetFolder("Custom")->children.empty());
  EXPECT_EQ(static_cast<int32_t>(db->root().children.size()), db->defaultRootChildren);
  EXPECT_EQ(db->GetFolder("Items")->children, itemsChildren);
  EXPECT_TRUE(db->GetAllAssets("Thing").empty());
  // New IDs continue from the shipped length, so ID and position agree again.
  EXPECT_EQ(db->CreateItem("Next", "Custom", ResourceItem::Type::Asset).ID, shipped);
}

TEST(ResourceDB, ItemOfAMissingFolderIsFiledUnderCustom) {
  auto db = Catalogue();
  engine::LogCapture log;
  ResourceItem& stray = db->CreateItem("Stray", "No\\Such\\Folder", ResourceItem::Type::Asset);
  stray.AddRelationships();
  // The parent is the folder really used, not the one asked for.
  EXPECT_EQ(stray.parent, db->GetFolder("Custom")->ID);
  EXPECT_EQ(db->GetFolder("Custom")->GetChild("Stray"), &stray);
  EXPECT_TRUE(log.Contains(
      "[SM] Catalogue folder not found: No\\Such\\Folder; Stray is filed under Custom"));
}

}  // namespace
}  // namespace qw::test
