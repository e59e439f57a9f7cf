// The server half of every player entity: of each human player (with its
// transport connection and account) and of each computer-controlled
// character. It exists only on a server, beside the shared ShPlayer of the
// same object. Here: its fields, initialisation and destruction (with the
// save on leaving), the send routing of a player, the player's records
// (creation record and activation data), the join stream that fills a new
// human's world and the release of its held messages, the menus, panels,
// links and chat of the plugin interface, crimes with their witnesses and
// the jail sentence, timed actions and markers, named actions, and saving
// and restoring the character. Requests of the client reach it through
// the handler table (ClientMessages.cpp).
//
// Main thread only. Source files: SvPlayer.cpp (life, routing, records,
// join stream), SvPlayer_Menus.cpp (menus, panels, chat), SvPlayer_Crime.cpp
// (crime, restraints, jail), SvPlayer_Progress.cpp (timed actions,
// markers), SvPlayer_Actions.cpp (named actions), SvPlayer_Save.cpp (save
// and restore), SvPlayer_Movement.cpp (poses, stances, mounting),
// SvPlayer_Equipment.cpp (held, worn, fitted and bound items),
// SvPlayer_Combat.cpp (firing, hit checks, health), SvPlayer_Upkeep.cpp
// (the five-second upkeep and the stats), SvPlayer_Jobs.cpp (jobs,
// experience, rewards), SvPlayer_Admin.cpp (admin operations, listings,
// spectating), SvPlayer_Inventory.cpp (views, searches, shops, collecting),
// SvPlayer_Trade.cpp (trade between players).
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/io/Json.h"
#include "engine/nav/PathFinder.h"
#include "engine/time/Routine.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/SvPhysical.h"
#include "foundation/Enums.h"
#include "foundation/IDCollection.h"
#include "foundation/LabelID.h"
#include "foundation/LogLimiter.h"
#include "foundation/ProgressAction.h"
#include "foundation/Util.h"
#include "server/BuyerType.h"
#include "server/User.h"
#include "server/plugin/Group.h"
#include "server/plugin/Job.h"

namespace qw {

class ApartmentPlace;
class Minigame;
class ShConsumable;
class ShEquipable;
class ShExplosion;
class ShDestroyable;
class ShHitscan;
class ShItem;
class ShTerritory;
class ShMountable;
class ShPlayer;
class SvManager;
class ShTrigger;
class Place;
class State;
class Waypoint;
class WaypointGroup;
class ShTransport;

// The template indices of the held item's muzzle, sight and underbarrel,
// the empty ones where nothing is fitted.
std::vector<std::int32_t> FittedAttachments(const ShPlayer& player);

class SvPlayer : public SvMovable, public ServerPlayerService {
 public:
  // Constants of the class (the brains of computer-controlled characters).
  static constexpr unsigned penalty = 6000;
  static constexpr float aiDelta = 0.1f;
  static constexpr float orientSpeed = 18;
  // The join log keeps this many records.
  static constexpr std::size_t kPlayerRecords = 100;

  // The server half of a player; null for none.
  static SvPlayer* Of(const ShPlayer* p);
  // The job group of a player; citizens' for none.
  static int GroupOf(const ShPlayer* p);

  SvPlayer();
  ~SvPlayer() override;

  // Fields, in declaration order.
  // The transport peer of a human; unset for a computer-controlled one.
  std::optional<engine::PeerId> connection;
  ShPlayer* player = nullptr;
  std::string tagname;  // for plugins; the program neither sets nor reads it
  std::unique_ptr<Job> job;
  std::uint8_t spawnJobIndex = 0;
  std::int32_t spawnJobRank = 0;
  // The password value of the join data; stored only as a digest.
  std::int32_t passwordHash = 0;
  IDCollection<ShEntity> subscribedEntities;
  // Entities made with this player as spawner; destroyed with it.
  IDCollection<ShEntity> spawnedEntities;
  std::deque<std::int32_t> prevEquipables;
  // The transport this player last deployed: one at a time, while it exists.
  engine::Handle<ShEntity> deployedTransport;
  // Phone state: the sets keep their insertion order (it shows in saves).
  std::vector<std::string> appContacts;
  std::vector<std::string> appBlocked;
  engine::Json appCalls = engine::Json::array();
  engine::Json appMessages = engine::Json::object();
  std::vector<std::string> lastMessengers;
  std::int32_t unreadMessages = 0;
  engine::Json appTransactions = engine::Json::array();
  std::uint8_t language = 0;  // index in Util::languages
  std::string deviceID;
  // The account record: empty when made, the stored one for a saved player.
  User PlayerData;
  engine::Handle<ShPlayer> tradePlayer;
  engine::Handle<ShPlayer> callTarget;
  bool callActive = false;
  bool caller = false;
  float jailExitTime = 0;
  bool tradeConfirmed = false;
  std::int32_t bankBalance = 0;
  const BuyerType* buyerType = nullptr;
  std::vector<std::uint8_t> wearableIndices;
  engine::Handle<ShEntity> targetEntity;
  engine::Handle<ShPlayer> leader;
  engine::Handle<ShPlayer> follower;
  bool godMode = false;
  bool stop = false;
  bool trespassing = false;
  std::unordered_set<ShTrigger*> currentTriggers;
  // Reused buffers of the attachments and wearables blobs.
  std::vector<std::uint8_t> attachmentArray;
  std::vector<std::uint8_t> wearableArray;

  // The account's saved character is the player's only once the restore
  // has run to its end (a new player: at once). Until then a save would
  // store a half-restored character over the stored one, so it is refused.
  bool restoreComplete = false;

