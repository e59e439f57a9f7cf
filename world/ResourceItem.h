// One node of the template catalogue: a folder or a template ("asset"),
// with its ID (its position in the catalogue's item list), its folder path
// and, for folders, its children's IDs in display order. Main thread only;
// the catalogue (ResourceDB) owns every item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qw {

class ResourceDB;
class Template;

class ResourceItem {
 public:
  enum class Type : int { Unknown = 0, Folder = 1, Asset = 2 };

  // Use ResourceDB::CreateItem: it registers the item in the catalogue and
  // gives it its ID.
  ResourceItem(ResourceDB& db, const std::string& name, std::string path, Type type);

  int32_t ID = 0;
  std::string name;  // without a file extension
  std::string path;  // the folder it is in, '\' between names; blank at the top
  Type type = Type::Unknown;
  std::vector<int32_t> children;  // folders only
  int32_t parent = 0;

  // Files the item under its folder. A folder that does not exist files it
  // under "Custom" instead, with a log line.
  void AddRelationships();
  // The item at a path relative to this folder ('\' between names), or null.
  ResourceItem* GetChild(const std::string& relativePath);
  // Depth first: this folder's children that pass both filters, then, when
  // searchSubFolders, each sub-folder's own results. Blank name: any name;
  // otherwise a case-insensitive "contains". Unknown type: any type.
  std::vector<ResourceItem*> GetChildren(const std::string& nameFilter, Type typeFilter,
                                         bool searchSubFolders);
  // The catalogue path: path and name joined with '\'.
  std::string CataloguePath() const;
  // The item's template through the scene manager (custom templates first).
  std::shared_ptr<const Template> LoadRuntime() const;
  // The shipped template at the item's catalogue path.
  std::shared_ptr<const Template> LoadEditor() const;

 private:
  void CollectChildren(const std::string& lowerName, Type typeFilter, bool searchSubFolders,
                       std::vector<ResourceItem*>& out, int depth);
  ResourceDB* db_;
};

}  // namespace qw
