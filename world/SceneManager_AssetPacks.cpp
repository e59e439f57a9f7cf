// Custom asset packs and the client cache. Archives are read in memory,
// never extracted, so entry names cannot reach the file system; a pack is
// checked whole before any of its templates registers; cache files are
// named only by 32 lower-case hex digits and used only when their content
// has that MD5.
#include <algorithm>

#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Reference.h"
#include "foundation/Util.h"
#include "world/AssetPack.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/SnapshotRenderer.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"
#include "world/WorkshopService.h"

namespace qw {

using engine::Log;
namespace fs = std::filesystem;

namespace {

// The length and alphabet test leaves no room for a separator, a dot or a drive letter, so an
// accepted name is one plain file name. Capital hex digits are refused too, since keys are
// compared as exact strings.
bool ValidCacheName(const std::string& name) {
  return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string Key(std::span<const std::uint8_t> bytes) { return Util::GetChecksum(bytes); }

// The nodes of a tree, root first, depth first in child order.
template <class Node, class F>
void EachNode(Node& node, F&& f) {
  // f runs on a node before its children, so whatever it changes there is seen by the descent. The
  // Json branch hands over nodes of any kind, so f has to check for an object itself; a "children"
  // value that is not an array is passed over. f is forwarded to the recursion as an lvalue, so
  // one callable sees the whole tree and counters it captures keep running.
  f(node);
  if constexpr (std::is_same_v<std::remove_const_t<Node>, engine::Json>) {
    if (node.is_object() && node.contains("children") && node["children"].is_array())
      for (auto& child : node["children"]) EachNode(child, f);
  } else {
    for (auto& child : node.children) EachNode(child, f);
  }
}

// What the custom template lacks comes from the built-in one: the i-th
// visual without a mesh (or picture) takes the i-th built-in visual's, the
// i-th mesh collider without a mesh the i-th built-in collider's when that
// is a mesh collider too.
void FillFromBuiltIn(engine::Json& custom, const Template& builtIn) {
  // The pointers refer into builtIn's own nodes, so the template has to outlive this call; the
  // caller holds it by shared_ptr meanwhile.
  std::vector<const TemplateVisual*> visuals;
  std::vector<const TemplateCollider*> colliders;
  EachNode(builtIn.root(), [&](const TemplateNode& n) {
    if (n.visual) visuals.push_back(&*n.visual);
    for (const auto& c : n.colliders) colliders.push_back(&c);
  });
  // Running positions over the whole custom tree, matched against the two flat lists above. Nodes
  // are paired by order of appearance, not by name or depth.
  std::size_t v = 0, c = 0;
  EachNode(custom, [&](engine::Json& n) {
    if (!n.is_object()) return;
    if (n.contains("visual") && n["visual"].is_object()) {
      engine::Json& visual = n["visual"];
      if (v < visuals.size()) {
        if (!visual.contains("mesh") || visual["mesh"] == "") visual["mesh"] = visuals[v]->mesh;
        if ((!visual.contains("texture") || visual["texture"] == "") &&
            !visuals[v]->texture.empty())
          visual["texture"] = visuals[v]->texture;
      }
      // Counts a visual even when it needed nothing or had no partner. With custom visuals {own
      // mesh, no mesh}, the second still takes built-in visual 1, not 0.
      ++v;
    }
    if (n.contains("colliders") && n["colliders"].is_array()) {
      for (engine::Json& collider : n["colliders"]) {
        if (c < colliders.size() && collider.is_object() && collider.value("shape", "") == "mesh" &&
            collider.value("mesh", "").empty() && colliders[c]->shape == ColliderShape::Mesh &&
            !colliders[c]->mesh.empty())
          collider["mesh"] = colliders[c]->mesh;
        // Advances for colliders of every shape, so the position is that among all colliders. For
        // custom colliders {box, mesh without a mesh}, the second looks at built-in collider 1 and
        // stays unfilled if that one is a box.
        ++c;
      }
    }
  });
}

}  // namespace

std::string SceneManager::CustomAssetPath(const Template& t) {
  std::string cls = "Object";
  if (t.shared()) {
    cls = t.shared()->className;
    // Keeps the part after the last dot: "Quenwick.Entities.ShFurniture" becomes "ShFurniture". A
    // class name without a dot is used whole.
    if (auto dot = cls.rfind('.'); dot != std::string::npos) cls = cls.substr(dot + 1);
  }
  return std::string(ResourceDB::kCustomFolder) + "\\" + cls + "\\" + t.name();
}

void SceneManager::AddResourceItem(const Template& t) {
  ResourceDB& db = ResourceDB::Instance();
  const std::string path = CustomAssetPath(t);
  const std::string folder = path.substr(0, path.rfind('\\'));
  // The class folder is made with the first template of that class and must exist before the item
  // below is related to it.
  if (!db.GetFolder(folder))
    db.CreateItem(folder.substr(folder.rfind('\\') + 1), ResourceDB::kCustomFolder,
                  ResourceItem::Type::Folder)
        .AddRelationships();
  db.CreateItem(t.name(), folder, ResourceItem::Type::Asset).AddRelationships();
}

const AssetTable& SceneManager::GetAssetData(int platform) const {
  return platform == kAndroidPlatform ? androidAssetFiles : assetFiles;
}

void SceneManager::LoadAssetBundles() {
  // Has to come first: both tables and the registries start empty of packs, so a repeated call
  // does not pile up old entries.
  ClearCustomAssets(true);
  std::vector<fs::path> archives;
  std::error_code ec;
  // The error_code forms do not throw. A missing folder gives no archives, and an error part way
  // ends the walk with the archives found so far.
  for (auto it = fs::directory_iterator(Paths::absoluteAssetBundlesPath, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == kPackExtension)
      archives.push_back(it->path());
  // Directory order is unspecified, and order matters because a later pack's resource overwrites
  // an earlier one of the same name. Workshop archives are appended after the sort, so they load
  // after the folder's own.
  std::sort(archives.begin(), archives.end());  // the same order every start
  if (WorkshopService* workshop = WorkshopService::Current())
    for (auto& f : workshop->ItemFileArray(kPackExtension)) archives.emplace_back(f);
  for (const auto& archive : archives) LoadArchive(archive);
  FinishCustomAssets();
}

bool SceneManager::LoadArchive(const fs::path& archive) {
  const std::string name = archive.stem().string();
  Log::Info("[SM] Loading asset: {}", name);
  const auto file = engine::ReadFile(archive);
  std::string why = "cannot read the file";
  std::optional<std::vector<engine::ZipEntry>> entries;
  if (file)
    entries = engine::ReadZip(
        std::span(reinterpret_cast<const std::uint8_t*>(file->data()), file->size()), &why);
  if (!entries) {
    Log::Error("[SM] Unable to open asset pack {}: {}", archive.string(), why);
    return false;
  }
  for (auto& e : *entries) {
    if (e.name.find('/') != std::string::npos) continue;  // only top-level entries
    // Desktop entries are loaded here; those of any other platform are merely hashed and kept as
    // bytes for the second table.
    const bool desktop = EntryPlatform(e.name) == kDesktopPlatform;
    // An entry that fails to load yields no key and so enters neither table, while the remaining
    // entries go on. The key must be computed before the move, which empties e.data.
    if (auto key = RegisterAssetBundle(e.data, desktop))
      (desktop ? assetFiles : androidAssetFiles).Set(*key, AssetData(name, std::move(e.data)));
  }
  return true;
}

std::optional<std::string> SceneManager::RegisterAssetBundle(const fs::path& path, bool load,
                                                             std::vector<std::uint8_t>& bytes) {
  // Cleared first, so an unreadable file leaves the caller with empty bytes instead of old ones.
  // When the file reads but the pack is refused, bytes still holds the content.
  bytes.clear();
  const auto file = engine::ReadFile(path);
  if (!file) return std::nullopt;
  bytes.assign(file->begin(), file->end());
  return RegisterAssetBundle(bytes, load);
}

std::optional<std::string> SceneManager::RegisterAssetBundle(std::span<const std::uint8_t> bytes,
                                                             bool load) {
  // Works in two phases. The pack is read and its templates parsed into locals, where an exception
  // ends the call with the registries untouched; the loop after the catch blocks then registers
  // them.
  const std::string key = Key(bytes);
  // Without load the content is not examined at all, so a key returned here says nothing about
  // whether the pack is usable.
  if (!load) return key;
  AssetPackContent pack;
  std::vector<std::shared_ptr<const Template>> templates;
  try {
    // References resolve against the registered templates; the pack's own
    // names are added by ReadAssetPack.
    auto resolve = [this](const std::string& name,
                          const std::string& self) -> std::optional<std::string> {
      if (name == Reference::self) return self;
      if (GetEntity(name)) return name;
      return std::nullopt;
    };
    pack = ReadAssetPack(bytes, resolve);
    for (auto& t : pack.templates) {
      // A template without a reference name refers to itself. One named "Chair" with a blank
      // reference takes its missing meshes from the registered "Chair", if there is one; otherwise
      // it is parsed as it stands.
      const std::string name = t.json.value("name", std::string());
      const std::string reference =
          Util::IsNullOrWhiteSpace(t.referenceName) ? name : t.referenceName;
      if (const std::string* path = prefabCollection.Find(Util::GetPrefabIndex(reference)))
        if (auto builtIn = GetPrefab(*path)) FillFromBuiltIn(t.json, *builtIn);
      // Parsing must follow the filling, because the result is a const template that can no longer
      // be completed.
      templates.push_back(Template::Parse(t.json, t.source));
    }
  } catch (const AssetPackError& e) {
    if (std::string_view(e.what()).starts_with("unable to load")) {
      Log::Error("[SM] AssetBundle unable to load");
    } else {
      Log::Error("[SM] AssetBundle load exception: {}", e.what());
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    Log::Error("[SM] AssetBundle load exception: {}", e.what());
    return std::nullopt;
  }

  for (std::size_t i = 0; i < templates.size(); ++i) {
    const auto& t = templates[i];
    const int32_t index = Util::GetPrefabIndex(t->name());
    const std::string& ref = pack.templates[i].referenceName;
    const int32_t referenceIndex =
        Util::IsNullOrWhiteSpace(ref) ? index : Util::GetPrefabIndex(ref);
    // A template of a built-in's name without a reference takes its place
    // and gets no catalogue entry of its own.
    if (!prefabCollection.Contains(referenceIndex) || referenceIndex != index) AddResourceItem(*t);
    // Must follow the check above. Were the index set first, a wholly new template would find
    // itself in the collection, look like a replacement and get no resource item.
    prefabCollection.Set(index, CustomAssetPath(*t));
    customObjects.Set(index, t);
    if (t->IsEntity()) AddToCollections(t);
  }
  // A resource name already present from an earlier pack is overwritten.
  for (auto& [name, data] : pack.resources) customResources[name] = std::move(data);
  return key;
}

void SceneManager::FinishCustomAssets() {
  // Records became template halves at registration; what is left is the
  // thumbnails, which a server never makes.
  SnapshotRenderer* renderer = SnapshotRenderer::Current();
  // customSnapshots stays unfilled on a server, without a renderer or without custom templates; a
  // template whose rendering gives no picture simply has no entry.
  if (ShManager::isServer || !renderer || customObjects.empty()) return;
  for (const auto& [index, t] : customObjects)
    if (auto picture = renderer->Render(t)) customSnapshots.Set(index, std::move(picture));
  renderer->Cleanup();
}

void SceneManager::DropPrototype(int32_t index) {
  if (engine::Handle<engine::GameObject>* old = prototypeObjects_.Find(index)) {
    // The handle may outlive its object, so the object is destroyed only if it still exists. The
    // entry goes in either case, and only afterwards, since old points into the collection.
    if (engine::GameObject* o = old->Get(); o && prototypes_) prototypes_->DestroyImmediate(o);
    prototypeObjects_.Remove(index);
  }
}

void SceneManager::ClearCustomAssets(bool clearAssetFiles) {
  // CacheCheck passes false because assetFiles then holds the keys the server offered, which it
  // reads right afterwards.
  if (clearAssetFiles) {
    assetFiles.clear();
    androidAssetFiles.clear();
  }
  // Taken before the clear below, as it decides whether the catalogue is rebuilt. With no custom
  // templates that work is skipped.
  const bool hadCustom = !customObjects.empty();
  // Goes before customObjects.clear(), which would lose the indices. A prototype built from a
  // pack's template would otherwise still be found under its index.
  for (const auto& [index, t] : customObjects) DropPrototype(index);
  customObjects.clear();
  customSnapshots.clear();
  customResources.clear();
  // Every registry from the catalogue again: the custom keys leave all of
  // them, and built-in templates that a pack replaced come back.
  if (hadCustom) {
    ResourceDB::Instance().ResetResources();
    RegisterCatalogue();
  }
  if (engine::GameObject* parent = customObjectsT.Get())
    for (engine::Transform* child : parent->transform()->children())
      if (scene()) scene()->Destroy(child->gameObject());
}

std::optional<fs::path> SceneManager::GetCachePath(const std::string& key) {
  if (!ValidCacheName(key)) return std::nullopt;
  return fs::path(Paths::absoluteCachePath) / key;
}

std::optional<fs::path> SceneManager::GetMapCachePath() const {
  return GetCachePath(SceneMap::Of(const_cast<SceneManager&>(*this)).map().mapHash);
}

std::optional<fs::path> SceneManager::GetNavMeshCachePath() const {
  auto path = GetMapCachePath();
  // Appends to the file name without a separator, so the navigation mesh lies beside the map file
  // and, being named by the same hash, changes with it.
  if (path) *path += "_NAV8";
  return path;
}

bool SceneManager::SetOfferedData(const std::vector<std::string>& keys,
                                  const std::string& mapHash) {
  // All names are checked before anything is written, which is what leaves the state unchanged on
  // a false return.
  if (!ValidCacheName(mapHash)) return false;
  for (const auto& key : keys)
    if (!ValidCacheName(key)) return false;
  assetFiles.clear();
  // The entries carry keys without data. Their order in the table is the order of the flags that
  // CacheCheck sends.
  for (const auto& key : keys) assetFiles.Set(key, AssetData());
  SceneMap::Of(*this).map().mapHash = mapHash;
  return true;
}

engine::Routine SceneManager::CacheCheck(
    std::function<void(const std::vector<std::uint8_t>&, bool)> send) {
  ClearCustomAssets(false);
  // A copy, so that the loop's indices and the flags stay matched while other code runs between
  // frames.
  const std::vector<std::string> keys = assetFiles.Keys();
  assetCacheExists.assign(keys.size(), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Only a file whose content has the offered key is loaded; any other is
    // downloaded again and replaced.
    if (auto path = GetCachePath(keys[i])) {
      if (auto file = engine::ReadFile(*path)) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(file->data()), file->size());
        // The hash is compared before the pack is parsed. A matching file that fails to load also
        // keeps flag 0: with three keys and the second file missing, the flags are 1, 0, 1.
        if (Key(bytes) == keys[i] && RegisterAssetBundle(bytes, true)) assetCacheExists[i] = 1;
      }
    }
    co_await engine::NextFrame{};
  }
  MapState& map = SceneMap::Of(*this).map();
  // Old map bytes are dropped first, so mapData is empty afterwards unless the cached file
  // matched; on a match it holds the map ready for use.
  map.mapData.clear();
  mapCacheExists = false;
  if (auto path = GetMapCachePath()) {
    if (auto file = engine::ReadFile(*path)) {
      map.mapData.assign(file->begin(), file->end());
      mapCacheExists = Key(map.mapData) == map.mapHash;
      // A map file of other content is never built.
      if (!mapCacheExists) map.mapData.clear();
    }
  }
  send(assetCacheExists, mapCacheExists);
}

std::optional<std::string> SceneManager::AddDownloadedPack(std::span<const std::uint8_t> bytes,
                                                           const std::string& expectedKey) {
  // Rejects content with another hash, and packs that are not in the offered table, before any
  // parsing.
  if (Key(bytes) != expectedKey || !assetFiles.Contains(expectedKey)) return std::nullopt;
  auto key = RegisterAssetBundle(bytes, true);
  if (!key) return std::nullopt;
  // The pack is already registered here, so a failed write costs only a warning and the key is
  // still returned. A directory error is not tested separately; it shows up as a failed write.
  if (auto path = GetCachePath(*key)) {
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    if (!engine::WriteFileAtomic(
            *path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      Log::Warn("[SM] Unable to cache asset pack {}", *key);
  }
  return key;
}

bool SceneManager::StoreMapCache() const {
  const MapState& map = SceneMap::Of(const_cast<SceneManager&>(*this)).map();
  auto path = GetMapCachePath();
  // Bytes that do not match the hash are not stored, since CacheCheck would refuse them under that
  // name at the next join.
  if (!path || Key(map.mapData) != map.mapHash) return false;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  return engine::WriteFileAtomic(
      *path,
      std::string_view(reinterpret_cast<const char*>(map.mapData.data()), map.mapData.size()));
}

}  // namespace qw
