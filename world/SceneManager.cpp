/*
 * Holds the scene-wide state of the world: template collections, clock and environment, loading
 * progress, thumbnails, and the places under the root with their visibility. OnCreated resets this
 * state and fills the collections from the ResourceDB catalogue, keyed by an index computed from
 * the template name. Update advances the clock, from which day and weather follow; the light and
 * water functions take time and weather as arguments and keep no state. Loading is counted in
 * segments, each begun by ResetLoadingWindow and advanced by IncrementTransferProgress. The
 * interface service and the scene loader are process-wide hooks, tested before use because they
 * may be unset.
 */
#include "world/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "engine/time/Time.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "foundation/UtilRandom.h"
#include "foundation/WorldBuilderHooks.h"
#include "world/InterfaceService.h"
#include "world/PerlinNoise.h"
#include "world/ResourceDB.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"

namespace qw {

using engine::Log;

// Process-wide rather than per scene, so the code that ReloadGame stores is still there after the
// next scene has loaded.
uint32_t& SceneManager::disconnectIndex =
    engine::ProcessWide<uint32_t>("SceneManager::disconnectIndex");

namespace {

// The service is not owned here: nothing in this code deletes it, and whoever sets it must keep it
// alive or set null.
InterfaceService*& Interface() {
  static InterfaceService*& service =
      engine::ProcessWide<InterfaceService*>("SceneManager interface service");
  return service;
}

std::string FileName(const std::string& cataloguePath) {
  return Paths::ResourceFilename(cataloguePath);
}

// Any component other than a transform or a template link counts as a script. UpdateRendering uses
// this to pick out the static map objects.
bool IsScript(const engine::Component& c) {
  return !dynamic_cast<const engine::Transform*>(&c) && !dynamic_cast<const TemplateNodeLink*>(&c);
}

}  // namespace

// A handle can still lead to a manager already marked destroyed, so that case is turned into null
// as well.
SceneManager* SceneManager::Current() {
  SceneManager* sm = instance.Get();
  return sm && !sm->destroyed() ? sm : nullptr;
}
void SceneManager::SetInterfaceService(InterfaceService* service) { Interface() = service; }

std::function<void(int)>& SceneManager::SceneLoader() {
  static std::function<void(int)>& loader =
      engine::ProcessWide<std::function<void(int)>>("SceneManager::SceneLoader");
  return loader;
}

SceneManager::~SceneManager() = default;

void SceneManager::OnCreated() {
  SceneSingleton<SceneManager>::OnCreated();
  OpenSnapshots(Paths::absoluteSnapshotsPath);
  // The world clock starts somewhere in its first 72 hours.
  referenceTime = Util::RandomRange(-259200.0f, 0.0f);
  assetCacheExists.clear();
  // Starts as true so that a missing map cache has to be reported before it adds a loading
  // segment.
  mapCacheExists = true;
  segmentProgress = segmentTotal = loadProgress = loadTotal = 0;
  RegisterCatalogue();
  layerTypes.clear();
  // The callback captures this and must not be called once the manager is gone.
  auto refresh = [this] { UpdateActiveVisibility(); };
  // An object can match several of these layers. The empty type stands for objects that carry no
  // script at all.
  for (auto [type, name] : {std::pair{"Quenwick.Entities.ShEntity", "Entity"},
                            std::pair{"Quenwick.Entities.ShTerritory", "Territory"},
                            std::pair{"Quenwick.Entities.MapMarker", "MapMarker"},
                            std::pair{"Quenwick.Entities.Waypoint", "Waypoint"},
                            std::pair{"Quenwick.Entities.Destructible", "Destructible"},
                            std::pair{"", "Static Map Objects"}})
    layerTypes.emplace_back(type, name, refresh);
}

void SceneManager::RegisterCatalogue() {
  ResourceDB& db = ResourceDB::Instance();
  furnitureCollection.clear();
  entityCollection.clear();
  consumablesCollection.clear();
  healerCollection.clear();
  for (const auto& t : db.entityArray) {
    const int32_t index = Util::GetPrefabIndex(t->name());
    // AddToCollections replaces an existing entry, so the test has to come first for the earlier
    // template to win.
    if (entityCollection.Contains(index)) {
      Log::Warn("[SM] Duplicate Entity in collection: {0} {1}", t->name(), index);
      continue;
    }
    AddToCollections(t);
  }
  prefabCollection.clear();
  for (const auto& path : db.prefabArray) {
    const std::string name = FileName(path);
    // The index comes from the file name and not from the full path, so the same name in two
    // folders counts as a duplicate.
    const int32_t index = Util::GetPrefabIndex(name);
    if (prefabCollection.Contains(index)) {
      // Keep the first and go on: the paths after a duplicate stay usable.
      Log::Warn("[SM] Duplicate Prefab in collection: {0}", name);
      continue;
    }
    prefabCollection.Set(index, path);
  }
}

// Adds or replaces an entity template; null is ignored.
void SceneManager::AddToCollections(std::shared_ptr<const Template> entity) {
  if (!entity) return;
  const int32_t index = Util::GetPrefabIndex(entity->name());
  // A prototype built from the replaced template would otherwise still be handed out by Prototype.
  // Removing the entry also drops a remembered failure, so the new template gets its own attempt.
  if (engine::Handle<engine::GameObject>* old = prototypeObjects_.Find(index)) {
    if (engine::GameObject* o = old->Get(); o && prototypes_) prototypes_->DestroyImmediate(o);
    prototypeObjects_.Remove(index);
  }
  entityCollection.Set(index, entity);
  const auto& registry = TemplateClasses::Instance();
  // Without a shared part the class name is empty. The consumable branch dereferences shared() and
  // so relies on IsA refusing an empty name.
  const std::string& cls = entity->shared() ? entity->shared()->className : std::string();
  if (registry.IsA(cls, "Quenwick.Entities.ShFurniture")) {
    furnitureCollection.Set(index, entity);
  } else if (registry.IsA(cls, "Quenwick.Entities.ShConsumable")) {
    const auto& props = entity->shared()->properties;
    // A canRevive that is missing or not a boolean counts as false.
    const bool canRevive = props.contains("canRevive") && props["canRevive"].is_boolean() &&
                           props["canRevive"].get<bool>();
    // Reviving items go into neither list and are found only through entityCollection. The others
    // are healers when healedEffects is a non-empty array, and plain consumables if not.
    if (!canRevive) {
      const bool heals = props.contains("healedEffects") && props["healedEffects"].is_array() &&
                         !props["healedEffects"].empty();
      (heals ? healerCollection : consumablesCollection).Set(index, entity);
    }
  }
}

std::shared_ptr<const Template> SceneManager::GetEntity(int32_t index) const {
  const auto* t = entityCollection.Find(index);
  return t ? *t : nullptr;
}

std::shared_ptr<const Template> SceneManager::GetEntity(const std::string& name) const {
  return GetEntity(Util::GetPrefabIndex(name));
}

// Null covers three cases alike: an unknown index, a template without a shared part, and a class
// that is not className by the registry's IsA.
std::shared_ptr<const Template> SceneManager::GetEntity(int32_t index,
                                                        const std::string& className) const {
  auto t = GetEntity(index);
  if (!t || !t->shared() || !TemplateClasses::Instance().IsA(t->shared()->className, className))
    return nullptr;
  return t;
}

std::shared_ptr<const Template> SceneManager::GetEntity(const std::string& name,
                                                        const std::string& className) const {
  return GetEntity(Util::GetPrefabIndex(name), className);
}

// Builds the prototype on first request and returns the same object afterwards. An index without a
// template is not remembered, so a template registered later is still found.
engine::GameObject* SceneManager::Prototype(int32_t index) {
  if (const auto* h = prototypeObjects_.Find(index)) return h->Get();
  auto t = GetEntity(index);
  if (!t) return nullptr;
  // Prototypes live in a scene of their own, away from the root's places, so AllPlacedObjects does
  // not list them.
  if (!prototypes_) prototypes_ = std::make_unique<engine::Scene>("Templates", -1);
  engine::GameObject* o =
      TemplateLibrary::Instantiate(t, *prototypes_, TemplateRole::Prototype, nullptr,
                                   engine::Vector3::Zero(), engine::Quaternion());
  // A failure is remembered too, so it is logged once.
  prototypeObjects_.Set(index, engine::Handle<engine::GameObject>(o));
  return o;
}

// Custom templates are matched by file name alone, so one with the name of a shipped template
// replaces it whatever folder the path gives.
std::shared_ptr<const Template> SceneManager::GetPrefab(const std::string& path) const {
  if (const auto* custom = customObjects.Find(Util::GetPrefabIndex(FileName(path)))) return *custom;
  return TemplateLibrary::Shipped().FindPath(path);
}

engine::GameObject* SceneManager::Instantiate(const std::shared_ptr<const Template>& t,
                                              engine::Transform* parent, engine::Vector3 position,
                                              engine::Quaternion rotation) {
  // The server flag is tested first: a process that is both server and builder creates server
  // objects.
  return TemplateLibrary::Instantiate(t, *scene(),
                                      ShManager::isServer    ? TemplateRole::Server
                                      : ShManager::isBuilder ? TemplateRole::Builder
                                                             : TemplateRole::Client,
                                      parent, position, rotation);
}

// Clock and environment.

void SceneManager::UpdateClock() {
  // With the engine time at 100 and referenceTime at -3600, the world clock reads 3700.
  time = static_cast<float>(engine::Time::Get().time() - referenceTime);
  // A custom environment fixes day and weather, but time itself runs on. Otherwise the noise moves
  // on by one unit in about 667 seconds, and a time of 1.25 day lengths gives a dayFraction of
  // 0.25.
  if (defaultEnvironment) {
    weatherFraction = PerlinNoise::Sample(time * 0.0015f, 0);
    dayFraction = Util::Mod(time, dayLength) / dayLength;
  }
}

// Solves the clock formula for the reference: at engine time 500 a serverTime of 2000 gives -1500,
// and 500 + 1500 is 2000 again. The time field follows at the next UpdateClock.
void SceneManager::SyncClock(float serverTime) {
  referenceTime = static_cast<float>(engine::Time::Get().time() - serverTime);
}

void SceneManager::SetCustomEnvironment(float day, float weather, engine::Vector3 sky,
                                        engine::Vector3 cloud, engine::Vector3 water,
                                        float height) {
  // Without this the next UpdateClock would overwrite the day and weather set below.
  defaultEnvironment = false;
  dayFraction = day;
  weatherFraction = weather;
  skyColor = {sky.x, sky.y, sky.z, 1};
  cloudColor = {cloud.x, cloud.y, cloud.z, 0.75f};
  waterColor = {water.x, water.y, water.z, 0.75f};
  cloudHeight = height;
}

// One cycle lasts 20 seconds. X is green up to 9, yellow up to 10, then red; the other direction
// is red below 10, green below 19, then yellow, so both are never green together. For t = 29.5 the
// remainder is 9.5: X shows yellow and the other red. The colour depends only on the arguments, so
// equal clocks show equal lights.
SceneManager::LightColor SceneManager::IntersectionColorAt(float t, PlaneDirection direction) {
  const float m = Util::Mod(t, 20.0f);
  if (direction == PlaneDirection::X) {
    if (m <= 9) return LightColor::Green;
    if (m <= 10) return LightColor::Yellow;
    return LightColor::Red;
  }
  if (m < 10) return LightColor::Red;
  if (m < 19) return LightColor::Green;
  return LightColor::Yellow;
}

// Grows from 0.5 at weather 0 to 2 at weather 1 and is held there outside that range; 0.5 gives
// 1.25.
float SceneManager::WaveAmplitude(float w) {
  return w < 0 ? 0.5f : 0.5f + 1.5f * std::min(w, 1.0f);
}

// The sea stays at waterMinZ up to weather 0.79 and reaches waterMaxZ 1/35 later, near 0.819. At
// 0.8 the factor is 0.35, about a third of the way.
float SceneManager::SeaBase(float w) {
  const float f = (w - 0.79f) * 35;
  return f < 0 ? waterMinZ : waterMinZ + (waterMaxZ - waterMinZ) * std::min(f, 1.0f);
}

// The pattern repeats every two tile sizes along x and z and drifts by 4 units a second. At t = 0
// and weather 0 the amplitude is 0.5: where x is 0 the wave term is 1 and the level is waterMinZ +
// 1; one tile size further it is -1 and the level is waterMinZ.
float SceneManager::WaterLevelAt(engine::Vector3 p, float t, float w) {
  constexpr float kPi = std::numbers::pi_v<float>;
  const float a = WaveAmplitude(w);
  const float waves =
      Util::FastCos(0.02f * t) * Util::FastCos((p.x + 4 * t) * kPi / waterTileSize) +
      Util::FastSin(0.02f * t) * Util::FastSin((p.z + 4 * t) * kPi / waterTileSize);
  return a + a * waves + SeaBase(w);
}

// Loading progress.

void SceneManager::ShowLoadingWindow() {
  // Without an interface service there is no window, but progress is still counted.
  if (loadingWindow_ || !Interface()) return;
  loadingWindow_ = Interface()->CreateLoadingWindow(uiRect.Get());
}

// Begins the next segment, so segmentProgress counts from 1. The cache flags must be set before
// the first call, because the number of segments is fixed then: a missing map cache and asset
// flags of 1, 0, 0 give 1 + 1 + 2 = 4.
void SceneManager::ResetLoadingWindow(int total) {
  loadTotal = total;
  loadProgress = 0;
  segmentProgress += 1;
  if (segmentTotal == 0) {
    segmentTotal =
        1 + (mapCacheExists ? 0 : 1) +
        static_cast<int>(std::count(assetCacheExists.begin(), assetCacheExists.end(), uint8_t{0}));
    ShowLoadingWindow();
  }
}

void SceneManager::IncrementTransferProgress(int amount) {
  loadProgress += amount;
  // Loading is over only when the last segment is full; a full earlier segment just refreshes the
  // window.
  if (loadProgress < loadTotal || segmentProgress < segmentTotal) {
    if (loadingWindow_) loadingWindow_->Refresh(LoadedFraction());
    return;
  }
  if (loadingWindow_) {
    loadingWindow_->Destroy();
    loadingWindow_.reset();
  }
  // Puts segmentTotal back to 0, which makes the next ResetLoadingWindow count the segments anew.
  ResetCache();
}

float SceneManager::LoadedFraction() const {
  if (segmentTotal <= 0) return 0;
  // An empty segment counts as done rather than dividing by zero.
  const double part = loadTotal > 0 ? static_cast<double>(loadProgress) / loadTotal : 1.0;
  // Each segment has an equal share of the bar. Half-way through segment 2 of 4 this gives 0.5 / 4
  // + 1 / 4 = 0.375.
  return static_cast<float>(part / segmentTotal +
                            static_cast<double>(segmentProgress - 1) / segmentTotal);
}

void SceneManager::ResetCache() {
  assetCacheExists.clear();
  mapCacheExists = true;
  segmentProgress = segmentTotal = loadProgress = loadTotal = 0;
}

void SceneManager::ReloadGame(uint32_t code) {
  // The code is stored and the routines are stopped before the loader runs, since loading may
  // bring this manager to its end. With no loader set, nothing is loaded.
  disconnectIndex = code;
  StopAllRoutines();
  if (auto& load = SceneLoader()) load(0);
}

void SceneManager::SetClientCursor(bool shown) {
  clientCursor_ = shown;
  // Only showing the cursor reaches the service; hiding it changes just the flag here.
  if (shown && Interface()) Interface()->UnlockCursor();
}

bool SceneManager::IsTyping() const { return Interface() && Interface()->IsTextFieldSelected(); }

// Thumbnails.

void SceneManager::OpenSnapshots(const std::filesystem::path& file) {
  // Lets go of the old storage before the new file is opened. A failure leaves this null, which
  // GetSnapshot accepts.
  snapshotStorage.reset();
  std::string error;
  snapshotStorage = SnapshotStorage::Open(file, error);
  if (!snapshotStorage) Log::Warn("[CLIENT] Snapshots not found: {0} {1}", file.string(), error);
}

// Tries the custom picture, then the stored one, then the null icon. A stored picture is decoded
// into a new texture on each call, so callers that need it often should keep the result.
std::shared_ptr<const engine::Texture> SceneManager::GetSnapshot(const engine::GameObject& object) {
  if (const auto* custom = customSnapshots.Find(Util::GetPrefabIndex(object.name())))
    return *custom;
  if (snapshotStorage)
    if (auto png = snapshotStorage->Find(object.name())) {
      auto texture = std::make_shared<engine::Texture>(object.name());
      // An image that can't be decoded falls through to the icon.
      if (texture->LoadImage(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size())))
        return texture;
    }
  return Paths::GetResource<engine::Texture>(Paths::spriteNullIcon);
}