  template <class V>
  void VisitFields(V& v) {
    SvMovable::VisitFields(v);
    v("spawnJobIndex", spawnJobIndex);
    v("stop", stop);
  }

  // ServerPlayerService.
  engine::PeerId Connection() const override { return connection.value_or(0); }
  void AddSpawnedEntity(ShEntity* entity) override;
  void RemoveSpawnedEntity(ShEntity* entity) override;
  void AddSubscribedEntity(ShEntity* entity) override;
  void RemoveSubscribedEntity(ShEntity* entity) override;
  // DestroyMenu to the player; the menu is no longer one it was shown.
  void DestroyMenu(const std::string& menuID) override;
  // One line of text; a blank one is not sent.
  void SendGameMessage(const std::string& message) override;
  ShPlayer* Leader() const override { return leader.Get(); }
  int JobIndex() const override;
  std::unordered_set<ShTrigger*>* CurrentTriggers() override { return &currentTriggers; }

  // Virtual operations of the entity chain.
  float RespawnTime() const override;
  float SpawnRate() const override;
  void SvSetParent(engine::Transform* parent) override;
  void RefreshActivateArgs(MyWriter& record) override;
  // The other humans learn of the player; a human's join stream starts.
  void AddEntityPacket() override;
  void Initialize() override;
  void Destroy() override;
  void InitializeParameters(MyWriter& record, bool isPlayer) override;
  // The base sector entry, one frame late.
  void InitializeSectors() override;
  void Respawn() override;
  void Damage(DamageIndex kind, float amount, ShPlayer* attacker, engine::Collider* collider,
              engine::Vector3 source, engine::Vector3 hitPoint) override;
  float DamageScalar() const override { return 0.022f; }
  // Squared metres within which a computer-controlled player has reached a waypoint.
  float WaypointRangeSqr() const;

  // The creation callback: an empty account record.
  void OnCreated();
  // Gives the player one of the wearable when it has none, then wears it.
  void AddSetWearable(std::int32_t wearableIndex);
  // A new object of the job's class for this player, experience 5 and the rank.
  void InitializeJob(const std::shared_ptr<JobInfo>& info, int rank);
  // Raises PlayerDisplayName; a plugin's handler sets the name.
  void DisplayName(const std::string& username);
  // For plugins: the name shown, to every human.
  void SvUpdateDisplayName(const std::string& displayName);
  // Raises PlayerServerInfo; plugins send the text.
  void SendServerInfo();
  void ExecuteCS(const std::string& expression);
  void ExecuteJS(const std::string& expression);

  // The join: the interior copies, the world's public entities in
  // batches under the transfer cap, the player itself, the clock and the
  // environment. Runs on the server manager, so a spawn of the player
  // (which stops the player's routines) does not stop it.
  static engine::Routine SendEntityData(SvManager& manager, engine::Handle<ShPlayer> player);
  // Closes the connection of a joining human whose held messages reached
  // their limit without its client reporting Initialized.
  static engine::Routine WatchHeldMessages(SvManager& manager, engine::Handle<ShPlayer> player);
  // The client has built its world: the held messages go out in order and
  // PlayerReady is raised, once per join.
  void Initialized();

  // Menus, panels and links of the plugin interface (SvPlayer_Menus.cpp).
  void SendTextMenu(const std::string& title, const std::string& text,
                    const std::string& menuID = "", float xMin = 0.25f, float yMin = 0.1f,
                    float xMax = 0.75f, float yMax = 0.9f);
  void SendOptionMenu(const std::string& title, int targetID, const std::string& menuID,
                      const std::optional<std::vector<LabelID>>& options,
                      const std::optional<std::vector<LabelID>>& actions, float xMin = 0.25f,
                      float yMin = 0.1f, float xMax = 0.75f, float yMax = 0.9f);
  void SendInputMenu(const std::string& title, int targetID, const std::string& menuID,
                     int contentType = 4, int characterLimit = 16, float xMin = 0.25f,
                     float yMin = 0.35f, float xMax = 0.75f, float yMax = 0.65f);
  void SendTextPanel(const std::string& text, const std::string& menuID = "",
                     const std::optional<std::vector<LabelID>>& options = std::nullopt);
  void DestroyTextPanel(const std::string& menuID = "");
  void SvOpenURL(const std::string& url, const std::string& title = "Open URL Confirmation");
  // The client's answers: each raises its event with the values as sent,
  // when they name what the player was shown.
  void SvOptionAction(int targetID, const std::string& menuID, const std::string& optionID,
                      const std::string& actionID);
  void SvSubmitInput(int targetID, const std::string& menuID, const std::string& input);
  void SvTextPanelButton(const std::string& menuID, const std::string& optionID);
  void SvMenuClosed(const std::string& menuID, bool manualClose);
  void SvGlobalChatMessage(const std::string& message);
  void SvLocalChatMessage(const std::string& message);
  // The JSON text of a list of LabelIDs, or "null" without one.
  static std::string LabelsJson(const std::optional<std::vector<LabelID>>& labels);

  // Save and restore (SvPlayer_Save.cpp).
  // Fills the account record from the live player and stores it; false
  // (logged) when it was not stored.
  bool Save();
  // The restore of a loaded account into this freshly spawned player, over
  // two frames; started only by the spawn of a saved player.
  static engine::Routine ApplyPlayerData(SvManager& manager, engine::Handle<ShPlayer> player);
  void LoadPersistentData(const Persistent& persistent);
  // The join log, then a save.
  void RecordPlayer();

