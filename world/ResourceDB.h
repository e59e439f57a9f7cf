// The template catalogue: the folder tree of every shipped template that the
// world builder's template browser shows and searches, the list of shipped
// entity templates and the catalogue path of every shipped template, which
// the scene manager registers. It is generated from the shipped template
// library ("Prefab/" in the content), with an empty top-level "Custom"
// folder under which asset packs file their templates at run time; a reset
// cuts the run-time additions off again. One per process, loaded on first
// use, outliving scene loads. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "world/ResourceItem.h"

namespace qw {

class Template;
class TemplateLibrary;

class ResourceDB {
 public:
  static inline const std::string& kCustomFolder = Paths::customFolder;

  // The catalogue, generated from the shipped library on first use.
  static ResourceDB& Instance();
  // Generates a catalogue from a library (Instance uses the shipped one).
  static std::unique_ptr<ResourceDB> FindInstance(const TemplateLibrary& library);
  // Drops the held catalogue, so the next Instance generates it again (tests).
  static void Forget();

  ResourceDB();
  ResourceDB(const ResourceDB&) = delete;
  ResourceDB& operator=(const ResourceDB&) = delete;

  // A new item registered in resources (its ID is its position).
  ResourceItem& CreateItem(const std::string& name, const std::string& path,
                           ResourceItem::Type type);
  ResourceItem* GetItem(int32_t id);
  ResourceItem* GetFolder(const std::string& path);
  std::vector<ResourceItem*> GetAllAssets(const std::string& nameFilter);
  // Back to the shipped content.
  void ResetResources();

  int32_t indexID = 0;
  ResourceItem& root() { return *resources.front(); }
  std::vector<std::unique_ptr<ResourceItem>> resources;
  // Shipped entity templates, in registration order.
  std::vector<std::shared_ptr<const Template>> entityArray;
  // Catalogue path of every shipped template.
  std::vector<std::string> prefabArray;
  int32_t defaultLength = 0;
  int32_t defaultRootChildren = 0;
};

}  // namespace qw
