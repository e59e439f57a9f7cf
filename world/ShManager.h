// The shared manager: one per game scene, whatever the process's role. It
// holds the role flags every other part reads, carries out the role set-up
// once the client manager has chosen the role, keeps the references to the
// server and client managers, the transport host and the client's
// connection, the special item, skin and vote panel templates, and builds
// the shared tables when it is created: crimes, missions and votes (their
// classes come from the gameplay modules' factories), the shared random
// vectors (the same in every process) and the wheel friction tables. It
// also sets up transport hosts and peers, and copies apartment interiors.
// Main thread only; created with the game scene and removed with it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/net/NetHost.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "foundation/ConstantSets.h"
#include "foundation/Crime.h"
#include "foundation/Enums.h"
#include "world/ClientCoreService.h"
#include "world/Mission.h"
#include "world/ServerCoreService.h"
#include "world/Template.h"
#include "world/Vote.h"

namespace qw::engine {
class FrameLoop;
}

namespace qw {

class ApartmentPlace;
class Place;
class SceneManager;

struct DamageType {
  DamageIndex index = DamageIndex::Null;
  float fallChance = 0;
};

class ShManager : public engine::Component {
 public:
  static constexpr const char* kBuildVersion = "0.1.0";
  static constexpr int kRandomVectorCount = 128;
  static constexpr int kRandomVectorSeed = 123;
  static constexpr float kPhysicsStep = 0.04f;
  static constexpr int kServerFrameRate = 50;
  static constexpr uint16_t kMasterPort = 5558;
  static constexpr uint16_t kTestMasterPort = 5556;
  static constexpr const char* kTestSuffix = "test";
  static constexpr int kCrimeCount = 18;

  // Template names of the special items and the empty equipment.
  static constexpr const char* kHands = "Hands";
  static constexpr const char* kSurrender = "Surrender";
  static constexpr const char* kBomb = "Bomb";
  static constexpr const char* kMoney = "Money";
  static constexpr const char* kToolkit = "Toolkit";
  static constexpr const char* kLockpick = "Lockpick";
  static constexpr const char* kDefibrillator = "Defibrillator";
  static constexpr const char* kExtinguisher = "Extinguisher";
  static constexpr std::array<const char*, kWearableSlotCount> kNullWearables{
      "NullHead",  "NullFace", "NullBody", "NullBack",
      "NullArmor", "NullLegs", "NullFeet", "NullHands"};
  static constexpr std::array<const char*, AttachmentType::Count> kNullAttachments{
      "NullMuzzle", "NullSight", "NullUnderbarrel"};

  // Process-wide role flags; every new shared manager clears them.
  static bool& isServer;
  static bool& isClient;
  static bool& isBuilder;
  static bool& gameStarted;

  // The live shared manager, or null.
  static ShManager* Current();
  // Empties the entity registries at teardown; set by the registries.
  static std::function<void()>& ClearEntityRegistries();

  ShManager();
  ~ShManager() override;

  // Peer settings of every connection (the throttle threshold has no
  // counterpart in the transport and is not applied).
  static constexpr engine::PeerTimeout kPeerTimeout{8, 8000, 10000};
  static constexpr engine::PeerThrottle kPeerThrottle{5000, 4, 0, 100};

  engine::Handle<ClientCoreService> clManager;
  engine::Handle<ServerCoreService> svManager;
  std::shared_ptr<const Template> voteMissionPrefab, voteKickPrefab;
  // This process's transport host, and the client's peer towards its server.
  std::unique_ptr<engine::NetHost> host;
  std::optional<engine::PeerId> connection;
  bool testVersion = false;
  // The game's web host, the deployment's setting (QW_WEB_HOST when the
  // program is built, "localhost" by default); the four service addresses
  // are made from it.
  std::string webHost;
  std::string versionURL, serverlistSourceURL, newsURL, masterHostURL;
  engine::Handle<engine::GameObject> clientObjects, menuObjects;
  std::vector<std::shared_ptr<const Template>> skinPrefabs;
  std::array<std::shared_ptr<const Template>, kWearableSlotCount> nullWearable;
  std::array<std::shared_ptr<const Template>, AttachmentType::Count> nullAttachment;
  std::shared_ptr<const Template> surrender, hands, bomb, money, toolkit, lockpick, defibrillator,
      extinguisher;
  std::vector<std::unique_ptr<Mission>> missions;
  std::vector<std::unique_ptr<Vote>> votes;
  std::array<Crime, kCrimeCount> crimeTypes;
  std::vector<DamageType> damageTypes;
  std::array<engine::Vector2, kRandomVectorCount> randomVector{};
  std::map<std::string, engine::WheelFrictionCurve> forwardFriction, sidewaysFriction;
  // The program's frame loop, when it has one (the server role sets its rate).
  engine::FrameLoop* frameLoop = nullptr;

  // Looks the special item and empty equipment templates up by name; a
  // missing one is logged.
  void LoadTemplates(const SceneManager& sceneManager);

  void InitializeServer();
  void InitializeClient(const std::string& host, uint16_t port);

  // A transport host: unbound for port 0 (outgoing connections only), else
  // bound to the port on hostName's address (every local address when the
  // name is blank or does not resolve). Always returns a host; failures are
  // logged and leave it not set.
  static std::unique_ptr<engine::NetHost> StartHost(int connectionCount, uint16_t port,
                                                    const std::string& hostName);
  // Starts a connection whose connect data is the version text's hash.
  // False, with peer cleared and a log line, when it cannot start.
  bool Connect(engine::NetHost* onHost, const std::string& hostName, uint16_t port,
               std::optional<engine::PeerId>& peer) const;
  // Time-outs and throttle of a newly connected peer.
  static void ConfigurePeer(engine::NetHost& onHost, engine::PeerId peer);
  // Sends what is pending and closes host.
  void HostCleanup();

  std::string Version() const;
  std::string VersionURL() const { return Decorate(versionURL); }
  std::string ServerlistSourceURL() const { return Decorate(serverlistSourceURL); }
  std::string NewsURL() const { return Decorate(newsURL); }
  std::string MasterHostURL() const { return Decorate(masterHostURL); }
  uint16_t MasterPort() const { return testVersion ? kTestMasterPort : kMasterPort; }
  // Sets the four addresses from webHost.
  void SetWebHost(const std::string& host);

  // True while the game has not started, or when the other collider's
  // object is on the bullet layer.
  static bool IgnoreCollision(const engine::GameObject* otherCollider);
  // The maps folder's files, then the workshop items' ".qwm" files.
  std::vector<std::string> MapFileArray() const;
  Crime GetCrime(uint8_t index) const;
  void SetTimeScale(float scale);

  // Copies the interior at originalIndex as apartment copy copyIndex with
  // clone key offset. Indices from a message are checked first: null, with
  // a log line, when they are out of range.
  // Whether CloneInterior would take these indices (logs why not), so a
  // caller can refuse before it announces the copy.
  static bool CanCloneInterior(int originalIndex, int copyIndex, int offset);
  ApartmentPlace* CloneInterior(int originalIndex, int copyIndex, int offset);
  static int PlaceItemCount(const Place* place);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::string Decorate(const std::string& url) const {
    return testVersion ? url + kTestSuffix : url;
  }
  void FillRandomVector();
  void BuildTables();
};

}  // namespace qw
