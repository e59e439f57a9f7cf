// The scene manager of the current scene (the game, scene 0, or the world
// builder, scene 1), one per scene and remade with every scene load. It
// owns:
//  - the template registry: entity templates and template paths by template
//    index (Util::GetPrefabIndex of the name), the furniture, consumable and
//    healer lists, and lookups by index and by name;
//  - the world clock with the day, the weather by noise, the custom
//    environment, the traffic-light cycle and the sea height, the same on
//    server and clients since they share the clock;
//  - the loading window's progress over the segments of a join or map read;
//  - the places under its own transform (the scene root of the map): place 0
//    the exterior, then the interiors and apartment copies;
//  - template thumbnails from the read-only "snapshots.db".
// Main thread only. The shared manager, the map reader, the server and the
// client cores and the interface call it; it reaches the interface and the
// builder only through InterfaceService and WorldBuilderHooks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/time/Routine.h"
#include "foundation/LayerType.h"
#include "foundation/SceneSingleton.h"
#include "world/ApartmentPlace.h"
#include "world/AssetTable.h"
#include "world/MapScene.h"
#include "world/OrderedIndex.h"
#include "world/Place.h"
#include "world/SnapshotStorage.h"
#include "world/Template.h"

namespace qw {

class InterfaceService;
class LoadingWindow;

class SceneManager : public SceneSingleton<SceneManager> {
 public:
  enum class LightColor : int { Red = 0, Yellow = 1, Green = 2 };
  enum class PlaneDirection : int { X = 0, Z = 1 };

  static constexpr float defaultDayLength = 1440;
  static constexpr float waterTileSize = 32;
  static constexpr float waterMinZ = -6;
  static constexpr float waterMaxZ = 5;
  // Upper bound of the place count: indices from messages and map files
  // beyond it are refused, so no input can make unbounded places. The map
  // code checks the same bound.
  static constexpr int kMaxPlaces = MapScene::kMaxPlaces;
  static constexpr const char* kPlaceName = "Place";
  static constexpr const char* kNullSprite = "Sprites/Null";
  static constexpr const char* kSnapshotsFile = "snapshots.db";

  // The live scene manager, or null (Instance() would make one).
  static SceneManager* Current();
  static void SetInterfaceService(InterfaceService* service);
  // Loads a scene by build index in place of the current one; set by the
  // program, which owns the scenes.
  static std::function<void(int)>& SceneLoader();
  // The disconnect code of the last reload; the client core shows its
  // message at its next start and sets it back to 0.
  static uint32_t& disconnectIndex;

  SceneManager() = default;
  ~SceneManager() override;

  // Set by the scene.
  engine::Handle<engine::GameObject> uiRect;
  engine::Handle<engine::GameObject> customObjectsT;
  bool forceGizmos = false;

  // Template registry.
  OrderedIndex<std::shared_ptr<const Template>> entityCollection;
  OrderedIndex<std::string> prefabCollection;  // catalogue paths
  OrderedIndex<std::shared_ptr<const Template>> furnitureCollection;
  OrderedIndex<std::shared_ptr<const Template>> consumablesCollection;
  OrderedIndex<std::shared_ptr<const Template>> healerCollection;
  OrderedIndex<std::shared_ptr<const Template>> customObjects;  // asset packs
  OrderedIndex<std::shared_ptr<const engine::Texture>> customSnapshots;

