// The shared model of every human player, computer-controlled character
// and animal: a movable body with a character type, the view transform,
// the stance table, movement input and mode, equipment and bindings, worn
// items, stats, injuries, offenses and the wanted level, mount and seat,
// owned apartments and transports and the entity whose inventory it has
// open. The same class runs in both roles and tests the role flags where
// they differ; it reaches its halves through svPlayer and clPlayer.
// ShPlayer.cpp: data, conditions, overrides and life cycle;
// ShPlayer_Body.cpp: stances, colliders, movement and mounting;
// ShPlayer_Records.cpp: injuries, crimes and the wanted level;
// ShPlayer_Equipment.cpp: equipment, bindings and inventory moves.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "entities/core/ShPhysical.h"
#include "foundation/Binding.h"
#include "foundation/ConstantSets.h"
#include "foundation/Injury.h"
#include "foundation/Offense.h"
#include "foundation/StanceType.h"

namespace qw {

class ApartmentPlace;
class ClientPlayerService;
class ServerPlayerService;
class ShApartment;
class ShAttachment;
class ShConsumable;
class ShDeployable;
class ShEquipable;
class ShItem;
class ShRestrained;
class ShTransport;
class ShWeapon;
class ShWearable;
class Template;

// One outfit offered to computer-controlled characters: a wearable
// template name per piece.
struct WearableOptions {
  std::vector<std::string> wearableNames;

  template <class V>
  void VisitFields(V& v) {
    v("wearableNames", wearableNames);
  }
};

class ShPlayer : public ShMovable, public engine::ContactListener {
 public:
  static constexpr float jumpVelocity = 14;  // m/s
  static constexpr float force = 12;         // pull toward the target speed, 1/s
  static constexpr float drag = 1;
  static constexpr float baseWeightLimit = 100;
  static constexpr float backWeightLimit = 200;
  static constexpr int kStanceCount = 17;
  static constexpr int kStatCount = 3;  // hunger, thirst, energy
  static constexpr int kContactCount = 6;
  static constexpr int kBindingCount = 2;
  static constexpr int kLayerChangeSteps = 2;
  static constexpr float kInjuryCap = 100;
  static constexpr float kInjuryStep = 5;    // s between healing steps
  static constexpr float kWantedUnit = 360;  // s of adjusted expiration per star
  static constexpr int kMaxWanted = 5;
  static constexpr float kWaterlineDrop = 1.9f;  // m below the eyes
  static constexpr float kDismountSide = 4;      // m
  // The five collider layers a player's colliders move between.
  static constexpr int kHiddenRiderLayer = LayerIndex::UI;
  static constexpr int kFirstPersonLayer = LayerIndex::playerFP;
  static constexpr int kFirstPersonMountedLayer = LayerIndex::onlyRaycastFP;
  static constexpr int kBodyLayer = LayerIndex::player;
  static constexpr int kBodyMountedLayer = LayerIndex::onlyRaycast;
  // Healing per effect every 5 s (Temporary, Drugged, Pain, Bloodloss,
  // Fracture: a fracture never heals by itself).
  static constexpr std::array<int, 5> injuryDecay{20, 4, 2, 1, 0};

