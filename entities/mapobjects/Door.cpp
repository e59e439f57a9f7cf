/*
 * Links doors in pairs across places and builds purchasable apartments on top of them.
 * LinkDoorHalves ties the shared object to its server and client halves; the key and the link then
 * live in the server half, or in kept without one. Client actions only send requests. On the
 * server, SvSetApartmentOwner turns a purchase into a cloned interior, recorded both in the
 * apartment's clones and with the buyer.
 */
#include "entities/mapobjects/Door.h"

#include "engine/log/Log.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPlayer.h"
#include "foundation/messages/ToClientProperty.h"
#include "foundation/messages/ToServerProperty.h"
#include "world/ApartmentPlace.h"
#include "world/EntityParameters.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

// ---- ShDoor ----

void ShDoor::Awake() {
  ShScalable::Awake();
  LinkDoorHalves();
  if (!spawnPointPath.empty()) {
    spawnPoint = MainT()->Find(spawnPointPath);
    if (!spawnPoint) engine::Log::Warn("[SM] {0} has no object {1}", Go()->name(), spawnPointPath);
  }
}

void ShDoor::PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) {
  ShScalable::PreInitialize(id, sharedManager, roleManager);
  LinkDoorHalves();
}

// Run at Awake, in PreInitialize and when a record is applied, so it must bear repeating: a half
// that is absent at one call leaves a null pointer that a later call can fill.
void ShDoor::LinkDoorHalves() {
  LinkHalves();
  svDoor = dynamic_cast<SvDoor*>(svEntity);
  if (svDoor) svDoor->door = this;
  if (auto* cl = dynamic_cast<ClDoor*>(clEntity)) cl->door = this;
}

ShDoor* ShDoor::Other() const { return svDoor ? svDoor->other.Get() : kept.other.Get(); }

PlaceEntity* ShDoor::LinkedDoor() const { return Other(); }

void ShDoor::SetLinkedDoor(PlaceEntity* door) {
  // Looks for the server half once more, since Other() reads the link from there whenever svDoor
  // is set.
  if (!svDoor) LinkDoorHalves();
  auto* other = dynamic_cast<ShDoor*>(door);
  if (svDoor)
    svDoor->other = other;
  else
    kept.other = other;
}

void ShDoor::CaptureDoor(DoorParameters& record) const {
  CaptureScalable(record);
  if (svDoor) {
    // The stored flag and index stand in when no template was found: a record with key index 57
    // and no such item leaves key null, yet saves true and 57 again.
    record.hasKey = svDoor->key || svDoor->hasKey;
    record.keyIndex = svDoor->key ? svDoor->key->index : svDoor->keyIndex;
  } else {
    record.hasKey = kept.hasKey;
    record.keyIndex = kept.keyIndex;
  }
  if (ShDoor* other = Other()) {
    record.hasOther = true;
    record.otherIndex = other->GetChildIndex();
  }
}

std::unique_ptr<qw::Parameters> ShDoor::Parameters() const {
  auto record = std::make_unique<DoorParameters>(*Go());
  CaptureDoor(*record);
  return record;
}

void ShDoor::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  LinkDoorHalves();
  ShScalable::ApplyParameters(record, scene);
  const auto* r = dynamic_cast<const DoorParameters*>(&record);
  if (!r) return;
  kept.hasKey = r->hasKey;
  kept.keyIndex = r->keyIndex;
  if (svDoor) {
    svDoor->hasKey = r->hasKey;
    svDoor->keyIndex = r->keyIndex;
    svDoor->key = nullptr;
    if (SceneManager* sm = SceneManager::Current(); sm && r->hasKey)
      svDoor->key = sm->GetEntity<ShItem>(r->keyIndex);
  }
  // The old link goes first, so a record that names no other door leaves this one unlinked.
  SetLinkedDoor(nullptr);
  // The callback holds a handle instead of this, so a door destroyed before the call is skipped.
  engine::Handle<ShDoor> self(this);
  r->LinkOther(scene, [self](Serialized* found) {
    // Anything but a door links none.
    if (ShDoor* me = self.Get()) me->SetLinkedDoor(dynamic_cast<ShDoor*>(found));
  });
}

void ShDoor::CheckSave() {
  ShScalable::CheckSave();
  if (!Other())
    engine::Log::Error("[BLDR] {0} missing Other Door reference {1}", Go()->name(), LogPosition());
}

// ---- ClDoor ----

void ClDoor::RefreshActions() {
  actions->emplace_back(
      ButtonIndex::Door, [this] { return EnterDoorTest(); }, [this] { EnterDoorAction(); });
  ClScalable::RefreshActions();
}

bool ClDoor::EnterDoorTest() const {
  ShPlayer* p = LocalPlayer();
  return p && !p->IsRestrained();
}

void ClDoor::EnterDoorAction() { SendEntityRequest<msg::sv::EnterDoor>(); }

// ---- ShApartment ----

void ShApartment::LinkDoorHalves() {
  ShDoor::LinkDoorHalves();
  svApartment = dynamic_cast<SvApartment*>(svEntity);
  if (svApartment) svApartment->apartment = this;
  clApartment = dynamic_cast<ClApartment*>(clEntity);
  if (clApartment) clApartment->apartment = this;
}

std::unique_ptr<qw::Parameters> ShApartment::Parameters() const {
  auto record = std::make_unique<ApartmentParameters>(*Go());
  CaptureDoor(*record);
  record->value = value;
  // A stored 0 reads as the default; it is written back as it was.
  record->limit = recordLimit == 0 && limit == ApartmentParameters::kDefaultLimit ? 0 : limit;
  return record;
}