  // Jobs, experience and rewards (SvPlayer_Jobs.cpp).
  // The job at that index (job 0 for one outside the list), unless a human
  // would overfill it; characters never pay.
  void SvTrySetJob(int jobIndex, bool addJobItems, bool collectCost) override;
  void SvSetJob(const std::shared_ptr<JobInfo>& newJob, bool addJobItems, bool collectCost);
  // The items of ranks startRank .. rank the player lacks; false (nothing
  // granted) when it cannot pay for them.
  bool AddJobItems(const JobInfo& newJob, int startRank, int rank, bool collectCost);
  void SvResetJob() override;
  void SvGetJob(int employerID);
  void SvQuitJob(int employerID);
  bool IsValidBoss() const;
  // Raises PlayerReward; what it pays is the plugins' rule.
  void Reward(int experienceDelta, int moneyDelta);
  void SetExperience(int experience, bool showMessage);
  void SetRank(int rank);
  bool Stopped() const override { return stop; }
  void SetStopped(bool stopped) override { stop = stopped; }

  // Permission groups (SvPlayer_Admin.cpp): 1 when some group grants
  // "qw." + the permission's name, else 0.
  std::uint8_t HasPermissionByte(PermEnum p) const;
  // The groups the player is a direct member of, by type, in group order;
  // made anew at each call, so the pointers last until the groups change.
  std::map<GroupType, std::vector<const Group*>> Groups() const;
  // The first account group it belongs to, found once and kept by name
  // (the groups may be replaced under it); none while there is none of
  // that name.
  const Group* PrimaryGroup();
  std::optional<std::string> primary;

  // Admin operations, listings and spectating (SvPlayer_Admin.cpp). Each
  // admin operation does nothing, silently, without its permission.
  void SvKick(ShPlayer* other, const std::string& reason);
  void SvBan(ShPlayer* other, const std::string& reason);
  void SvRestrain(ShPlayer* other);
  void SvTeleport(ShPlayer* other);
  void SvSummon(ShPlayer* other);
  void SvRemoveJob(ShPlayer* other);
  using SvMovable::SvHeal;
  void SvHeal(ShPlayer* other);
  void SvClearCrimes(ShPlayer* other);
  void SvSpectateCommand(ShPlayer* other);
  void SvGodMode();
  void SvTimeScale(float timeScale);
  void SvSaveAll();
  void SvStopServer();
  void SvPlayerRecords();
  void SvBanRecords();
  void SvBanAccount(const std::string& accountID, const std::string& reason);
  // The ban of the account's last address; its callers check the permission.
  void SvBanDatabase(const std::string& accountID, const std::string& reason);
  void SvDeleteAccount(const std::string& accountID);
  void SvUnbanIP(const std::string& IP);
  void SvHelp();
  void SvPing();
  void SvPingAll();
  void SendServerTime();
  // Watch the target (the player itself: back to its own view).
  void SvSpectate(ShPlayer* target);
  // Every watcher back to its own view.
  void ClearSpectators();
  // The round-trip time to the player's client in milliseconds; 0 for a bot.
  std::uint32_t Ping() const;
  // ---- Crime and jail (SvPlayer_Crime.cpp) ----
  // For this player as a witness: per criminal, how many of its offenses
  // name this player; in the order they were first seen.
  std::vector<std::pair<engine::Handle<ShPlayer>, int>> witnessedPlayers;
  // Raises PlayerCrime; recording the offense is the plugins' rule.
  void SvAddCrime(std::uint8_t crimeIndex, ShEntity* victim);
  void SvAddCrime(std::uint8_t crimeIndex, ShPlayer* victim) override;
  // A witness of a crime of this player against the victim, counted.
  bool GetWitness(ShPlayer* victim, ShPlayer*& witness);
  void AddWitnessedCriminal(ShPlayer* criminal);
  void RemoveWitnessedPlayer(ShPlayer* criminal) override;
  // True while an offense of that crime is younger than its repeat delay.
  bool InvalidCrime(std::uint8_t crimeIndex) const;
  // This witness leaves: its criminals' offenses lose it and are told.
  void ClearWitnessed();
  void SvShowCrimes(std::int32_t playerID);
  // Per offense: crime byte, the wearables, witness ID and age (big-endian).
  std::vector<std::uint8_t> SerializeOffenses() const;
  void SvClearCrimes();
  void SvHandsUp(std::int32_t victimID);
  void Restrain(ShPlayer* initiator, ShRestrained* restrained) override;
  void Unrestrain(ShPlayer* initiator);
  void SvFree(std::int32_t restrainedID) override;
  // The fine of the sentence asked for, 0 when none was.
  int SvGoToJail() override;
  void SvJailCriminal(std::int32_t criminalID);
  // A new sentence replaces a running one.
  void StartJailTimer(float jailTime);
  void JailDone() { jailExitTime = 0; }
  bool ApartmentUnlawful(ShPlayer* apartmentOwner) const;
  bool ApartmentTrespassing(ShPlayer* apartmentOwner) const;
  void SvDrugTest(std::int32_t testeeID);
  int JobGroupIndex() const override;

