// The shipped templates: every JSON file under a folder (the content's
// "Prefab/" folder), parsed and kept in catalogue order (the files' paths,
// sorted), each with its catalogue path ("Items\Money" for
// Prefab/Items/Money.json). It also builds scene objects from templates:
// the halves for the process's role, the property values, the child tree.
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "world/Template.h"

namespace qw {

// Which halves an instance receives: the shared one always, then the
// server's or the client's; a prototype (the template object that lookups
// return) carries all three.
// The world builder's objects carry both halves: it edits the server's
// values and shows the client's.
enum class TemplateRole { Server, Client, Prototype, Builder };

// Attached to every object built from a template, so later code (physics,
// rendering, bounds) finds the node data it came from.
class TemplateNodeLink final : public engine::Component {
 public:
  std::shared_ptr<const Template> owner;  // keeps node alive
  const TemplateNode* node = nullptr;
};

class TemplateLibrary {
 public:
  struct Entry {
    std::string path;  // catalogue path, '\' between folder names
    std::shared_ptr<const Template> value;
  };

  // The shipped library, read on first use from the program's "Prefab/"
  // folder (or the folder set with SetFolder).
  static TemplateLibrary& Shipped();
  // Points the shipped library at another folder and forgets what it read
  // (tests, tools).
  static void SetFolder(const std::filesystem::path& folder);

  // Reads every ".json" file under folder. A broken file is logged with its
  // path and reason and left out; the others load.
  void Load(const std::filesystem::path& folder);
  // Adds one template under a catalogue path (tests, asset packs).
  void Add(std::string path, std::shared_ptr<const Template> t);
  void Clear();

  const std::vector<Entry>& entries() const { return entries_; }
  // The first template of that catalogue path, or null.
  std::shared_ptr<const Template> FindPath(const std::string& path) const;

  // Builds an object from the template under parent (null: a scene root) at
  // a world pose. Returns null, with a log line naming the template and the
  // class, when a class it names is not built or its values do not fit.
  static engine::GameObject* Instantiate(const std::shared_ptr<const Template>& t,
                                         engine::Scene& scene, TemplateRole role,
                                         engine::Transform* parent, engine::Vector3 position,
                                         engine::Quaternion rotation);

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> byPath_;
};

}  // namespace qw
