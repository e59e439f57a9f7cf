/*
 * Starts the process-wide manager, turns it into a server or a client, and holds the tables and
 * templates both roles use. Awake has to come first: it takes the slot, clears the role flags and
 * builds the tables. InitializeServer or InitializeClient then raises its flag, destroys the other
 * role's objects and hands over to the remaining core service. CloneInterior relies on a place's
 * index in the scene manager's list matching its child index under the root. OnDestroy closes the
 * connection and gives the slot up.
 */
#include "world/ShManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "foundation/Friction.h"
#include "foundation/Paths.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "world/ApartmentPlace.h"
#include "world/GameplayFactories.h"
#include "world/SceneManager.h"
#include "world/WorkshopService.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Log;

// The flags refer to named process-wide storage and are not part of any one manager, so a new
// manager has to reset them in Awake.
bool& ShManager::isServer = engine::ProcessWide<bool>("ShManager::isServer");
bool& ShManager::isClient = engine::ProcessWide<bool>("ShManager::isClient");
bool& ShManager::isBuilder = engine::ProcessWide<bool>("ShManager::isBuilder");
bool& ShManager::gameStarted = engine::ProcessWide<bool>("ShManager::gameStarted");

namespace {

engine::Handle<ShManager>& Slot() {
  static engine::Handle<ShManager>& instance =
      engine::ProcessWide<engine::Handle<ShManager>>("ShManager::Current");
  return instance;
}

struct CrimeRow {
  uint8_t index;
  const char* name;
  bool witness;
  float repeatDelay, jailtime;
};
// The constructor files each row under its index, so indices must be unique and below kCrimeCount.
// A row left out would be zero-filled, with index 0 and a null name, and would overwrite the entry
// GetCrime falls back on.
constexpr CrimeRow kCrimes[ShManager::kCrimeCount] = {
    {0, "Null", false, 0, 0},
    {1, "Obstruction", false, 0, 20},
    {2, "Intoxication", false, 60, 30},
    {3, "Intimidation", true, 10, 35},
    {4, "False Arrest", true, 60, 40},
    {5, "Contraband", false, 120, 60},
    {6, "Auto Theft", true, 0, 100},
    {7, "Theft", false, 5, 120},
    {8, "Assault", true, 10, 140},
    {9, "Prison Break", false, 0, 160},
    {10, "Armed Assault", true, 10, 180},
    {11, "Bombing", false, 240, 200},
    {12, "Robbery", false, 240, 220},
    {13, "Murder", true, 0, 240},
    {14, "No license", true, 30, 15},
    {15, "Trespassing", false, 240, 380},
    {16, "Animal Cruelty", true, 10, 70},
    {17, "Animal Killing", true, 0, 120},
};

struct MissionRow {
  const char* className;
  const char* name;
};
// A row's position becomes the mission's index, so Race is 4; reordering the rows renumbers the
// missions.
constexpr MissionRow kMissions[] = {{"BattleRoyale", "Battle Royale"},
                                    {"LastManStanding", "Last Man Standing"},
                                    {"PrisonBrawl", "Prison Brawl"},
                                    {"DrunkenPrisonBrawl", "Drunken Prison Brawl"},
                                    {"Race", "Street Race"}};

}  // namespace

ShManager* ShManager::Current() { return Slot().Get(); }

std::function<void()>& ShManager::ClearEntityRegistries() {
  static std::function<void()> clear;
  return clear;
}

ShManager::ShManager() {
  for (const CrimeRow& r : kCrimes)
    crimeTypes[r.index] = Crime(r.index, r.name, r.witness, r.repeatDelay, r.jailtime);
  SetWebHost(QW_WEB_HOST);
}

ShManager::~ShManager() {
  // Gives up the slot only if it is still this manager's, so a newer manager that has taken it
  // stays current.
  if (Slot().Get() == this) Slot().Reset();
}

void ShManager::SetWebHost(const std::string& host) {
  // The four addresses are built here from the host, so assigning webHost directly would leave
  // them pointing at the old one.
  webHost = host;
  versionURL = "https://" + host + "/version";
  serverlistSourceURL = "https://" + host + "/serverlistsource";
  newsURL = "https://" + host + "/news";
  masterHostURL = "https://" + host + "/master";
}