  std::shared_ptr<const Template> GetEntity(int32_t index) const;
  std::shared_ptr<const Template> GetEntity(const std::string& name) const;
  // Typed forms: the template only when its shared half is of that class
  // (a full type name, "Quenwick.Entities.ShFurniture").
  std::shared_ptr<const Template> GetEntity(int32_t index, const std::string& className) const;
  std::shared_ptr<const Template> GetEntity(const std::string& name,
                                            const std::string& className) const;
  // The template object of an entity template (inactive, all three halves),
  // built on first use; null when the template's classes are not built.
  engine::GameObject* Prototype(int32_t index);
  template <class T>
  T* GetEntity(int32_t index) {
    engine::GameObject* o = Prototype(index);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // A custom template registered under the path's file name, else the
  // shipped template at that catalogue path, else null.
  std::shared_ptr<const Template> GetPrefab(const std::string& path) const;
  void AddToCollections(std::shared_ptr<const Template> entity);
  // Builds an object from a template with the halves of this process's role.
  engine::GameObject* Instantiate(const std::shared_ptr<const Template>& t,
                                  engine::Transform* parent, engine::Vector3 position,
                                  engine::Quaternion rotation);

  // World clock and environment.
  float time = 0;
  float referenceTime = 0;
  float dayLength = defaultDayLength;
  bool defaultEnvironment = true;
  float dayFraction = 0;
  float weatherFraction = 0;
  engine::Vector4 skyColor{0, 1, 1, 1};
  engine::Vector4 cloudColor{1, 1, 1, 1};
  engine::Vector4 waterColor{0, 0, 1, 1};
  float cloudHeight = 140;
  // Shown values, owned by the client's environment display.
  float cloudFraction = 0;
  engine::Vector4 curSkyColor, curCloudColor, curWaterColor;
  float curCloudHeight = 0;

  // time = scene time - referenceTime; then day and weather unless a custom
  // environment holds them. Runs once a frame.
  void UpdateClock();
  // A client takes the server's clock (UpdateTime).
  void SyncClock(float serverTime);
  // CustomEnvironment: the fractions and colours hold until DefaultEnvironment.
  void SetCustomEnvironment(float dayFraction, float weatherFraction, engine::Vector3 sky,
                            engine::Vector3 cloud, engine::Vector3 water, float cloudHeight);
  void SetDefaultEnvironment() { defaultEnvironment = true; }

  LightColor GetIntersectionColor(PlaneDirection direction) const {
    return IntersectionColorAt(time, direction);
  }
  bool IsIntersectionBlocked(PlaneDirection direction) const {
    return GetIntersectionColor(direction) != LightColor::Green;
  }
  float WaterLevel(engine::Vector3 position) const {
    return WaterLevelAt(position, time, weatherFraction);
  }
  static LightColor IntersectionColorAt(float time, PlaneDirection direction);
  static float WaterLevelAt(engine::Vector3 position, float time, float weatherFraction);
  // The two parts of the sea height: the waves' amplitude and the base.
  static float WaveAmplitude(float weatherFraction);
  static float SeaBase(float weatherFraction);

  // Custom asset packs (".qwa" archives; the format is in docs/asset-packs.md).
  // Desktop entries, and on a client the keys the server offered (no data).
  AssetTable assetFiles;
  AssetTable androidAssetFiles;  // server and builder only
  // The pictures and meshes of the loaded packs, by their names in the pack.
  std::unordered_map<std::string, std::vector<std::uint8_t>> customResources;
  static constexpr const char* kDesktopPlatform = "WindowsPlayer";
  static constexpr const char* kPackExtension = ".qwa";

  // Removes all packs, then loads every ".qwa" archive of the asset-pack
  // folder (sorted by name) and of the installed workshop items, in memory.
  void LoadAssetBundles();
  // Reads one archive and registers its entries into the two tables; false,
  // logged, when the archive cannot be opened.
  bool LoadArchive(const std::filesystem::path& archive);
  // The key of the bytes; with load, only when the pack and every template
  // in it load (then its templates are registered); none, logged, otherwise.
  std::optional<std::string> RegisterAssetBundle(std::span<const std::uint8_t> bytes, bool load);
  // The file's bytes go to bytes; none when it cannot be read.
  std::optional<std::string> RegisterAssetBundle(const std::filesystem::path& path, bool load,
                                                 std::vector<std::uint8_t>& bytes);
  // After the last pack: not on a server, the installed SnapshotRenderer
  // makes each custom template's thumbnail (customSnapshots).
  void FinishCustomAssets();
  // Takes every custom template out of every registry, restoring the
  // built-in templates they replaced; clearAssetFiles empties both tables.
  void ClearCustomAssets(bool clearAssetFiles);
  // "Custom\" + script class (or "Object") + "\" + name.
  static std::string CustomAssetPath(const Template& t);
  void AddResourceItem(const Template& t);
  // The table for a client of that platform (11 is Android).
  const AssetTable& GetAssetData(int platform) const;
  static constexpr int kAndroidPlatform = 11;

  // The client cache: "Cache/" under the per-user folder, files named by
  // MD5 keys. Null paths for names that are not 32 lower-case hex digits.
  static std::optional<std::filesystem::path> GetCachePath(const std::string& key);
  std::optional<std::filesystem::path> GetMapCachePath() const;
  std::optional<std::filesystem::path> GetNavMeshCachePath() const;
  // A client: the server offered these keys and this map (TransferInfo).
  // False, with nothing changed, when a key or the hash is not a valid
  // cache name; the client then leaves with ClientIssue.
  bool SetOfferedData(const std::vector<std::string>& keys, const std::string& mapHash);
  // The join's cache check: drops the loaded packs, then loads each offered
  // pack from the cache when the cached file's content has that key (a
  // frame between packs), reads the cached map when its MD5 is the hash,
  // and hands the flags to send (SvPacket Cache, reliable).
  engine::Routine CacheCheck(
      std::function<void(const std::vector<std::uint8_t>& assetCacheExists, bool mapCacheExists)>
          send);
  // A downloaded pack is complete: registers it and caches it under its
  // key. None when it gives no key or not the expected one; the client
  // logs "[CLIENT] AssetBundle Null" and reloads with code 1.
  std::optional<std::string> AddDownloadedPack(std::span<const std::uint8_t> bytes,
                                               const std::string& expectedKey);
  // The built map stream goes to the cache under its hash.
  bool StoreMapCache() const;

  // Loading progress.
  int loadTotal = 0;
  int loadProgress = 0;
  int segmentTotal = 0;
  int segmentProgress = 0;
  bool mapCacheExists = true;
  std::vector<uint8_t> assetCacheExists;  // one flag per asset pack of the server
  bool loadingWindowOpen() const { return loadingWindow_ != nullptr; }

  void ShowLoadingWindow();
  void ResetLoadingWindow(int total);
  void IncrementTransferProgress(int amount);
  float LoadedFraction() const;
  void ResetCache();

  void ReloadGame(uint32_t disconnectCode);
  // The desktop pointer: shown and free (true) or captured for the look
  // (false). The client's input routing sets it each frame.
  bool ClientCursor() const { return clientCursor_; }
  void SetClientCursor(bool shown);
  bool IsTyping() const;

  // The thumbnail an image shows for the object: a custom pack's, else the
  // database's picture of its name, else the built-in "Sprites/Null".
  std::unique_ptr<SnapshotStorage> snapshotStorage;
  std::shared_ptr<const engine::Texture> GetSnapshot(const engine::GameObject& object);
  // Opens the shipped "snapshots.db" read-only (done at creation).
  void OpenSnapshots(const std::filesystem::path& file);

  // Places.
  std::vector<std::unique_ptr<Place>> places;
  int currentInterior = 0;
  std::vector<LayerType> layerTypes;

  // The places' parent: this object's transform.
  engine::Transform* root() const { return transform(); }
  Place* ExteriorPlace() const { return places.empty() ? nullptr : places.front().get(); }
  engine::Transform* ExteriorT() const;
  // Makes sure a place object with that index exists. Returns false, with a
  // log line, for an index at or beyond kMaxPlaces.
  bool SetMinInteriors(int index);
  // Shows only that place.
  void SetInterior(int index);
  // One Place per root child, in sibling order (after a map is read).
  void BuildPlaces();
  // Takes a place out of the list and the root and destroys it; every later
  // place's index drops by one.
  bool RemovePlace(int index);
  // The builder's layer visibility for one placed object, and for all.
  void UpdateRendering(engine::GameObject* object);
  void UpdateActiveVisibility();
  // Every object placed in a place (the places' direct children).
  std::vector<engine::GameObject*> AllPlacedObjects() const;

 protected:
  void OnCreated() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RegisterCatalogue();
  void DropPrototype(int32_t index);

  std::unique_ptr<LoadingWindow> loadingWindow_;
  bool clientCursor_ = false;
  std::unique_ptr<engine::Scene> prototypes_;
  OrderedIndex<engine::Handle<engine::GameObject>> prototypeObjects_;
};

}  // namespace qw