  // ---- Progress actions and markers (SvPlayer_Progress.cpp) ----
  // The built-in timed actions by index: bomb a vault, repair a transport,
  // pick a transport's lock.
  std::vector<std::shared_ptr<ProgressAction>> progressHandler;
  std::shared_ptr<ProgressAction> currentProgress;
  engine::Handle<ShEntity> goalEntity;
  engine::Handle<ShEntity> goalMarker;
  // Fills progressHandler (initialisation).
  void InitializeProgressActions();
  void SvProgressAction(std::int32_t entityID, std::int32_t progressIndex);
  void SvProcessAction(std::int32_t entityID, std::int32_t processIndex);
  bool RepairTest(std::int32_t transportID);
  void RepairAction(std::int32_t transportID);
  bool LockpickTest(std::int32_t transportID);
  void LockpickAction(std::int32_t transportID);
  bool BombTest(std::int32_t vaultID);
  void BombAction(std::int32_t vaultID);
  void StartGoalMarker(ShEntity* goal);
  void DestroyGoalMarker();
  void StartSelfMarker(const IDCollection<ShPlayer>& subscribedPlayers);
  void DestroySelfMarker();
  void DestroyMarkers() override {
    DestroyGoalMarker();
    DestroySelfMarker();
  }

  // ---- Named actions (SvPlayer_Actions.cpp) ----
  // The offers sent to this player and not withdrawn: the only names its
  // client may run.
  std::set<std::string, std::less<>> offeredSelfActions;
  // Event name to the component class it is offered on (none: every entity).
  std::map<std::string, std::optional<std::string>, std::less<>> offeredTypeActions;
  void SvAddSelfAction(const std::string& eventName, const std::string& label);
  void SvRemoveSelfAction(const std::string& eventName);
  void SvAddTypeAction(const std::string& eventName, const std::string& type,
                       const std::string& label);
  void SvRemoveTypeAction(const std::string& eventName);
  void SvSelfAction(std::string_view eventName);
  void SvEntityAction(std::int32_t targetID, std::string_view eventName);
  void SvTriggerEvent(std::string_view eventName, std::string_view jsonString);
  // ---- Movement, stances and mounting (SvPlayer_Movement.cpp) ----
  // Reported poses: of the own body, or (Physical) of the mount driven
  // from seat 0; Water forms carry the height above the water, Offset
  // forms a pose relative to a ground entity.
  void SvUpdatePlayer(engine::Vector3 position, engine::Quaternion rotation);
  void SvUpdatePlayerWater(engine::Vector3 position, engine::Quaternion rotation);
  void SvUpdatePlayerOffset(std::int32_t groundID, engine::Vector3 position,
                            engine::Quaternion rotation);
  void SvUpdatePhysical(engine::Vector3 position, engine::Quaternion rotation);
  void SvUpdatePhysicalWater(engine::Vector3 position, engine::Quaternion rotation);
  void SvUpdatePhysicalOffset(std::int32_t groundID, engine::Vector3 position,
                              engine::Quaternion rotation);
  void SvJump();
  // A reported pose may rise only with support (ground, a climb, a jump or
  // upward speed) and may not pass through a static collider.
  bool PoseAllowed(engine::Vector3 position) override;
  void SvCrouch(bool crouch);
  // A requested stance: only from a settable one, to another one.
  void SvSetStance(StanceIndex newStance);
  // Without checks, told to the player itself too.
  void SvForceStance(StanceIndex stance);
  void SvUpdateInput(engine::Vector3 input, std::uint8_t mode);
  void SvUpdateMode(std::uint8_t newMode) override;
  void SvPoint(bool pointing);
  void SvAlert();
  bool SvTryMount(std::int32_t mountableID, bool checkRestrained);
  // Raises PlayerMount when the mount is near and active; plugins seat.
  void SvMount(ShMountable* mount, std::uint8_t seat) override;
  bool SvTryDismount();
  void SvDismount();
  void SvMoveSeat(int delta);
  void SvEmbark(std::int32_t mountID);
  void SvDisembark(std::int32_t passengerID);
  void SvDeploy();

  // ---- Brain: fallback, leaders and targets (SvPlayer_Brain.cpp) ----
  engine::Vector3 lastTargetPosition;
  // A location pointed out by a leader (SetGoToState); the stop pose while
  // the leader is set.
  engine::Vector3 pointPosition;
  engine::Quaternion pointRotation;
  engine::Handle<engine::Transform> pointParent;
  // The fallback choice of a state. The restore it may start runs it again
  // from inside; that nested call never restores, so a restore that cannot
  // land under the original parent does not recurse.
  void ResetAI() override;
  bool resettingOrigin = false;
  void ClearLeader() override;
  ShPlayer* Follower() const override { return follower.Get(); }
  bool SetFollowState(ShPlayer* newLeader);
  bool SetAttackState(ShEntity* target) override;
  // For plugins: go to and stay at the pose.
  void SetGoToState(engine::Vector3 position, engine::Quaternion rotation,
                    engine::Transform* parent);
  // Raises PlayerFollower for an active player of that ID; plugins link.
  void SvFollower(std::int32_t otherID);
  // Drops a stale target (the character restrained or dead, the target
  // out of reach) and answers whether one is left.
  bool IsTargetValid() override;
  // As a target of that chaser: in range, not spared by a police chaser,
  // in the same place, or followed there (the follower is moved along).
  bool IsReachable(const ShPlayer* chaser) const override;
  bool IsFollower(const ShPlayer* target) const;
  bool TargetNear() const;
  bool TargetMoved() const;
  void ResetTargetPosition() override;
  bool HasPointedLocation() const;
  engine::Vector3 StopPosition() const override;
  engine::Quaternion StopRotation() const override;
  engine::Transform* StopParent() const override;
  // Back at the stop pose, told to the clients.
  void ResetOriginal() override;
  bool IsOffOrigin() const override;
  ShTerritory* GetTerritory() const;

