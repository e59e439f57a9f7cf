// The shared half of every replicated world object (items, doors, vehicles,
// players, markers...): identity, the links to the role halves on the same
// object, place and parent, pose and distance queries, bounds and line of
// sight, the water test, the life cycle common to server and client, and
// the entity's inventories with their blobs and viewers. On a server the
// object carries this component and the server half, on a client this one
// and the client half; the other role's half is never created.
// Main thread only. Created from templates by the server core (server) or
// by the entity messages (client); every entity class derives from it.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/ordered_map.hpp>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "foundation/Enums.h"
#include "foundation/IDCollection.h"
#include "foundation/InventoryItem.h"
#include "foundation/InventoryStruct.h"
#include "foundation/SizedArray.h"
#include "world/PlaceEntity.h"
#include "world/Serialized.h"

namespace qw {

class ClEntity;
class EntityParameters;
class Place;
class ShItem;
class ShManager;
class ShMountable;
class ShPlayer;
class SvEntity;

// Insertion-ordered, as every inventory's order shows in its blobs.
using Inventory = nlohmann::ordered_map<int, InventoryItem>;

class ShEntity : public Serialized, public PlaceEntity {
 public:
  ShEntity();
  ~ShEntity() override;

  ClEntity* clEntity = nullptr;
  SvEntity* svEntity = nullptr;
  engine::Handle<engine::Component> animator;                      // template setting
  bool syncAnimator = false;                                       // template setting
  nlohmann::ordered_map<std::string, std::string> dynamicActions;  // event name to label
  bool isHuman = false;
  float videoStartTime = 0;
  std::string profile;
  bool isWorldEntity = false;
  std::vector<engine::Renderer*> renderers;
  std::vector<AppIndex> availableApps;                // template setting
  InventoryType inventoryType = InventoryType::None;  // template setting
  Inventory myItems;
  Inventory tradeItems;
  IDCollection<ShPlayer> viewers;
  std::vector<engine::Collider*> colliders;
  int32_t ID = 0;
  int32_t index = 0;  // Util::GetPrefabIndex of the template name
  ShManager* manager = nullptr;
  int32_t value = 0;  // template setting
  double spawnTime = 0;
  std::vector<InventoryStruct> collectedItems;  // template setting
  engine::Bounds bounds;
  bool isUnderwater = false;
  float depth = 0;

  template <class V>
  void VisitFields(V& v) {
    v("syncAnimator", syncAnimator);
    v("availableApps", availableApps);
    v("inventoryType", inventoryType);
    v("value", value);
    v("collectedItems", collectedItems);
  }

  // Serialized: entities never travel in the client map stream.
  bool SendInitial() const override { return false; }
  // An EntityParameters record: the server half's data and, for an
  // inventory, its loot options.
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
  void CheckSave() override;

  // PlaceEntity
  int32_t TemplateIndex() const override { return index; }
  bool IsOutside() const override;
  bool IsPlayer() const override { return Player() != nullptr; }

  // Properties, in slot order.
  virtual bool IsDead() const { return false; }
  virtual bool SyncTransform() const { return false; }
  virtual bool Grounded() const { return true; }
  virtual ShEntity* SpecEntity() { return this; }
  virtual engine::Vector3 Velocity() const { return {}; }
  virtual engine::Vector3 GetOrigin() const;
  virtual engine::Transform* GetRotationT() const { return MainT(); }
  // The world rotation of GetRotationT. An override must keep it so: the
  // position pass reads that transform's rotation directly.
  virtual engine::Quaternion GetRotation() const;
  virtual ShMountable* GetMount() const { return nullptr; }
  virtual ShPlayer* Player() const { return nullptr; }
  virtual float MountHealth() const { return 0; }
  virtual const std::vector<InventoryStruct>& CollectedItems() const { return collectedItems; }
  virtual float ProcessDuration() const;
  virtual engine::Vector3 Waterline() const { return GetOrigin(); }
  // The water test.
  virtual void UpdatePhysics();
  virtual void CleanUp();
  virtual void Restore(engine::Vector3 position, engine::Quaternion rotation,
                       engine::Transform* place);
  virtual void DestroyExtras();
  virtual void SetRotation(engine::Quaternion rotation);
  virtual void Destroy();
  // roleManager: the server manager on a server, the client manager on a client.
  virtual void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager);
  virtual void UpdateMainColliders();
  virtual void Initialize();
  virtual void Spawn(engine::Vector3 position, engine::Quaternion rotation,
                     engine::Transform* place);
  virtual void SetTransform(engine::Vector3 position, engine::Quaternion rotation,
                            bool zeroVelocity);
  virtual void TransferItem(uint8_t deltaType, int32_t itemIndex, int32_t amount, bool dispatch);
  virtual void AddToMyItems(int32_t itemIndex, int32_t amount, bool dispatch);
  virtual void RemoveFromMyItems(int32_t itemIndex, int32_t amount, bool dispatch);
  virtual bool CanView(const ShPlayer* player) const;
  // Answered by the levels above.
  // ShDestroyable answers true: it has health and takes damage.
  virtual bool IsDestroyable() const { return false; }
  // ShPhysical answers true: a rigid body moves it.
  virtual bool IsPhysical() const { return false; }
  // ShPhysical answers whether its rigid body is kinematic.
  virtual bool IsKinematic() const { return false; }

