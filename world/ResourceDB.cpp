/*
 * Builds and holds the template catalogue as a flat list of items whose positions are their IDs,
 * with the folder tree expressed through those IDs. FindInstance fills it from a template library,
 * folders before their contents, and then records how many items and top-level entries are
 * shipped. Items added later sit behind those marks, which lets ResetResources cut them off by
 * count. An item is made in two steps: CreateItem gives it an ID, then AddRelationships lists it
 * under its folder.
 */
#include "world/ResourceDB.h"

#include <algorithm>

#include "engine/state/ProcessState.h"
#include "foundation/Util.h"
#include "world/TemplateLibrary.h"

namespace qw {

namespace {
std::unique_ptr<ResourceDB>& Held() {
  static std::unique_ptr<ResourceDB>& db =
      engine::ProcessWide<std::unique_ptr<ResourceDB>>("ResourceDB");
  return db;
}
}  // namespace

// The root takes ID 0 here, before anything else can be added; root() and the blank-path lookups
// depend on it being the first item.
ResourceDB::ResourceDB() { CreateItem("", "", ResourceItem::Type::Folder); }

ResourceDB& ResourceDB::Instance() {
  auto& db = Held();
  if (!db) db = FindInstance(TemplateLibrary::Shipped());
  return *db;
}

// References from Instance and pointers to its items dangle after this.
void ResourceDB::Forget() { Held().reset(); }

std::unique_ptr<ResourceDB> ResourceDB::FindInstance(const TemplateLibrary& library) {
  auto db = std::make_unique<ResourceDB>();
  for (const auto& entry : library.entries()) {
    // Make the folder chain of "A\B\Name", then the template under it.
    std::string folderPath;
    size_t start = 0;
    // For "A\B\Name" the loop makes "A", then "A\B", and leaves start at 4, so the rest, "Name",
    // becomes the asset. Parents come first because AddRelationships looks the parent folder up by
    // path.
    for (size_t slash; (slash = entry.path.find('\\', start)) != std::string::npos;
         start = slash + 1) {
      const std::string segment = entry.path.substr(start, slash - start);
      const std::string next = folderPath.empty() ? segment : folderPath + "\\" + segment;
      if (!db->GetFolder(next))
        db->CreateItem(segment, folderPath, ResourceItem::Type::Folder).AddRelationships();
      folderPath = next;
    }
    db->CreateItem(entry.path.substr(start), folderPath, ResourceItem::Type::Asset)
        .AddRelationships();
    db->prefabArray.push_back(entry.path);
    if (entry.value->IsEntity()) db->entityArray.push_back(entry.value);
  }
  // Made before the marks below are taken, so the folder itself counts as shipped and survives a
  // reset.
  if (!db->GetFolder(kCustomFolder))
    db->CreateItem(kCustomFolder, "", ResourceItem::Type::Folder).AddRelationships();
  db->defaultLength = static_cast<int32_t>(db->resources.size());
  db->defaultRootChildren = static_cast<int32_t>(db->root().children.size());
  return db;
}

// The reference stays valid while the list grows, since the list holds pointers to the items. The
// item is in no folder until AddRelationships is called.
ResourceItem& ResourceDB::CreateItem(const std::string& name, const std::string& path,
                                     ResourceItem::Type type) {
  resources.push_back(std::make_unique<ResourceItem>(*this, name, path, type));
  ResourceItem& item = *resources.back();
  // Keeps "position equals ID" even if indexID was moved by hand.
  item.ID = static_cast<int32_t>(resources.size() - 1);
  indexID = item.ID + 1;
  return item;
}

ResourceItem* ResourceDB::GetItem(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= resources.size()) return nullptr;
  return resources[static_cast<size_t>(id)].get();
}

// A blank path means the root. GetChild does not look at the type of the last item, so an asset
// can come back too; AddRelationships checks the type for that reason.
ResourceItem* ResourceDB::GetFolder(const std::string& path) {
  return Util::IsNullOrWhiteSpace(path) ? &root() : root().GetChild(path);
}

std::vector<ResourceItem*> ResourceDB::GetAllAssets(const std::string& nameFilter) {
  return root().GetChildren(nameFilter, ResourceItem::Type::Asset, true);
}

// Relies on the counts that FindInstance recorded. Pointers to run-time items are invalid
// afterwards.
void ResourceDB::ResetResources() {
  if (ResourceItem* custom = GetFolder(kCustomFolder)) custom->children.clear();
  // The minimum keeps resize from growing the list, which would append null items that the loop
  // below dereferences.
  resources.resize(static_cast<size_t>(
      std::min<int32_t>(defaultLength, static_cast<int32_t>(resources.size()))));
  auto& top = root().children;
  if (top.size() > static_cast<size_t>(defaultRootChildren))
    top.resize(static_cast<size_t>(defaultRootChildren));
  // Run-time items filed under a shipped folder other than "Custom" would
  // otherwise stay listed there with IDs that no longer exist.
  for (auto& item : resources)
    std::erase_if(item->children, [this](int32_t id) { return id >= defaultLength; });
  // With 500 shipped items, IDs 0 to 499 remain and the next item gets 500 again.
  indexID = defaultLength;
}

}  // namespace qw