  // ---- data model, in declaration order ----
  CharacterType characterType = CharacterType::Human;  // template setting
  std::array<StanceType, kStanceCount> stances{};
  engine::Transform* rotationT = nullptr;  // the view (head); template path rotationT
  ClientPlayerService* clPlayer = nullptr;
  ServerPlayerService* svPlayer = nullptr;
  std::string hands;      // template setting: bare-hands weapon template
  std::string surrender;  // template setting: surrender item template
  engine::Handle<ShPlayer> specPlayer;
  std::string username;
  std::string displayName;
  std::vector<WearableOptions> wearableOptions;  // template setting
  engine::CapsuleCollider* capsule = nullptr;    // template path capsule (empty: on the root)
  // Item class (the template's shared class name) to the template index of
  // one carried item of exactly that class.
  std::map<std::string, int32_t> cachedItems;
  bool boss = false;  // template setting
  // x forward (+) and back, y up and down (transports), z left (+) and right.
  engine::Vector3 input;
  uint8_t mode = MoveMode::Normal;
  bool pointing = false;
  bool armSway = false;
  std::array<Binding, kBindingCount> bindings{};
  engine::Handle<ShEquipable> curEquipable;
  std::array<engine::Handle<ShWearable>, kWearableSlotCount> curWearables{};
  std::vector<Offense> offenses;
  engine::Transform* weaponBone = nullptr;  // template path weaponBone
  engine::Handle<ShMountable> curMount;
  engine::Transform* curMountT = nullptr;
  uint8_t seat = 0;
  StanceType stance;
  float armorLevel = 0;
  engine::Collider* headCollider = nullptr;
  engine::BoxCollider* shieldCollider = nullptr;
  std::array<float, kStatCount> stats{1, 1, 1};
  bool lockedTrade = false;
  engine::Transform* originT = nullptr;  // template path originT
  bool switching = false;
  int wantedLevel = 0;
  float wantedNormalized = 0;
  int experience = 5;
  int rank = 0;
  float switchFinishTime = 0;
  engine::Handle<ShEntity> otherEntity;
  bool climbing = false;
  engine::Vector3 climbableNormal;
  std::array<float, static_cast<int>(BodyPart::Count)> injuryAmount{};
  std::vector<Injury> injuries;
  uint8_t fireIndex = 0;
  // Owned by the world; the player only records them. The key is the
  // apartment (an ShApartment), the value the player's copy of its interior.
  std::map<ShEntity*, ApartmentPlace*> ownedApartments;
  std::set<ShTransport*> ownedTransports;
  engine::Vector3 relativeVelocity;
  float weight = 0;
  float weightLimit = baseWeightLimit;
  std::array<engine::ContactPoint, kContactCount> contacts{};
  int layerChanged = 0;

  // Template paths of the transforms above.
  std::string rotationTPath, capsulePath, weaponBonePath, originTPath;

  template <class V>
  void VisitFields(V& v) {
    ShMovable::VisitFields(v);
    v("characterType", characterType);
    v("rotationT", rotationTPath);
    v("hands", hands);
    v("surrender", surrender);
    v("wearableOptions", wearableOptions);
    v("capsule", capsulePath);
    v("boss", boss);
    v("weaponBone", weaponBonePath);
    v("originT", originTPath);
  }

  // ---- conditions and accessors ----
  // Virtual where tests and later levels answer them their own way.
  virtual bool InOwnApartment() const;
  int PlaceItemCount() const;
  int GetPlaceItemLimit() const;
  bool IsSeatedFirst() const { return IsMounted() && seat == 0; }
  bool IsMountArmed() const;
  ShMountable* ActiveWeapon() const;
  bool CanFireEquipable() const;
  bool IsDriving() const;
  bool IsFlying() const;
  bool IsPassenger() const { return IsMounted() && !IsDriving(); }
  bool IsDragging() const;
  virtual bool IsHiddenInterior() const;
  ShMountable* GetControlled() const;
  bool IsUp() const { return !IsDown(stance); }
  bool IsMobile() const { return IsUp() && !IsRestrained(); }
  bool IsCapable() const { return !IsRestrained() && !IsDead(); }
  bool CanCrouch() const;
  bool CanJump() const;
  bool CanDeploy() const;
  bool CanFollow() const;
  bool InventoryLocked() const { return !IsMobile() || otherEntity.Get() != nullptr; }
  bool IsSearchable() const { return IsSurrendered() || IsRestrained(); }
  bool IsKnockedOut() const { return stance.index == StanceIndex::KnockedOut; }
  bool IsSlow() const { return weight > weightLimit || stats[2] <= 0.25f; }
  bool ValidCollider() const { return layerChanged == 0; }
  float Perlin(float scale) const;
  engine::Vector3 OriginOffset() const;
  // A stance is down when it is a ragdoll stance or Recovering.
  static bool IsDown(const StanceType& s) {
    return s.ragdoll || s.index == StanceIndex::Recovering;
  }
  // The view transform (its rotation is the aim); the main transform when
  // the template has none.
  engine::Transform* ViewT() const { return rotationT ? rotationT : MainT(); }
  // A held weapon may fire while not switching, not sprinting and up; an
  // aimed one not in a stance that faces fixed forward.
  bool CanFireHeld(bool mustAim) const;