void ShManager::Awake() {
  // Taken first, so that code called by the later steps can already reach this manager through
  // Current().
  Slot() = this;
  Paths::EnsureCache();
  // Runs before the client manager chooses the role, which sets a flag.
  gameStarted = isServer = isClient = isBuilder = false;
  forwardFriction = {{"Untagged", Friction::forwardFriction},
                     {"Grass", Friction::forwardFrictionGrass}};
  sidewaysFriction = {{"Untagged", Friction::sidewaysFriction},
                      {"Grass", Friction::sidewaysFrictionGrass}};
  // An existing service is kept, and without a factory there is none; MapFileArray allows for
  // that.
  if (!WorkshopService::Current())
    if (auto& make = WorkshopService::Factory()) make(*scene());
  engine::Time::Get().SetTimeScale(1);
  engine::Time::Get().SetFixedDeltaTime(kPhysicsStep);
  Util::SetLayerCollisions();
  FillRandomVector();
  BuildTables();
}

void ShManager::FillRandomVector() {
  Util::SeedRandom(kRandomVectorSeed);
  // Uniform inside the unit circle by rejection: only arithmetic on the
  // generator's draws, so every process builds the same table.
  for (auto& v : randomVector) {
    float x, y;
    do {
      // Maps a draw from 0..1 to -1..1. Draws of 0.75 and 0.25 give (0.5, -0.5), whose squared
      // length 0.5 is kept; two draws of 0.875 give 1.125, and both are drawn again.
      x = 2 * Util::RandomValue() - 1;
      y = 2 * Util::RandomValue() - 1;
    } while (x * x + y * y >= 1);
    v = {x, y};
  }
  // Later draws differ between processes: the low 32 bits of the UTC time
  // in 100-nanosecond ticks.
  const auto now = engine::Time::Get().WallNow().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  // The low 32 bits of the tick count wrap after about 429 seconds, so the seed varies by the
  // start moment within that span.
  Util::SeedRandom(static_cast<uint32_t>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu));
}

void ShManager::BuildTables() {
  auto& factories = GameplayFactories::Instance();
  // Both lists are emptied before filling, so a second call does not double them.
  missions.clear();
  for (size_t i = 0; i < std::size(kMissions); ++i)
    missions.push_back(factories.MakeMission(kMissions[i].className, this, static_cast<uint8_t>(i),
                                             kMissions[i].name));
  votes.clear();
  votes.push_back(factories.MakeVote("VoteMission", this, voteMissionPrefab));
  votes.push_back(factories.MakeVote("VoteKick", this, voteKickPrefab));
}

void ShManager::LoadTemplates(const SceneManager& sm) {
  auto find = [&](const char* name) {
    auto t = sm.GetEntity(name);
    // A missing template is logged and its field left null while the rest still load, so one run
    // names every missing one and users of the fields must expect null.
    if (!t) Log::Error("[MGR] Template not found: {0}", name);
    return t;
  };
  hands = find(kHands);
  surrender = find(kSurrender);
  bomb = find(kBomb);
  money = find(kMoney);
  toolkit = find(kToolkit);
  lockpick = find(kLockpick);
  defibrillator = find(kDefibrillator);
  extinguisher = find(kExtinguisher);
  for (size_t i = 0; i < nullWearable.size(); ++i) nullWearable[i] = find(kNullWearables[i]);
  for (size_t i = 0; i < nullAttachment.size(); ++i) nullAttachment[i] = find(kNullAttachments[i]);
}

// The flag goes up before anything is torn down, so code run by these calls already sees the
// server role. StartServer comes last, when the client handles are empty.
void ShManager::InitializeServer() {
  isServer = true;
  if (frameLoop) frameLoop->SetTargetFrameRate(kServerFrameRate);
  // The menu is closed through the client manager, so this has to happen before that manager is
  // destroyed below.
  if (ClientCoreService* cl = clManager.Get()) cl->DestroyCurrentMenu("");
  if (SceneManager* sm = SceneManager::Current(); sm && sm->uiRect) {
    scene()->Destroy(sm->uiRect.Get());
    sm->uiRect.Reset();
  }
  if (ClientCoreService* cl = clManager.Get()) scene()->Destroy(cl);
  clManager.Reset();
  for (auto* group : {&clientObjects, &menuObjects}) {
    if (engine::GameObject* o = group->Get()) scene()->Destroy(o);
    group->Reset();
  }
  if (ServerCoreService* sv = svManager.Get()) sv->StartServer();
}

