// The messages a client receives that the server sends today, one
// definition each (see Wire.h for the form). Ids travel first; fields
// follow in the order Fields lists them.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"
#include "foundation/SizedArray.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// ---- entities --------------------------------------------------------------

// Entity records. An entity travels as one record per level of its class
// chain, base level first: each server level appends its own after its
// base's (SvEntity::InitializeParameters, SvEntity::RefreshActivateArgs),
// and each client level reads its own after its base's (ClEntityData,
// ClActivateEntity). A record carries no length: the receiver knows the
// levels from the entity's class.

// AddEntity, entity level.
struct EntityRecord {
  std::int32_t index = 0;  // template index
  std::int32_t entityID = 0;
  Text dynamicActions;  // JSON object of event name to label
  template <class V>
  void Fields(V& v) {
    v(index, entityID, dynamicActions);
  }
};

// AddEntity, scalable level (and doors, triggers above it).
struct ScalableRecord {
  engine::Vector3 localScale;
  template <class V>
  void Fields(V& v) {
    v(localScale);
  }
};

// AddEntity, apartment level (after the door's).
struct ApartmentRecord {
  std::int32_t limit = 0;
  template <class V>
  void Fields(V& v) {
    v(limit);
  }
};

// AddEntity, trigger level (after the scalable's).
struct TriggerRecord {
  engine::Color color;
  template <class V>
  void Fields(V& v) {
    v(color);
  }
};

// AddEntity, death zone level (after the entity's).
struct DeathZoneRecord {
  float radius = 0;
  template <class V>
  void Fields(V& v) {
    v(radius);
  }
};

// AddEntity, player level (after the movable's, which add nothing).
struct PlayerRecord {
  bool isHuman = false;
  bool isMain = false;  // the receiver's own player
  Text username;
  Text displayName;
  std::uint8_t job = 0;
  Text profile;
  template <class V>
  void Fields(V& v) {
    v(isHuman, isMain, username, displayName, job, profile);
  }
};

// ActivateEntity, entity level: EntityID, then this.
struct EntityActivation {
  engine::Vector3 position;
  engine::Quaternion rotation;
  bool inPlace = true;  // under the place the message names; public entities
  Bytes parameters;     // animator parameter blob
  Text videoURL;
  float videoStartTime = 0;
  template <class V>
  void Fields(V& v) {
    v(position, rotation, inPlace, parameters, videoURL, videoStartTime);
  }
};

// ActivateEntity, mountable level: who sits in each seat (4 bytes each,
// big-endian IDs, 0 free).
struct MountableActivation {
  Bytes riders;
  template <class V>
  void Fields(V& v) {
    v(riders);
  }
};

// ActivateEntity, physical level (destroyables add nothing).
struct PhysicalActivation {
  engine::Vector3 velocity;
  engine::Vector3 angularVelocity;
  template <class V>
  void Fields(V& v) {
    v(velocity, angularVelocity);
  }
};

// ActivateEntity, movable level.
struct MovableActivation {
  float health = 0;
  template <class V>
  void Fields(V& v) {
    v(health);
  }
};

// ActivateEntity, transport level.
struct TransportActivation {
  std::uint8_t state = 0;  // EntityState
  template <class V>
  void Fields(V& v) {
    v(state);
  }
};

// ActivateEntity, emergency vehicle level (after the vehicle's, which add
// nothing to the transport's).
struct EmergencyVehicleActivation {
  bool siren = false;
  template <class V>
  void Fields(V& v) {
    v(siren);
  }
};

// ActivateEntity, explosive level (after the thrown body's, which add
// nothing to the physical's).
struct ExplosionActivation {
  bool armed = false;
  template <class V>
  void Fields(V& v) {
    v(armed);
  }
};

// ActivateEntity, vault level (after the entity's).
struct VaultActivation {
  std::uint8_t vaultState = 0;
  template <class V>
  void Fields(V& v) {
    v(vaultState);
  }
};

// ActivateEntity, territory level (after the entity's).
struct TerritoryActivation {
  std::uint8_t ownerIndex = 0;
  std::uint8_t attackerIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(ownerIndex, attackerIndex);
  }
};