  // ---- equipment-facing conditions: their bodies live in
  // ShPlayer_Equipment.cpp (the items they need are that file's) ----
  const Template* Hands() const;
  const Template* Surrender() const;
  const Template* Handcuffs() const;
  // Hands, or the shared default hands when hands names a template that is
  // no weapon (a player always holds something); its template index.
  const Template* HandsOrDefault() const;
  int32_t HandsIndex() const;
  bool CanEquip(const ShEquipable* equipable) const;
  bool CanWear(const ShWearable* wearable) const;
  bool IsRestrained() const;
  bool IsSurrendered() const;
  int CurrentAmmoTotal() const;
  // The transport template of the carried deployable (transports are
  // templates until the transport family is built).
  const Template* GetDeployable() const;
  bool IsBlocking(DamageIndex damageType) const;
  bool IsShielded(DamageIndex damageType, const engine::Collider* collider) const;
  int GetMyItemValue(const ShItem* item) const;
  int GetTotalItemValue(const ShItem* item) const;
  virtual bool CanCollectEntity(const ShEntity& entity) const;
  // curEquipable as the mountable it is (null when nothing is held).
  ShMountable* HeldItem() const;
  // The held item's moveSpeed factor (1 when nothing is held).
  float HeldMoveSpeed() const;
  // The template index of the item worn in a wearable slot, 0 for none.
  int32_t WornIndex(int slot) const;
  // The template of the carried item of exactly that class, or null.
  const Template* GetCachedItem(const std::string& itemClass) const;
  // The held item's fitted attachment of a type, null for any other type.
  ShAttachment* GetAttachment(int attachmentType) const;
  // The ammunition item of the held item or of its underbarrel, 0 for none.
  int32_t GetAmmoItem(bool underbarrel) const;

  // Equipment operations (ShPlayer_Equipment.cpp). Template indices and
  // binding slots may come from the network: unknown ones are refused.
  bool SetEquipable(int32_t equipableIndex, bool resetAmmo);
  bool SetAttachment(int32_t attachmentIndex);
  bool SetWearable(int32_t wearableIndex);
  // The equip delay: switching until 1 s after the last change.
  engine::Routine SetEquipableFinish();
  void Bind(int32_t equipableIndex, uint8_t slot);
  void Unbind(uint8_t slot);
  bool BindAttachment(int32_t attachmentIndex, uint8_t slot);
  bool UnbindAttachment(int32_t attachmentIndex, uint8_t slot);
  void Fire(int32_t mountableIndex);
  void SendFire(int32_t mountableIndex);
  void Consume(int32_t consumableIndex);
  // Bookkeeping after a count change: weight, move mode, ammunition, cache.
  void CheckEquipment(int32_t itemIndex, int change);
  void TransferItem(uint8_t code, int32_t itemIndex, int32_t amount, bool dispatch) override;
  void AddToMyItems(int32_t itemIndex, int32_t amount, bool dispatch) override;
  void RemoveFromMyItems(int32_t itemIndex, int32_t amount, bool dispatch) override;
  void SendSelfTransfer(uint8_t code, int32_t itemIndex, int32_t amount);
  // Client: a removal that arrived before its addition, retried 10 times
  // 0.1 s apart.
  engine::Routine DelayedRemove(int32_t itemIndex, int32_t amount, bool dispatch);
  void FinishTrade(bool accepted);
  // ---- end of the equipment-facing block ----

  // ---- overrides of the entity tree ----
  std::unique_ptr<qw::Parameters> Parameters() const override;
  bool Grounded() const override;
  ShEntity* SpecEntity() override;
  engine::Vector3 Velocity() const override;
  engine::Vector3 GetOrigin() const override;
  engine::Transform* GetRotationT() const override { return ViewT(); }
  engine::Quaternion GetRotation() const override { return ViewT()->rotation(); }
  ShMountable* GetMount() const override;
  ShPlayer* Player() const override { return const_cast<ShPlayer*>(this); }
  float MountHealth() const override;
  engine::Vector3 Waterline() const override;
  void UpdatePhysics() override;
  void CleanUp() override;
  void Restore(engine::Vector3 position, engine::Quaternion rotation,
               engine::Transform* place) override;
  void DestroyExtras() override;
  void SetRotation(engine::Quaternion rotation) override;
  void Destroy() override;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void UpdateMainColliders() override;
  void Initialize() override;
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;
  void SetTransform(engine::Vector3 position, engine::Quaternion rotation,
                    bool zeroVelocity) override;
  bool CanView(const ShPlayer* player) const override;
  void RestoreStats() override;
  void HitEffect(engine::Collider* collider, DamageIndex damageType, engine::Vector3 point,
                 engine::Vector3 normal) override;
  void ShDie(ShPlayer* attacker) override;
  StanceIndex GetStanceIndex() const override { return stance.index; }
  void Mounted(ShPlayer* occupant, int seatIndex) override;
  bool IsAccessible(const ShPlayer* attempter, bool checkOwner) const override;
  void ResetInputs() override;
  void Move() override;
  void MoveControlled() override;
  void UpdateGrounded() override;
  // The contact handler; a first contact counts like a lasting one.
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionEnter(const engine::Collision& collision) override { OnCollisionStay(collision); }