// Mirrors InitializeServer, but only the menu objects go: clientObjects stay for the client to
// use. The connection is opened last, once the server side is gone.
void ShManager::InitializeClient(const std::string& host, uint16_t port) {
  isClient = true;
  if (ServerCoreService* sv = svManager.Get()) {
    sv->RemovePathfinding();
    scene()->Destroy(sv);
  }
  svManager.Reset();
  if (engine::GameObject* o = menuObjects.Get()) scene()->Destroy(o);
  menuObjects.Reset();
  if (ClientCoreService* cl = clManager.Get()) cl->ConnectToServer(host, port);
}

std::string ShManager::Version() const {
  return testVersion ? std::string(kBuildVersion) + kTestSuffix : kBuildVersion;
}

bool ShManager::IgnoreCollision(const engine::GameObject* other) {
  // Until the game has started each collision is ignored, even with a null object; afterwards only
  // those with the bullet layer are, and null counts as not ignored.
  return !gameStarted || (other && other->layer() == LayerIndex::bullet);
}

std::vector<std::string> ShManager::MapFileArray() const {
  std::vector<std::string> files;
  std::error_code ec;
  const fs::path maps = Paths::absoluteMapsPath;
  // Errors go to ec instead of throwing, so a missing maps directory gives no local files.
  // Subdirectories are not entered.
  for (auto it = fs::directory_iterator(maps, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
  // Sorted, so the offline menu lists the maps the same way every time.
  std::sort(files.begin(), files.end());
  // Workshop maps are appended after the sort, so they follow the local ones in the service's own
  // order.
  if (WorkshopService* workshop = WorkshopService::Current())
    for (auto& f : workshop->ItemFileArray(".qwm")) files.push_back(std::move(f));
  return files;
}

Crime ShManager::GetCrime(uint8_t index) const {
  if (index >= crimeTypes.size()) {
    Log::Warn("[MGR] Crime index out of range: {0}", index);
    return crimeTypes[0];
  }
  return crimeTypes[index];
}

void ShManager::SetTimeScale(float scale) {
  engine::Time::Get().SetTimeScale(scale);
  // The step shrinks with game time, so the number of physics steps per real second stays the
  // same: at scale 0.5 both the clock and the step are halved.
  engine::Time::Get().SetFixedDeltaTime(kPhysicsStep * scale);
}

// Changes nothing, so it can be asked ahead of CloneInterior. The copy index may lie past the end
// of the list, where a new place is appended, or name an existing apartment copy.
bool ShManager::CanCloneInterior(int originalIndex, int copyIndex, int offset) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return false;
  auto& places = sm->places;
  if (originalIndex < 0 || originalIndex >= static_cast<int>(places.size()) || copyIndex <= 0 ||
      copyIndex == originalIndex || copyIndex >= SceneManager::kMaxPlaces || offset < 0 ||
      offset >= SceneManager::kMaxPlaces) {
    Log::Error("[MGR] Invalid interior copy: source {0}, copy {1}, key {2}", originalIndex,
               copyIndex, offset);
    return false;
  }
  // CloneInterior casts this place with static_cast, so its type has to be proved here.
  if (copyIndex < static_cast<int>(places.size()) &&
      !dynamic_cast<ApartmentPlace*>(places[static_cast<size_t>(copyIndex)].get())) {
    Log::Error("[MGR] Invalid interior copy: place {0} is not a copy", copyIndex);
    return false;
  }
  return true;
}

ApartmentPlace* ShManager::CloneInterior(int originalIndex, int copyIndex, int offset) {
  if (!CanCloneInterior(originalIndex, copyIndex, offset)) return nullptr;
  SceneManager* sm = SceneManager::Current();
  auto& places = sm->places;
  engine::Transform* root = sm->root();
  // Fills the gap up to the index: with 5 places and copyIndex 7 it makes places 5, 6 and 7, all
  // with this offset, and only 7 receives contents below.
  while (copyIndex >= static_cast<int>(places.size())) {
    engine::GameObject* o = scene()->CreateObject(std::to_string(root->childCount()), root);
    places.push_back(std::make_unique<ApartmentPlace>(o, offset));
  }
  // The list can be long enough while the root has fewer children; GetChild below needs the child
  // to exist.
  if (copyIndex >= root->childCount()) {
    Log::Error("[MGR] Invalid interior copy: place {0} has no object", copyIndex);
    return nullptr;
  }
  auto* copy = static_cast<ApartmentPlace*>(places[static_cast<size_t>(copyIndex)].get());
  engine::GameObject* copyObject = root->GetChild(copyIndex)->gameObject();
  copy->SetObject(copyObject);
  if (!isServer) copyObject->SetActive(false);
  // Each offset has its own level: 0 gives -100 and 3 gives -400, which keeps copies with
  // different offsets 100 apart in height.
  const float y = -100.0f * static_cast<float>(offset + 1);
  copyObject->transform()->SetLocalPosition({0, y, 0});
  copyObject->transform()->SetLocalRotation(engine::Quaternion());
  const engine::Vector3 shift{0, y, 0};

  engine::GameObject* source = places[static_cast<size_t>(originalIndex)]->object();
  // A local list of the children, so objects made during the loop do not disturb it. A source
  // without an object gives an empty copy.
  std::vector<engine::Transform*> children =
      source ? source->transform()->children() : std::vector<engine::Transform*>{};
  for (engine::Transform* child : children) {
    engine::GameObject* c = child->gameObject();
    if (c->destroyed()) continue;
    if (auto* entity = c->GetComponent<PlaceEntity>()) {
      if (!isServer || !entity->IsDoor()) continue;  // clients get the server's doors as entities
      auto t = sm->GetEntity(entity->TemplateIndex());
      // The source's position is moved by the same amount as the copy: a door at height 2 with
      // offset 0 is passed as -98.
      engine::GameObject* door = t ? sm->Instantiate(t, copyObject->transform(),
                                                     child->position() + shift, child->rotation())
                                   : nullptr;
      if (!door) {
        Log::Error("[MGR] Interior copy {0}: door {1} cannot be made", copyIndex, c->name());
        continue;
      }
      door->SetName(t->name());
      auto* newDoor = door->GetComponent<PlaceEntity>();
      // The new door takes over the source door's link, so both refer to the same linked door.
      if (newDoor) newDoor->SetLinkedDoor(entity->LinkedDoor());
      door->transform()->SetLocalScale(child->localScale());
      copy->SetMainDoor(newDoor);
      // Registered only after its name, link and scale are set.
      if (ServerCoreService* sv = svManager.Get()) sv->AddNewEntityExisting(door, false);
      continue;
    }
    // Plain objects are traced to their template by name alone, so one whose name matches no
    // prefab is skipped without a message.
    const std::string* path = sm->prefabCollection.Find(Util::GetPrefabIndex(c->name()));
    if (!path) continue;
    auto t = sm->GetPrefab(*path);
    engine::GameObject* o = t ? sm->Instantiate(t, copyObject->transform(),
                                                child->position() + shift, child->rotation())
                              : nullptr;
    if (!o) continue;
    o->SetName(t->name());
    if (isServer) Util::DestroyExtras(o);
    o->transform()->SetLocalScale(child->localScale());
  }
  copy->UpdateFields();
  return copy;
}

int ShManager::PlaceItemCount(const Place* place) {
  if (!place || !place->object()) return 0;
  int count = 0;
  for (engine::Transform* child : place->object()->transform()->children()) {
    auto* e = child->gameObject()->GetComponent<PlaceEntity>();
    // Counts direct children only, and leaves out objects already marked destroyed that are still
    // attached to the place.
    if (e && !e->IsDoor() && !e->IsPlayer() && !child->gameObject()->destroyed()) ++count;
  }
  return count;
}

void ShManager::OnDestroy() {
  // The disconnect needs the host, so it comes before HostCleanup. The registries are then cleared
  // before this manager gives up the slot.
  if (host && connection && host->IsConnected(*connection)) host->DisconnectNow(*connection, 0);
  connection.reset();
  HostCleanup();
  if (auto& clear = ClearEntityRegistries()) clear();
  if (Slot().Get() == this) Slot().Reset();
}

}  // namespace qw