// ActivateEntity, player level (after the movable's).
struct PlayerActivation {
  std::int32_t equipableIndex = 0;  // held item's template, 0 none
  Bytes attachments;
  bool underbarrel = false;
  Bytes wearables;
  bool pointing = false;
  std::uint8_t mode = 0;          // MoveMode
  std::int32_t mountID = 0;       // 0 when not mounted
  std::uint8_t seatOrStance = 0;  // the seat when mounted, else the stance
  template <class V>
  void Fields(V& v) {
    v(equipableIndex, attachments, underbarrel, wearables, pointing, mode, mountID, seatOrStance);
  }
};

// One entity's records.
struct AddEntity {
  static constexpr ClPacket kId = ClPacket::AddEntity;
  template <class V>
  void Fields(V&) {}
};

// The records of entities back to back, as many as fit one packet.
struct AddEntityArray {
  static constexpr ClPacket kId = ClPacket::AddEntityArray;
  template <class V>
  void Fields(V&) {}
};

struct DestroyEntity {
  static constexpr ClPacket kId = ClPacket::DestroyEntity;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The place the receiver is in, then per entity its EntityID and its
// activation records.
struct ActivateEntity {
  static constexpr ClPacket kId = ClPacket::ActivateEntity;
  std::int32_t placeIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(placeIndex);
  }
};

// One EntityID record per entity that leaves the receiver's view.
struct DeactivateEntity {
  static constexpr ClPacket kId = ClPacket::DeactivateEntity;
  template <class V>
  void Fields(V&) {}
};

struct EntityID {
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// One PoseRecord per moving entity. Senders copy whole records made
// beforehand (the bulk path); PoseRecord is their layout.
struct UpdateSmooth {
  static constexpr ClPacket kId = ClPacket::UpdateSmooth;
  template <class V>
  void Fields(V&) {}
};

struct PoseRecord {
  static constexpr int kSize = 4 + 12 + 16;
  std::int32_t entityID = 0;
  engine::Vector3 position;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(entityID, position, rotation);
  }
};

struct Restore {
  static constexpr ClPacket kId = ClPacket::Restore;
  std::int32_t entityID = 0;
  engine::Vector3 position;
  engine::Quaternion rotation;
  std::int32_t placeIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, position, rotation, placeIndex);
  }
};

struct Relocate {
  static constexpr ClPacket kId = ClPacket::Relocate;
  std::int32_t entityID = 0;
  engine::Vector3 position;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(entityID, position, rotation);
  }
};

// The receiver's own controlled entity is put back where the server has it.
struct RepositionSelf {
  static constexpr ClPacket kId = ClPacket::RepositionSelf;
  engine::Vector3 position;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(position, rotation);
  }
};

// An entity spawns at a pose in a place.
struct Spawn {
  static constexpr ClPacket kId = ClPacket::Spawn;
  std::int32_t entityID = 0;
  engine::Vector3 position;
  engine::Quaternion rotation;
  std::int32_t placeIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, position, rotation, placeIndex);
  }
};

// An impulse on the receiver's controlled body.
struct Force {
  static constexpr ClPacket kId = ClPacket::Force;
  engine::Vector3 force;
  template <class V>
  void Fields(V& v) {
    v(force);
  }
};

// ---- inventories -----------------------------------------------------------

struct TransferItem {
  static constexpr ClPacket kId = ClPacket::TransferItem;
  std::uint8_t deltaType = 0;  // DeltaInv viewer code
  std::int32_t itemIndex = 0;
  std::int32_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(deltaType, itemIndex, amount);
  }
};

// ---- player records ---------------------------------------------------------

// The injury at that position of the receiver's own list has healed.
struct RemoveInjury {
  static constexpr ClPacket kId = ClPacket::RemoveInjury;
  std::int32_t index = 0;
  template <class V>
  void Fields(V& v) {
    v(index);
  }
};

struct UpdateShopValue {
  static constexpr ClPacket kId = ClPacket::UpdateShopValue;
  std::int32_t itemIndex = 0;
  std::int32_t value = 0;
  template <class V>
  void Fields(V& v) {
    v(itemIndex, value);
  }
};