void ShApartment::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  ShDoor::ApplyParameters(record, scene);
  const auto* r = dynamic_cast<const ApartmentParameters*>(&record);
  if (!r) return;
  value = r->value;
  // Kept beside the applied limit to tell a stored 0 from a stored 100: a 0 is applied as 100 and
  // saved as 0, while a limit since changed to 50 is saved as 50.
  recordLimit = r->limit;
  limit = r->AppliedLimit();
}

// ---- SvApartment ----

int SvApartment::InteriorIndex() const {
  ShDoor* interiorDoor = other.Get();
  if (!interiorDoor) return -1;
  const int index = interiorDoor->GetPlaceIndex();
  // Index 0 is the exterior, so a linked door out there counts the same as none.
  return index > 0 ? index : -1;
}

void SvApartment::Initialize() {
  const int interior = InteriorIndex();
  if (interior < 0) {
    engine::Log::Error("[SVR] Apartment {0} has no linked door in an interior {1}",
                       entity->Go()->name(), entity->LogPosition());
  } else if (svManager) {
    if (auto* table = svManager->Apartments()) (*table)[interior] = apartment;
  }
  SvDoor::Initialize();
}

void SvApartment::InitializeParameters(MyWriter& w, bool isPlayer) {
  SvDoor::InitializeParameters(w, isPlayer);
  // ClApartment::ClEntityData reads in this same order, base data first and then the limit; a
  // change here needs the same change there.
  msg::Append(w, msg::cl::ApartmentRecord{apartment->limit});
}

int SvApartment::FreeCloneKey() const {
  // Keys given up are used again: with 0, 1 and 3 taken the result is 2.
  int key = 0;
  while (clones.contains(key)) ++key;
  return key;
}

ApartmentPlace* SvApartment::SvSetApartmentOwner(ShPlayer* buyer) {
  if (!buyer || !apartment) return nullptr;
  // A second purchase would orphan the first copy, its key and its contents.
  if (auto owned = buyer->ownedApartments.find(apartment); owned != buyer->ownedApartments.end())
    return owned->second;
  if (apartment->GetPlaceIndex() != 0) {
    Place* place = apartment->GetPlace();
    if (place && place->GetEntranceApartment()) return nullptr;
  }
  SceneManager* sm = SceneManager::Current();
  ShManager* shared = apartment->manager;
  const int interior = InteriorIndex();
  if (!sm || !shared || interior < 0) {
    engine::Log::Error("[SVR] Apartment {0} has no interior to copy", entity->Go()->name());
    return nullptr;
  }
  const int key = FreeCloneKey();
  // The index a child appended to the root receives: with 5 children, 0 to 4, the copy becomes 5.
  const int copyIndex = sm->root()->childCount();
  // Tested before the broadcast, because clients are told to clone before the server makes its own
  // copy. Both sides use the same three numbers, so the copy gets the same index and key on each.
  if (!ShManager::CanCloneInterior(interior, copyIndex, key)) return nullptr;
  Send(SvSendType::All, Channel::Reliable, msg::cl::CloneInterior{interior, copyIndex, key});
  ApartmentPlace* copy = shared->CloneInterior(interior, copyIndex, key);
  if (!copy) return nullptr;
  copy->svOwner = buyer;
  clones[key] = copy;
  // This entry is what makes a repeated purchase return the existing copy.
  buyer->ownedApartments[apartment] = copy;
  // Sent after CloneInterior, so the place that copyIndex names has been announced before the
  // buyer is told of it.
  if (buyer->svEntity)
    buyer->svEntity->Send(SvSendType::Self, Channel::Reliable,
                          msg::cl::BuyApartment{apartment->ID, copyIndex});
  return copy;
}

// ---- ClApartment ----

bool ClApartment::ClEntityData(MyReader& r) {
  if (!ClDoor::ClEntityData(r)) return false;
  msg::cl::ApartmentRecord m;
  msg::Read(r, m);
  if (apartment) apartment->limit = m.limit;
  return true;
}

void ClApartment::RefreshActions() {
  ClDoor::RefreshActions();
  actions->emplace_back(ButtonIndex::Apartment, MyCallbackReturnBool{},
                        [this] { SecurityPanelAction(); });
  // Preview sends the same EnterDoor request as an owner's entry; only the test differs on the
  // client.
  actions->emplace_back(
      ButtonIndex::Apartment, [this] { return PreviewTest(); }, [this] { EnterDoorAction(); });
  actions->emplace_back(
      ButtonIndex::Apartment, [this] { return BuyEntityTest(); }, [this] { BuyApartmentAction(); });
  // Selling shares the entry test, so it needs an owner who is not restrained.
  actions->emplace_back(
      ButtonIndex::Apartment, [this] { return EnterDoorTest(); },
      [this] { SellApartmentAction(); });
}

bool ClApartment::Owned() const {
  ShPlayer* p = LocalPlayer();
  return p && apartment && p->ownedApartments.contains(apartment);
}

// Being virtual, this also governs the Door action that ClDoor::RefreshActions adds, so a player
// who does not own the apartment fails that test.
bool ClApartment::EnterDoorTest() const { return ClDoor::EnterDoorTest() && Owned(); }

bool ClApartment::BuyEntityTest() const { return LocalPlayer() && !Owned(); }

// Names the ClDoor version on purpose: the override here requires ownership, and combined with
// !Owned() it could never be true.
bool ClApartment::PreviewTest() const { return ClDoor::EnterDoorTest() && !Owned(); }

void ClApartment::SecurityPanelAction() { SendEntityRequest<msg::sv::SecurityPanel>(); }
void ClApartment::BuyApartmentAction() { SendEntityRequest<msg::sv::BuyApartment>(); }
void ClApartment::SellApartmentAction() { SendEntityRequest<msg::sv::SellApartment>(); }

}  // namespace qw