  // ---- Aiming and firing (SvPlayer_Aim.cpp) ----
  static constexpr float kBurstThreshold = 0.4f;
  // The offset to the aim point, or a ballistic launch velocity.
  engine::Vector3 aim;
  // The frame aim was set in; only that frame may fire.
  std::int64_t aimTime = -1;
  void AimSimple() override;
  // At a point up to 4 m off the target; true with a ballistic solution.
  bool AimSmart() override;
  bool AimVector(engine::Vector3 target, float speed);
  bool InBallisticRange(engine::Vector3 target, float speed, engine::Vector3& flatD,
                        float& flatMag);
  float AngleOnTarget() const;
  engine::Vector3 PredictedTarget() const override;
  // At most orientSpeed degrees of turn per call.
  void LookAt(engine::Vector3 direction) override;
  void LookAt(engine::Quaternion rotation) override;
  // Reloads an empty gun, else fires when aimed this frame, in range,
  // ready, in a burst, on target and steady.
  void FireLogic() override;
  engine::Vector3 Gravity() const;

  // ---- Equipment, wearables and attachments (SvPlayer_Equipment.cpp) ----
  void SvTrySetEquipable(std::int32_t equipableIndex, bool stopQuickswitch);
  // Whether SvTrySetEquipable could take it in hand: not restrained, the
  // template exists and needs no item or one is carried.
  bool MayHold(std::int32_t equipableIndex) const;
  // Raises PlayerSetEquipable; a handler switches with SvForceEquipable.
  void SvSetEquipable(const ShEquipable* equipable);
  void SvSetEquipable(std::int32_t equipableIndex) override;
  void SvForceEquipable(std::int32_t equipableIndex) override;
  void SvSetBestEquipable();
  // The hands, a handcuff for an officer's lightly wanted target, or the
  // carried weapon (with its ammunition) of the largest range x damage x burst.
  const ShEquipable* GetBestWeapon() const;
  void SvSetWearable(std::int32_t wearableIndex);
  void SvSetAttachment(std::int32_t attachmentIndex);
  void SvBindAttachment(std::int32_t attachmentIndex, std::uint8_t slot);
  void SvUnbindAttachment(std::int32_t attachmentIndex, std::uint8_t slot);
  void SvUseBind(std::uint8_t bindIndex);
  void SvUnderbarrel();
  void CheckServerEquipment(std::int32_t itemIndex) override;
  void ClearPrevEquipables() override { prevEquipables.clear(); }
  void SvDropItem(std::int32_t itemIndex);
  // Whether the player may place something now (records the attempt).
  bool ServerPlacement() override;
  void SvReload();
  // Disarms an armed explosive within reach.
  void SvDisarm(ShExplosion* explosion);
  // The 12-byte attachments blob and the 4-byte-per-slot wearables blob,
  // built into the player's reused buffers.
  const std::vector<std::uint8_t>& AttachmentsBlob();
  const std::vector<std::uint8_t>& WearablesBlob();

  // ---- Firing, hit checks and health (SvPlayer_Combat.cpp) ----
  static constexpr float kRewindExtra = 0.125f;  // s beyond the shooter's round trip
  static constexpr float kKnockedDownTime = 1;
  static constexpr float kRecoverTime = 2;
  void SvFire(engine::Quaternion rotation, std::int32_t mountableIndex);
  // A hit the shooter's client reports, traced again against the target
  // as it stood when the shot was fired.
  void SvCheckHit(std::int32_t hitID, std::uint8_t burst, std::uint8_t fireIndex);
  void PerformHit(ShHitscan& weapon);
  // Whether the shot as recorded, traced now, first meets that target: a
  // claim of a hit the server cannot see is refused.
  bool TraceFinds(ShHitscan& weapon, const ShDestroyable& target);
  // The pose a body had at time t from its history, oldest first: between
  // the two poses around t, the oldest before them all, the newest after.
  static NetState RewoundPose(const std::deque<NetState>& history, double t);
  void SendMurderedMessage(ShPlayer* attacker);
  engine::Routine KnockedDown();
  engine::Routine Recover();
  void SvAddInjury(BodyPart part, BodyEffect effect, std::uint8_t amount) override;
  void SvShowHealth(std::int32_t playerID);
  void SvClearInjuries();
  bool SvConsume(ShConsumable* consumable, ShPlayer* healer) override;
  void JobOnHealEntity(ShEntity* target) override;
  // The stats as big-endian floats, then part, effect and amount per injury.
  std::vector<std::uint8_t> SerializeHealth() const;
  void Despawn(bool removeSectors) override;
  // A human watching another returns to its own view first.
  void SvRestore(engine::Vector3 position, engine::Quaternion rotation, int placeIndex) override;
  void SvDestroySelf() override;

  // ---- Player upkeep (SvPlayer_Upkeep.cpp) ----
  static constexpr float kUpkeepPeriod = 5;
  static constexpr float kStatDecay = 0.0018f;
  static constexpr float kInjuryDecay = 0.0005f;  // per point at the part
  static constexpr float kSleepGain = 0.02f;
  static constexpr float kPoliceChance = 0.08f;
  static constexpr float kSelfCareChance = 0.1f;
  // Starts the upkeep: one frame, then a pass every 5 s until one finds
  // the player dead.
  void Maintenance() override;
  engine::Routine MaintenanceLoop();
  // One pass of the upkeep; false once the player is dead.
  bool MaintenancePass();
  void UpdateStatsDelta(float d0, float d1, float d2);