struct Shopping {
  static constexpr ClPacket kId = ClPacket::Shopping;
  std::int32_t entityID = 0;
  SizedArray shop;
  template <class V>
  void Fields(V& v) {
    v(entityID, shop);
  }
};

// ---- animators, video, actions ---------------------------------------------

struct AnimatorEnabled {
  static constexpr ClPacket kId = ClPacket::AnimatorEnabled;
  std::int32_t entityID = 0;
  bool enabled = false;
  template <class V>
  void Fields(V& v) {
    v(entityID, enabled);
  }
};

// parameterHash: the string hash of the parameter's name.
struct AnimatorFloat {
  static constexpr ClPacket kId = ClPacket::AnimatorFloat;
  std::int32_t entityID = 0;
  std::int32_t parameterHash = 0;
  float value = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, parameterHash, value);
  }
};

struct AnimatorInt {
  static constexpr ClPacket kId = ClPacket::AnimatorInt;
  std::int32_t entityID = 0;
  std::int32_t parameterHash = 0;
  std::int32_t value = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, parameterHash, value);
  }
};

struct AnimatorBool {
  static constexpr ClPacket kId = ClPacket::AnimatorBool;
  std::int32_t entityID = 0;
  std::int32_t parameterHash = 0;
  bool value = false;
  template <class V>
  void Fields(V& v) {
    v(entityID, parameterHash, value);
  }
};

// The trigger's name itself, not its hash.
struct AnimatorTrigger {
  static constexpr ClPacket kId = ClPacket::AnimatorTrigger;
  std::int32_t entityID = 0;
  Text name;
  template <class V>
  void Fields(V& v) {
    v(entityID, name);
  }
};

// The animator state blob: 9-byte records of layer, state hash and time.
struct AnimatorState {
  static constexpr ClPacket kId = ClPacket::AnimatorState;
  std::int32_t entityID = 0;
  SizedArray state;
  template <class V>
  void Fields(V& v) {
    v(entityID, state);
  }
};

struct VideoPlay {
  static constexpr ClPacket kId = ClPacket::VideoPlay;
  std::int32_t entityID = 0;
  Text url;
  float startTime = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, url, startTime);
  }
};