  // Server timed life (world/SvEntityLife.cpp): the restock of a
  // respawnable inventory every 60 s and the animator state every 1 s.
  virtual engine::Routine RestockItems();
  virtual engine::Routine SyncAnimator();
  // Waits a second, then lets the colliders of this entity and of other
  // collide again.
  engine::Routine ResetCollisions(engine::Handle<ShEntity> other);

  // Identity and role.
  bool IsClientMain() const;
  bool SpecSelf() { return SpecEntity() == this; }
  bool IsMounted() const;

  // Place and parent.
  engine::Transform* GetParent() const;
  void SetParent(engine::Transform* parent);
  int GetPlaceIndex() const;
  Place* GetPlace() const;
  bool InApartment() const;

  // Pose and distance (world space, metres).
  engine::Vector3 GetPosition() const;
  void SetPosition(engine::Vector3 position);
  engine::Transform* GetPositionT() const { return MainT(); }
  float Distance(const ShEntity& other) const;
  float Distance(engine::Vector3 point) const;
  float DistanceSqr(const ShEntity& other) const;
  float DistanceSqr(engine::Vector3 point) const;
  float GetLocalY(engine::Vector3 point) const;
  float GetFlatAngle(engine::Vector3 point) const;
  void SetPositionSafe(engine::Vector3 target);

  // Bounds and sight.
  engine::Bounds GetWorldBounds() const;
  bool InActionRange(const ShEntity& other) const;
  bool CanSee(engine::Vector3 point, float distance) const;
  bool CanSeeEntity(const ShEntity& other, float range) const;

  // Inventories (world/ShEntityInventory.cpp).
  bool HasInventory() const { return inventoryType != InventoryType::None; }
  bool Shop() const { return inventoryType == InventoryType::Shop; }
  bool HasItem(int32_t itemIndex) const { return myItems.find(itemIndex) != myItems.end(); }
  bool HasItem(const ShItem& item) const;
  static int32_t ItemCount(const Inventory& inventory, int32_t itemIndex);
  // Whether amount more of the item keeps its count in the 32-bit range.
  static bool Fits(const Inventory& inventory, int32_t itemIndex, int32_t amount);
  // Whether every entry of the offer fits into the own items.
  bool CanTake(const Inventory& offer) const;
  int32_t MyItemCount(int32_t itemIndex) const { return ItemCount(myItems, itemIndex); }
  int32_t MyItemCount(const ShEntity& item) const { return MyItemCount(item.index); }
  int32_t TradeItemCount(int32_t itemIndex) const { return ItemCount(tradeItems, itemIndex); }
  int32_t TradeItemCount(const ShEntity& item) const { return TradeItemCount(item.index); }
  int32_t MyMoneyCount() const;
  int32_t TradeMoneyCount() const;
  int32_t InventoryValue() const;
  // Server only: the shop deals in the item.
  bool ShopCanBuy(int32_t itemIndex) const;
  bool CanCrack(const ShPlayer* player) const;
  void AddToInventory(Inventory& inventory, int32_t itemIndex, int32_t amount);
  void RemoveFromInventory(Inventory& inventory, int32_t itemIndex, int32_t amount);
  void AddToTradeItems(int32_t itemIndex, int32_t amount) {
    AddToInventory(tradeItems, itemIndex, amount);
  }
  void RemoveFromTradeItems(int32_t itemIndex, int32_t amount) {
    RemoveFromInventory(tradeItems, itemIndex, amount);
  }
  void TransferItem(uint8_t deltaType, const ShEntity& item, int32_t amount, bool dispatch) {
    TransferItem(deltaType, item.index, amount, dispatch);
  }
  void TransferMoney(uint8_t deltaType, int32_t amount, bool dispatch);
  // Server: tells the viewers (all but ignored) of a change.
  void SendViewerDelta(uint8_t viewerCode, int32_t itemIndex, int32_t amount,
                       const ShPlayer* ignored);
  void ClearAllViewers();
  void RemoveViewer(ShPlayer* player);

  // Blobs (big-endian 32-bit fields).
  std::vector<uint8_t> SerializeMyItems() const;
  // A blob whose length is not a whole number of elements is refused whole
  // (InventoryBlobError) and leaves the inventory as it was.
  void DeserializeMyItems(const std::vector<uint8_t>* bytes);
  SizedArray SerializeShop() const;
  void DeserializeShop(const std::vector<uint8_t>* bytes);

  // The template index of the money item.
  int32_t MoneyIndex() const;

  // Finds the halves on the object and links them both ways (done by
  // PreInitialize; creators that set up a half before call it first).
  void LinkHalves();

 protected:
  // The server half's data and, for an inventory, its loot options into a
  // record of this level or one above it.
  void CaptureEntity(EntityParameters& record) const;

 private:
  void StopRoutinesOfHalves();
};

// A malformed inventory or shop blob: its length is no whole number of
// elements. Nothing of it was applied.
class InventoryBlobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The unit trade price of an item of base price value when count units are
// held by the trading side: markup 1.5 when the shop sells, falling slowly
// with the stock.
int ItemTradeValue(int32_t value, int32_t count, bool markup);

}  // namespace qw