  // ---- Inventory and shops (SvPlayer_Inventory.cpp) ----
  // How the open entity was opened: each transfer request is accepted only
  // against an inventory opened its own way, so a view or search move can
  // never reach into a trade partner, nor a view move past a search's charge.
  enum class InventoryMode : std::uint8_t { None, View, Search, Shop, Trade };
  // The mode of the entity open now; None when nothing is open or it was
  // opened another way (a plugin setting otherEntity itself).
  InventoryMode OpenMode() const;
  void SvView(std::int32_t otherID, bool force);
  void SvDrop();
  // A new briefcase on the ground below the player; none without ground
  // within 10 m.
  ShEntity* SpawnBriefcase();
  void SvSearch(std::int32_t searcheeID);
  void SvShop(std::int32_t shopID);
  // A shopkeeper serves only while free and without a target.
  void Shop(ShPlayer* customer) override;
  void SvTransferView(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount);
  void SvTransferSearch(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount);
  void SvTransferShop(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount);
  // The price of n units of an item of that value when the shop holds
  // stock: buying carries the markup on each unit at the stock left
  // before it, selling is priced at the rising stock. None when the sum
  // passes the limit.
  static std::optional<std::int32_t> ShopPrice(
      std::int32_t value, std::int32_t stock, std::int32_t n, bool buying,
      std::int32_t limit = std::numeric_limits<std::int32_t>::max());
  void SvGetItemValue(std::int32_t itemIndex);
  void SvCollect(std::int32_t collectedID, bool consume);
  void CollectItem(const ShItem& collectedItem, std::int32_t count);
  void SvStopInventory(bool sendToSelf) override { StopInventory(sendToSelf, true); }
  void CloseInventoryForCleanUp() override { StopInventory(false, false); }
  // Closes what is open and sends the viewers away; a searchee who closes
  // (obstructing) while law enforcement looks is charged.
  void StopInventory(bool sendToSelf, bool obstructing);
  void RestockAmount(float amount) override;
  // Raise PlayerRemoveItemsDeath and PlayerRemoveItemsJail: what goes is
  // the plugins' rule.
  void RemoveItemsDeath(bool dropItems);
  void RemoveItemsJail();

  // ---- Trade (SvPlayer_Trade.cpp) ----
  void SvTradeRequest(std::int32_t otherID);
  void SetTradePartner(ShPlayer* otherPlayer);
  void SvTransferTrade(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount);
  void SvFinalizeTrade();
  void SvConfirmTrade();
  // Both sides receive (the partner's table, or their own back), then
  // both tables are emptied.
  void FinishTradeComplete(bool isGood, ShPlayer* otherPlayer);
  void FinishTradeServer(bool isGood);
  // False only for a random spawn that wanders or follows waypoints.
  bool IsBusy() const;
  // The partner of a trade open now (each has the other open), or none.
  ShPlayer* TradePartner() const;

  // ---- Paths, waypoints and steering (SvPlayer_Paths.cpp) ----
  // Walking the waypoint graph directly instead of a computed path.
  bool onWaypoints = false;
  engine::Handle<Waypoint> nextWaypoint;
  // The graph node walked to when wandering; 0 for none.
  engine::NavPolyRef nextNode = 0;
  // The running search; 0 for none. At most one runs per player.
  engine::PathFinder::SearchId seeker = 0;
  // The last path found, and the index of its next corner.
  std::optional<engine::NavPath> path;
  int nodeIndex = 0;
  // Nodes this player raised the penalty of for its pending search (once
  // per entry), and the graph they are in.
  std::vector<engine::NavPolyRef> editedNodes;
  int editedGraph = -1;

  // The waypoint group of the controlled mount's waypoint type.
  WaypointGroup* ControlledGroup() const;
  // A search from the controlled mount to the destination on its group's
  // graph; nothing without a graph.
  void GetPath(engine::Vector3 destination);
  // The same, steering clear of the target's line of fire (unless the
  // target is the leader) and of nearby characters' paths.
  void GetPathAvoidance(engine::Vector3 destination);
  void PathToTarget();
  // The search's answer: the raised penalties are taken off, and a failed
  // search asks for the player's end (PlayerDestroySelf).
  void PathComplete(std::optional<engine::NavPath> result);
  // A running search is dropped and its penalties taken off (the player
  // goes away); no answer comes.
  void CancelPath();
  bool PathHasNodeLink() const override;
  bool ValidNodeIndex() const;
  engine::NavPolyRef NodeNear(engine::Vector3 point) const;
  Waypoint* GetClosestWaypoint() const;
  bool SelectNextWaypoint();
  void UpdateNextWaypoint() override;
  void GetPathToWaypoints();
  bool SelectNextNode();
  void UpdateNextNode() override;
  // Steering on foot toward a point.
  void MoveTo(engine::Vector3 next) override;
  bool NextWaypoint(engine::Vector3& position) const override;
  bool NextNode(engine::Vector3& position) const override;
  const std::vector<engine::Vector3>* PathCorners() const override;
  int PathNodeIndex() const override { return nodeIndex; }
  void SetPathNodeIndex(int index) override { nodeIndex = index; }
  ShEntity* TargetEntity() const override { return targetEntity.Get(); }