// Places.

engine::Transform* SceneManager::ExteriorT() const {
  Place* p = ExteriorPlace();
  return p && p->object() ? p->object()->transform() : nullptr;
}

// Creates places until index exists: with two children, index 3 adds two more. A negative index
// adds nothing and still returns true, so SetInterior rejects it beforehand.
bool SceneManager::SetMinInteriors(int index) {
  if (index >= kMaxPlaces) {
    Log::Error("[SM] Place index out of range: {0}", index);
    return false;
  }
  while (root()->childCount() <= index) scene()->CreateObject(kPlaceName, root());
  return true;
}

void SceneManager::SetInterior(int index) {
  if (index < 0 || !SetMinInteriors(index)) return;
  currentInterior = index;
  // Exactly one place stays active, the child at index; all its siblings are switched off.
  for (engine::Transform* child : root()->children())
    child->gameObject()->SetActive(child->GetSiblingIndex() == index);
}

// Follows the order of the root's children, so places[i] belongs to child i. Earlier Place
// pointers become invalid.
void SceneManager::BuildPlaces() {
  places.clear();
  for (engine::Transform* child : root()->children())
    places.push_back(std::make_unique<Place>(child->gameObject()));
}

// The first place can't be removed. The indices of all later places drop by one.
bool SceneManager::RemovePlace(int index) {
  if (index <= 0 || index >= static_cast<int>(places.size())) return false;
  engine::GameObject* o = places[static_cast<size_t>(index)]->object();
  places.erase(places.begin() + index);
  if (o) {
    // Detaching the object moves its later siblings down at once, so the root's children match
    // places again without depending on when Destroy takes effect.
    o->transform()->SetParent(nullptr, false);
    scene()->Destroy(o);
  }
  return true;
}

