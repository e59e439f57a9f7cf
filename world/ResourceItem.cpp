/*
 * Implements the nodes of the catalogue tree: filing under a folder, lookup by path, filtered
 * search and loading of the template behind a node. Nodes refer to each other by ID and resolve
 * each ID through the owning catalogue, so an ID without an item is skipped. Lookup and search
 * both recurse through the children lists, which AddRelationships fills. Loading goes the other
 * way, from the node's own path and name to the scene manager or the shipped library.
 */
#include "world/ResourceItem.h"

#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

namespace qw {

namespace {

// Lower-casing independent of the user's language.
std::string Lower(std::string s) {
  // Only A to Z change. Other bytes, including those of UTF-8 letters, pass through, so an
  // accented capital doesn't match its small letter.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "Crate.prefab" becomes "Crate" and "a.b.c" becomes "a.b"; a name whose only dot comes first,
// such as ".x", is kept whole.
std::string StripExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace

ResourceItem::ResourceItem(ResourceDB& db, const std::string& name_, std::string path_, Type type_)
    : name(StripExtension(name_)), path(std::move(path_)), type(type_), db_(&db) {}

void ResourceItem::AddRelationships() {
  // The root has no parent; filing it would make it its own child.
  if (ID == 0) return;
  ResourceItem* folder = Util::IsNullOrWhiteSpace(path) ? &db_->root() : db_->GetFolder(path);
  if (!folder || folder->type != Type::Folder) {
    // While a catalogue is being generated "Custom" may not exist yet, hence the second fallback
    // to the root. Only the parent changes: path keeps its value, so CataloguePath still gives the
    // requested place.
    folder = db_->GetFolder(ResourceDB::kCustomFolder);
    engine::Log::Warn("[SM] Catalogue folder not found: {0}; {1} is filed under {2}", path, name,
                      ResourceDB::kCustomFolder);
    if (!folder) folder = &db_->root();
  }
  parent = folder->ID;
  // Call this once per item; a second call would list it twice.
  folder->children.push_back(ID);
}

ResourceItem* ResourceItem::GetChild(const std::string& relativePath) {
  if (type != Type::Folder) return nullptr;
  const size_t slash = relativePath.find('\\');
  const std::string head = relativePath.substr(0, slash);
  // The test for npos is needed: npos + 1 wraps to 0, so rest would be the whole path again and
  // the recursion would not move on.
  const std::string rest =
      slash == std::string::npos ? std::string() : relativePath.substr(slash + 1);
  ResourceItem* found = nullptr;
  for (int32_t id : children)
    if (ResourceItem* c = db_->GetItem(id); c && c->name == head) found = c;  // later names win
  // "A\B\C" looks for "A" here and passes "B\C" on. A trailing '\' leaves a blank rest and gives
  // the folder itself.
  if (found && !Util::IsNullOrWhiteSpace(rest)) return found->GetChild(rest);
  return found;
}

std::vector<ResourceItem*> ResourceItem::GetChildren(const std::string& nameFilter, Type typeFilter,
                                                     bool searchSubFolders) {
  std::vector<ResourceItem*> out;
  // The filter is lower-cased once here; CollectChildren expects it that way and lower-cases only
  // the item names.
  CollectChildren(Util::IsNullOrWhiteSpace(nameFilter) ? std::string() : Lower(nameFilter),
                  typeFilter, searchSubFolders, out, 0);
  return out;
}

void ResourceItem::CollectChildren(const std::string& lowerName, Type typeFilter,
                                   bool searchSubFolders, std::vector<ResourceItem*>& out,
                                   int depth) {
  // The depth bound only guards against a folder filed under itself.
  if (type == Type::Asset || depth > 64) return;
  for (int32_t id : children) {
    ResourceItem* c = db_->GetItem(id);
    if (!c) continue;
    if (typeFilter != Type::Unknown && c->type != typeFilter) continue;
    if (!lowerName.empty() && Lower(c->name).find(lowerName) == std::string::npos) continue;
    out.push_back(c);
  }
  if (!searchSubFolders) return;
  // Sub-folders are entered whether or not they passed the filters; otherwise a search for assets,
  // or for a name the folder lacks, would never reach their contents.
  for (int32_t id : children)
    if (ResourceItem* c = db_->GetItem(id); c && c->type == Type::Folder)
      c->CollectChildren(lowerName, typeFilter, true, out, depth + 1);
}

std::string ResourceItem::CataloguePath() const {
  return Util::IsNullOrWhiteSpace(path) ? name : path + "\\" + name;
}

// Without a live scene manager only shipped templates can be found.
std::shared_ptr<const Template> ResourceItem::LoadRuntime() const {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->GetPrefab(CataloguePath()) : LoadEditor();
}

std::shared_ptr<const Template> ResourceItem::LoadEditor() const {
  return TemplateLibrary::Shipped().FindPath(CataloguePath());
}

}  // namespace qw