  // ---- Behaviour states (SvPlayer_States.cpp) ----
  // One state object per StateIndex for a computer-controlled player (none
  // for a human); currentState is states[Null] after initialisation.
  std::vector<std::unique_ptr<State>> states;
  State* currentState = nullptr;
  // From SpawnBot until the first tick of the behaviour routine.
  bool preFrame = false;
  // The mount to board and the enemy to hunt, given by SpawnBot.
  engine::Handle<ShMountable> targetMount;
  engine::Handle<ShPlayer> targetPlayer;
  // Makes the state objects (computer-controlled players only).
  void InitializeStates();
  // Enter test of the new state, exit of the old, entry of the new; the
  // current state again restarts it. False (nothing changed) when the
  // enter test fails or the index is outside the table.
  bool SetState(int stateIndex) override;
  int CurrentState() const override;
  std::uint8_t StateMoveMode() const override;
  ShMountable* TargetMount() const override { return targetMount.Get(); }
  int SpawnJobIndex() const override { return spawnJobIndex; }
  void JobOnSpawn() override;
  std::vector<ShEntity*> SpawnedEntities() const override;
  // The behaviour routine of one life: a frame, then a tick of the current
  // state every aiDelta while up, until dead.
  void RunState() override;
  engine::Routine RunStateLoop();
  // Puts a pooled or placed character into the world at the pose under the
  // place, starting at the waypoint when given, boarding the mount and
  // hunting the enemy when given.
  void SpawnBot(engine::Vector3 position, engine::Quaternion rotation, Place* place, Waypoint* node,
                ShPlayer* spawner, ShMountable* mount, ShPlayer* enemy);
  // ---- Property (SvPlayer_Property.cpp) ----
  // The three numbers of an apartment copy, for plugins.
  struct ApartmentInfo {
    std::int32_t originalIndex = 0;
    std::int32_t copyIndex = 0;
    std::int32_t offset = 0;
  };
  // Each looks the entity up and raises its event; the rules are the plugins'.
  void SvBuyApartment(std::int32_t apartmentID);
  void SvSellApartment(std::int32_t apartmentID);
  void SvSecurityPanel(std::int32_t apartmentID);
  void SvInvite(std::int32_t otherID);
  void SvKickOut(std::int32_t otherID);
  void SvVideoPanel(std::int32_t entityID);
  void SvEnterDoor(std::int32_t doorID, ShPlayer* sender, bool forceEnter);
  void SvBuyFurniture(std::int32_t itemIndex);
  void SvSellFurniture(std::int32_t furnitureID);
  void SvGetEntityValue(std::int32_t entityID);
  // Removes one of the player's apartment copies with what is inside it.
  void CleanupApartment(ApartmentPlace* apartmentPlace);
  // Whether the player stands in one of its own copies (that copy, else null).
  ApartmentPlace* OwnApartmentPlace() const;
  // The owned copies with their objects and parked transports into the record.
  void SaveApartments(Character& character) const;
  // Copies of the saved apartments with their objects and transports.
  void RestoreApartments(SvManager& manager, const std::vector<ApartmentSave>& saves);

  // ---- Phone and bank (SvPlayer_Phone.cpp) ----
  static constexpr std::size_t kAppLimit = static_cast<std::size_t>(Util::appLimit);
  // A phone message's most bytes: it is stored with the receiver.
  static constexpr std::size_t kMessageBytes = 1024;
  // A voice frame's most bytes: it is relayed to everyone near.
  static constexpr std::size_t kVoiceFrameBytes = static_cast<std::size_t>(Util::maxPacketLength);
  // What a speaker's voice codec makes at most: frames (20 ms each at the
  // shortest) and bytes a second, with half a second of either in hand.
  // Anything past that is dropped, not relayed.
  static constexpr double kVoiceFramesPerSecond = 50;
  static constexpr double kVoiceBytesPerSecond = 16000;
  static constexpr double kVoiceBurstSeconds = 0.5;
  static constexpr double kRingTime = 10;  // s
  // The player is mobile and the device (0: the held item, else an entity
  // within reach) offers the app.
  bool CanUseApp(std::int32_t entityID, AppIndex app) const;
  std::string GetLatestPlayerProfileURL(const std::string& playerName) const;
  void SvApps(std::int32_t entityID);
  void SvAppContacts(std::int32_t entityID);
  void SvAppBlocked(std::int32_t entityID);
  void SvAppCalls(std::int32_t entityID);
  void SvAppInbox(std::int32_t entityID);
  void SvAppServices(std::int32_t entityID);
  void SvAppDeposit(std::int32_t entityID);
  void SvAppWithdraw(std::int32_t entityID);
  void SvMessage(std::int32_t entityID, const std::string& playerName);
  void SvAddContact(std::int32_t entityID, const std::string& nameOrID);
  void SvAddBlocked(std::int32_t entityID, const std::string& nameOrID);
  void SvRemoveContact(std::int32_t entityID, const std::string& playerName);
  void SvRemoveBlocked(std::int32_t entityID, const std::string& playerName);
  // True when the name was newly added.
  bool SvAddToSet(const std::string& nameOrID, std::vector<std::string>& set);
  void SvAddMessage(std::int32_t entityID, const std::string& other, const std::string& message);
  void SvReadMessage(std::int32_t entityID, const std::string& playerName);
  void SvReadAll(std::int32_t entityID);
  void SvCall(std::int32_t entityID, const std::string& playerName);
  void SvCallAccept();
  void SvCallReject();
  void SvDeposit(std::int32_t entityID, std::int32_t amount);
  void SvWithdraw(std::int32_t entityID, std::int32_t amount);
  void SvVoiceChat(std::span<const std::uint8_t> voiceData);
  void SvServiceCall(std::uint8_t jobIndex);
  // Stores one message for one owner (live or loaded from the database);
  // the change of the owner's unread total.
  static int RecordMessage(const std::string& playerName, const std::string& profileURL,
                           const std::string& message, bool self, engine::Json& conversations,
                           std::vector<std::string>& messengers);
  void MissedCallMessage(ShPlayer* other);
  // The caller's routine: rings for 10 s, then carries the call.
  engine::Routine StartCall(std::int32_t entityID, engine::Handle<ShPlayer> other,
                            std::int32_t phoneIndex);
  void AppendCall(ShPlayer* other, bool success);
  void AppendCall(const std::string& otherName, const std::string& otherProfile, bool success);
  void AppendTransaction(std::int32_t amount);
  void CleanupCall(ShPlayer* other);
  void CleanupCall() override;
  // Marks one conversation read.
  void ReadMessages(engine::Json& conversation);
  // ---- Transports (SvPlayer_Transport.cpp) ----
  // Buys a transport that is for sale and has no owner.
  void SvBuyTransport(std::int32_t transportID);
  // The owner locks or unlocks its transport.
  void SvTransportState(std::int32_t transportID, bool locked);
  // The driver of an emergency vehicle switches its siren.
  void SvSetSiren(bool setting);
  // Into the first owned garage within reach, or out of the garage the
  // player stands in; null when the ID named no transport.
  void SvParkInside(ShTransport* transport);
  void SvParkOutside(ShTransport* transport);
  // ---- Votes (SvPlayer_Votes.cpp) ----
  // Starts a vote of that kind on the argument; every refusal is silent.
  void SvStartVote(int voteIndex, int ID);
  // Answers the running vote, once per side.
  void SvVoteYes();
  void SvVoteNo();