struct VideoStop {
  static constexpr ClPacket kId = ClPacket::VideoStop;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

struct AddDynamicAction {
  static constexpr ClPacket kId = ClPacket::AddDynamicAction;
  std::int32_t entityID = 0;
  Text eventName;
  Text label;
  template <class V>
  void Fields(V& v) {
    v(entityID, eventName, label);
  }
};

struct RemoveDynamicAction {
  static constexpr ClPacket kId = ClPacket::RemoveDynamicAction;
  std::int32_t entityID = 0;
  Text eventName;
  template <class V>
  void Fields(V& v) {
    v(entityID, eventName);
  }
};

struct DrawLine {
  static constexpr ClPacket kId = ClPacket::DrawLine;
  engine::Vector3 start;
  engine::Vector3 end;
  engine::Color color;
  float duration = 0;
  template <class V>
  void Fields(V& v) {
    v(start, end, color, duration);
  }
};

// ---- joining ---------------------------------------------------------------

// The asset-pack keys offered to the client's platform, in load order.
struct TransferInfo {
  static constexpr ClPacket kId = ClPacket::TransferInfo;
  TextList assetKeys;
  Text mapHash;
  std::int32_t httpPort = 0;
  bool https = false;
  bool cef = false;
  template <class V>
  void Fields(V& v) {
    v(assetKeys, mapHash, httpPort, https, cef);
  }
};

// The job table as a JSON array.
struct JobData {
  static constexpr ClPacket kId = ClPacket::JobData;
  Text jobs;
  template <class V>
  void Fields(V& v) {
    v(jobs);
  }
};

// A file is coming: its size in bytes.
struct LoadingMenu {
  static constexpr ClPacket kId = ClPacket::LoadingMenu;
  std::int32_t size = 0;
  template <class V>
  void Fields(V& v) {
    v(size);
  }
};

// One chunk of an asset pack.
struct AssetData {
  static constexpr ClPacket kId = ClPacket::AssetData;
  Bytes chunk;
  template <class V>
  void Fields(V& v) {
    v(chunk);
  }
};

// One chunk of the map.
struct MapData {
  static constexpr ClPacket kId = ClPacket::MapData;
  Bytes chunk;
  template <class V>
  void Fields(V& v) {
    v(chunk);
  }
};

struct FinishedData {
  static constexpr ClPacket kId = ClPacket::FinishedData;
  template <class V>
  void Fields(V&) {}
};

// The skin names to choose from.
struct RegisterMenu {
  static constexpr ClPacket kId = ClPacket::RegisterMenu;
  TextList skins;
  template <class V>
  void Fields(V& v) {
    v(skins);
  }
};

struct RegisterFail {
  static constexpr ClPacket kId = ClPacket::RegisterFail;
  Text message;
  template <class V>
  void Fields(V& v) {
    v(message);
  }
};

// ---- voice ---------------------------------------------------------------------

// A nearby player's voice frame.
struct VoiceChat {
  static constexpr ClPacket kId = ClPacket::VoiceChat;
  std::int32_t speakerID = 0;
  Bytes frame;
  template <class V>
  void Fields(V& v) {
    v(speakerID, frame);
  }
};

// The voice of the other party of the local player's phone call.
struct VoiceCall {
  static constexpr ClPacket kId = ClPacket::VoiceCall;
  Bytes frame;
  template <class V>
  void Fields(V& v) {
    v(frame);
  }
};

// ---- world clock and environment --------------------------------------------

// The world clock, every 5 s.
struct UpdateTime {
  static constexpr ClPacket kId = ClPacket::UpdateTime;
  float time = 0;
  template <class V>
  void Fields(V& v) {
    v(time);
  }
};

struct TimeInfo {
  static constexpr ClPacket kId = ClPacket::TimeInfo;
  float dayLength = 0;
  float timeScale = 0;
  template <class V>
  void Fields(V& v) {
    v(dayLength, timeScale);
  }
};

// Back to the client's own day and weather cycle.
struct DefaultEnvironment {
  static constexpr ClPacket kId = ClPacket::DefaultEnvironment;
  template <class V>
  void Fields(V&) {}
};

// A fixed environment; the colours without alpha.
struct CustomEnvironment {
  static constexpr ClPacket kId = ClPacket::CustomEnvironment;
  float dayFraction = 0, weatherFraction = 0;
  float skyR = 0, skyG = 0, skyB = 0;
  float cloudR = 0, cloudG = 0, cloudB = 0;
  float waterR = 0, waterG = 0, waterB = 0;
  float cloudHeight = 0;
  template <class V>
  void Fields(V& v) {
    v(dayFraction, weatherFraction, skyR, skyG, skyB, cloudR, cloudG, cloudB, waterR, waterG,
      waterB, cloudHeight);
  }
};

// ---- messages, chat and server-opened dialogs -------------------------------

// A chat line (global or local) of the player with the speaker's ID.
struct ChatMessage {
  std::int32_t speakerID = 0;
  Text text;
  template <class V>
  void Fields(V& v) {
    v(speakerID, text);
  }
};
struct GlobalChatMessage : ChatMessage {
  static constexpr ClPacket kId = ClPacket::GlobalChatMessage;
};
struct LocalChatMessage : ChatMessage {
  static constexpr ClPacket kId = ClPacket::LocalChatMessage;
};

struct Counter {
  static constexpr ClPacket kId = ClPacket::Counter;
  std::int32_t count = 0;
  template <class V>
  void Fields(V& v) {
    v(count);
  }
};

struct StopCounter {
  static constexpr ClPacket kId = ClPacket::StopCounter;
  template <class V>
  void Fields(V&) {}
};

struct ShowTimer {
  static constexpr ClPacket kId = ClPacket::ShowTimer;
  float seconds = 0;
  template <class V>
  void Fields(V& v) {
    v(seconds);
  }
};

struct DestroyTimer {
  static constexpr ClPacket kId = ClPacket::DestroyTimer;
  template <class V>
  void Fields(V&) {}
};

}  // namespace qw::msg::cl
