// Doors and apartments: a door leads from its place to the linked door in
// another place (the exterior is place 0, each interior a place of its
// own); an apartment is a door to an interior that players buy, and every
// owner gets a private copy of the interior below the map, which the
// apartment door leads that owner into. Entering, buying, selling and the
// security panel are client requests that the server player turns into
// game events; prices and who may enter are the plugins' rules. The
// server half keeps the key template and the link, so the map record is
// written back as it was read. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entities/mapobjects/Scalable.h"

namespace qw {

class ApartmentPlace;
class ClApartment;
class ClDoor;
class DoorParameters;
class ShItem;
class ShPlayer;
class SvApartment;
class SvDoor;

class ShDoor : public ShScalable {
 public:
  SvDoor* svDoor = nullptr;
  // Where players and transports come out of this door (template path;
  // the door itself without one).
  std::string spawnPointPath;
  engine::Transform* spawnPoint = nullptr;
  // Without a server half (the world builder, the map code's own checks)
  // the record's key and link are kept here, so a save writes them back.
  struct KeptLink {
    bool hasKey = false;
    int32_t keyIndex = 0;
    engine::Handle<ShDoor> other;
  } kept;

  template <class V>
  void VisitFields(V& v) {
    ShScalable::VisitFields(v);
    v("spawnPoint", spawnPointPath);
  }

  // The spawn point, else the door's own transform.
  engine::Transform* SpawnPoint() const { return spawnPoint ? spawnPoint : MainT(); }
  // The linked door in the other place; null without one.
  ShDoor* Other() const;

  // A DoorParameters record: the scalable's values, the key and the link.
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
  // The entity's check, then a door without its linked door is reported.
  void CheckSave() override;

  // PlaceEntity
  bool IsDoor() const override { return true; }
  PlaceEntity* LinkedDoor() const override;
  void SetLinkedDoor(PlaceEntity* door) override;
  engine::Transform* SpawnPointT() const override { return SpawnPoint(); }

  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;

 protected:
  void Awake() override;
  virtual void LinkDoorHalves();
  // The door's own values into a record of this level or one above it.
  void CaptureDoor(DoorParameters& record) const;
};

class SvDoor : public SvScalable {
 public:
  ShDoor* door = nullptr;
  // The door's key item template, from the map; no rule of the server uses
  // it, plugins may. keyIndex is the record's, kept when no template has it.
  ShItem* key = nullptr;
  bool hasKey = false;
  int32_t keyIndex = 0;
  engine::Handle<ShDoor> other;
};

class ClDoor : public ClScalable {
 public:
  ShDoor* door = nullptr;

  // Enter (Door) first, then the entity's actions.
  void RefreshActions() override;
  // The own player is not restrained.
  virtual bool EnterDoorTest() const;
  // Sends EnterDoor {door ID}.
  void EnterDoorAction();
};

class ShApartment : public ShDoor {
 public:
  SvApartment* svApartment = nullptr;
  ClApartment* clApartment = nullptr;
  bool isGarage = false;  // template: owners park transports in it
  // Most placed items in an owner's copy.
  int32_t limit = 100;
  // The record's stored limit (0 applies as 100), so a save writes it back.
  int32_t recordLimit = 0;

  template <class V>
  void VisitFields(V& v) {
    ShDoor::VisitFields(v);
    v("isGarage", isGarage);
  }

  // An ApartmentParameters record: the door's values, the price and the limit.
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;

  bool IsApartment() const override { return true; }
  bool IsGarage() const override { return isGarage; }
  int ApartmentLimit() const override { return limit; }

 protected:
  void LinkDoorHalves() override;
};

class SvApartment : public SvDoor {
 public:
  ShApartment* apartment = nullptr;
  // The owners' copies by clone key.
  std::map<int, ApartmentPlace*> clones;

  // The interior's place index (the linked door's place); -1 without a
  // linked door in an interior.
  int InteriorIndex() const;
  // Records the apartment in the server's table under its interior, then
  // the entity's initialisation. An apartment without a linked door in an
  // interior is logged and left out of the table.
  void Initialize() override;
  // The scalable's arguments, then the limit (element 4).
  void InitializeParameters(MyWriter& record, bool isPlayer) override;
  // Gives the buyer a copy of the interior of its own: the lowest free
  // clone key, the next place under the scene root, announced to every
  // client (CloneInterior) and to the buyer (BuyApartment). Nothing for an
  // apartment door inside an apartment interior, or one whose interior
  // cannot be copied; the buyer's existing copy when it owns one already.
  ApartmentPlace* SvSetApartmentOwner(ShPlayer* buyer);
  // The lowest non-negative key not in clones.
  int FreeCloneKey() const;
};

class ClApartment : public ClDoor {
 public:
  ShApartment* apartment = nullptr;

  // The scalable's data, then the limit.
  bool ClEntityData(MyReader& reader) override;
  // The door's actions, then the security panel, preview, buy and sell
  // (Apartment).
  void RefreshActions() override;
  // Not restrained, and the own player owns this apartment.
  bool EnterDoorTest() const override;
  // The own player does not own this apartment.
  bool BuyEntityTest() const override;
  // The door's test (not restrained) and the own player does not own it.
  bool PreviewTest() const;
  bool Owned() const;
  void SecurityPanelAction();
  void BuyApartmentAction();
  void SellApartmentAction();
};

}  // namespace qw