void SceneManager::UpdateRendering(engine::GameObject* object) {
  if (!object) return;
  const auto& registry = TemplateClasses::Instance();
  // A hidden layer wins: an object that matches a visible "Entity" and a hidden "Territory" is
  // switched on, then off, and the function returns before the icon is set. An object that matches
  // no layer keeps its state.
  for (const LayerType& layer : layerTypes) {
    bool matches = false;
    if (layer.type.empty()) {
      matches = std::none_of(object->components().begin(), object->components().end(),
                             [](const auto& c) { return IsScript(*c); });
    } else {
      for (const auto& c : object->components())
        if (!c->destroyed() && registry.ComponentIsA(*c, layer.type)) matches = true;
    }
    if (!matches) continue;
    if (!layer.visible) {
      object->SetActive(false);
      return;
    }
    object->SetActive(true);
  }
  if (WorldBuilderHooks* b = WorldBuilderHooks::Current()) b->SetForcedIcon(object, forceGizmos);
}

void SceneManager::UpdateActiveVisibility() {
  for (engine::GameObject* o : AllPlacedObjects()) UpdateRendering(o);
}

// Lists the direct children of each place, not what is nested below them. Inactive objects are
// included on purpose: without them a hidden layer could not be shown again by
// UpdateActiveVisibility.
std::vector<engine::GameObject*> SceneManager::AllPlacedObjects() const {
  std::vector<engine::GameObject*> out;
  for (engine::Transform* place : root()->children())
    for (engine::Transform* child : place->children())
      if (!child->gameObject()->destroyed()) out.push_back(child->gameObject());
  return out;
}

void SceneManager::Update() { UpdateClock(); }

void SceneManager::OnDestroy() {
  // Custom asset packs go with the scene.
  ClearCustomAssets(true);
  // OnCreated opens the storage again for the next scene.
  snapshotStorage.reset();
}

}  // namespace qw