  // ---- Minigames (SvPlayer_Minigames.cpp) ----
  // The player's current game or none; one at a time. Shared, so a move
  // keeps its game while a plugin's handler of the end replaces it.
  std::shared_ptr<Minigame> minigame;
  // For plugins: a new game replaces the current one (without its end or
  // an event), starts and is shown to the player.
  void StartHackingMenu(const std::string& title, int targetID, const std::string& menuID,
                        const std::string& optionID, float difficulty);
  void StartCrackingMenu(const std::string& title, int targetID, const std::string& menuID,
                         const std::string& optionID, float difficulty);
  // Drops the game silently; with sendToSelf the player's menu closes.
  void SvMinigameStop(bool sendToSelf) override;
  // The client's moves, each into a game of its kind only.
  void SvHackingProbe(engine::Vector2 location);
  void SvHackingMark(engine::Vector2 location);
  void SvCrackAttempt(float attempt);

  SvManager* Manager() const;
  // Whether a warning this player's requests caused may be logged now: a
  // few pass, then one line every 10 s counts those held back.
  bool MayWarn();
  bool IsHuman() const;
  // The connection's address; empty without one.
  std::string AddressText() const;

 private:
  // What the player was shown, so answers naming anything else are refused.
  struct ShownMenu {
    enum class Kind { None, Text, Option, Input } kind = Kind::None;
    std::string menuID;
    int targetID = 0;
    std::vector<std::string> options;
    std::vector<std::string> actions;
  };
  struct ShownPanel {
    bool shown = false;
    std::string menuID;
    std::vector<std::string> options;
  };
  engine::Routine InitializeSectorsDelay();
  engine::Routine JailTimer(float jailTime);
  int jailTimer_ = 0;
  engine::Routine ProgressRoutine(engine::Handle<ShEntity> target);
  engine::Routine HandleGoalMarker();
  engine::Routine HandleSelfMarker();
  int selfMarkerRoutine_ = 0;
  int goalMarkerRoutine_ = 0;
  void SendPermissions();
  void ApplySecondFrame(SvManager& manager);

  // Inventory and shops: how the open entity was opened.
  void SetOpenMode(InventoryMode mode);
  // Closes the open entity only (a trade is called off); the player's own
  // viewers stay.
  void CloseOpenEntity();
  InventoryMode openMode_ = InventoryMode::None;
  engine::Handle<ShEntity> openModeEntity_;
  // Trade: a computer-controlled partner prices its money offer anew.
  void RepriceOffer(ShPlayer& buyer);
  LogLimiter warnings_;
  // Voice: frames and bytes in hand, filled at the codec's rates.
  bool TakeVoice(std::size_t bytes);
  // Poses: game times of the last ground contact (or climb) and jump.
  static constexpr double kSupportGrace = 0.5;  // s after leaving the ground
  static constexpr double kJumpRise = 1.5;      // s after a jump
  static constexpr float kFreeRise = 0.2f;      // m a report may rise unsupported
  static constexpr float kPathLift = 0.5f;      // m above the feet
  static constexpr float kPathMin = 0.05f;      // m: shorter moves are not traced
  double lastSupport_ = -1e9;
  double lastJump_ = -1e9;
  double voiceFrames_ = kVoiceFramesPerSecond * kVoiceBurstSeconds;
  double voiceBytes_ = kVoiceBytesPerSecond * kVoiceBurstSeconds;
  double voiceAt_ = -1;
  // A table of the trade changed: both confirmations are void, and both
  // sides are told.
  void OffersChanged(SvPlayer& partnerSv);
  // Phone and bank.
  engine::Json ContactList(std::vector<std::string>& set);
  void SendBankScreen(std::int32_t entityID, bool deposit);
  int callRoutine_ = 0;

  ShownMenu shownMenu_;
  ShownPanel shownPanel_;
  bool readyRaised_ = false;
  std::vector<std::uint8_t> permissionBytes_;
};

}  // namespace qw