  // ---- body, stances and movement (ShPlayer_Body.cpp) ----
  // The stance table for a character type from the view's start offset S
  // and the capsule's stand size H (height for humans, radius for mobs)
  // and radius.
  static std::array<StanceType, kStanceCount> BuildStances(CharacterType type,
                                                           engine::Vector3 viewOffset,
                                                           float standSize, float radius);
  void SetStance(StanceIndex index);
  void SetStanceColliders(StanceIndex index);
  void SetCapsuleHeight(float size);
  void SetNullMaterial(bool down);
  void UpdateColliderLayer();
  void ZeroInputs() { input = {}; }
  void TrySetInput(float x, float y, float z);
  bool TryUpdateMode(uint8_t newMode);
  void CorrectMoveMode();
  void CancelZoom();
  void Orient(float deltaX, float deltaY);
  void Jump();
  void SetBody();
  // The speed limit L of the walking force (also stored as speedLimit).
  float WalkSpeedLimit() const;
  // The walking force (an acceleration) for the body's forward and right
  // axes, the controller's input, the velocity relative to the ground and
  // the speed limit; before air control and gravity.
  static engine::Vector3 WalkForce(engine::Vector3 fwd, engine::Vector3 right,
                                   engine::Vector3 input, engine::Vector3 velocity, float limit);
  // False (seat 0) when the player may not mount; else true with the free
  // seat nearest to the player (the earlier one on a tie).
  bool CanMount(const ShMountable& mount, bool checkOwner, bool checkRestrained,
                int& outSeat) const;
  virtual bool CanMount(const ShMountable& mount, bool checkOwner, bool checkRestrained) const {
    int unused = 0;
    return CanMount(mount, checkOwner, checkRestrained, unused);
  }
  void Mount(ShMountable* mount, uint8_t seatIndex);
  void Dismount();
  // Where Dismount puts the player.
  engine::Vector3 DismountPoint() const;

  // ---- injuries, crimes and the wanted level (ShPlayer_Records.cpp) ----
  void AddInjury(BodyPart part, BodyEffect effect, uint8_t amount);
  void RemoveInjury(int index);
  void ClearInjuries();
  void UpdateInjuries();
  // The amount an injury has after one healing step, never below 0.
  static uint8_t DecayedAmount(const Injury& injury);
  void AddCrime(uint8_t crimeIndex, ShPlayer* witness);
  void RemoveCrime(int index);
  void ClearCrimes();
  void RemoveWitness(ShPlayer* witness);
  void UpdateWantedLevel(bool reevaluateDisguise);
  // ceil(min(seconds / 360, 5)).
  static int WantedLevelFor(float seconds);
  int GetFineAmount() const;
  // One healing pass over the injuries (the body of Maintenance).
  void HealInjuries();
  engine::Routine InjuryMaintenance();
  engine::Routine ArmSway();

 private:
  void FindTemplateParts();
  void AnchorToGround();
  // Equipment helpers (ShPlayer_Equipment.cpp).
  void StartEquipDelay();
  void UnbindAllAttachments(uint8_t slot);
  bool MayTransferWith(uint8_t code, const ShEntity* other) const;
  void ReportTheft(int32_t itemIndex, ShEntity& other);
  // The inventory a move of that code adds to, if any.
  const Inventory* Receiving(uint8_t code, const ShEntity* other) const;
  void NotifyTransfer(uint8_t code, int32_t itemIndex, int32_t amount, bool dispatch,
                      ShEntity* other);
  int spawnDepth_ = 0;
};

}  // namespace qw
