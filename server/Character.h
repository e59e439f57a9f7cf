// The saved character of an account and the records it holds, as stored
// inside the account's document in the user database. Plain records: every
// field readable and writable, defaults as a new empty record has them.
// Main thread (the database, the player's save and restore).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "foundation/Binding.h"
#include "foundation/CustomData.h"
#include "foundation/Injury.h"

namespace qw {

struct JobSave {
  uint8_t JobIndex = 0;
  int32_t Rank = 0;
  int32_t Experience = 0;

  template <class V>
  void VisitFields(V& v) {
    v("JobIndex", JobIndex);
    v("Rank", Rank);
    v("Experience", Experience);
  }
};

// One binding slot.
struct BindingSave {
  int32_t Equipable = 0;
  std::vector<int32_t> Attachments;

  BindingSave() = default;
  BindingSave(int32_t equipable, std::vector<int32_t> attachments)
      : Equipable(equipable), Attachments(std::move(attachments)) {}
  // Copies the live binding's equipable and every attachment.
  explicit BindingSave(const Binding& binding)
      : Equipable(binding.equipable),
        Attachments(binding.attachments.begin(), binding.attachments.end()) {}

  template <class V>
  void VisitFields(V& v) {
    v("Equipable", Equipable);
    v("Attachments", Attachments);
  }
};

// One offence.
struct CrimeSave {
  uint8_t Index = 0;
  std::vector<int32_t> Wearables;
  float TimeSinceLast = 0;
  std::string WitnessPlayerAccount;
  int32_t WitnessBotID = 0;

  template <class V>
  void VisitFields(V& v) {
    v("Index", Index);
    v("Wearables", Wearables);
    v("TimeSinceLast", TimeSinceLast);
    v("WitnessPlayerAccount", WitnessPlayerAccount);
    v("WitnessBotID", WitnessBotID);
  }
};

// One injury: body part, effect and amount as the live injury holds them.
struct InjurySave {
  BodyPart Part = BodyPart::Null;
  BodyEffect Effect = BodyEffect::Null;
  uint8_t Amount = 0;

  InjurySave() = default;
  InjurySave(BodyPart part, BodyEffect effect, uint8_t amount)
      : Part(part), Effect(effect), Amount(amount) {}
  explicit InjurySave(const Injury& injury)
      : Part(injury.part), Effect(injury.effect), Amount(injury.amount) {}

  template <class V>
  void VisitFields(V& v) {
    v("Part", Part);
    v("Effect", Effect);
    v("Amount", Amount);
  }
};

// One object placed in an apartment, relative to the interior copy's root.
struct ApartmentEntity {
  int32_t Index = 0;
  engine::Vector3 Position;
  engine::Quaternion Rotation{0, 0, 0, 0};
  // Item template index to count; empty for objects without an inventory.
  std::map<int32_t, int32_t> Inventory;

  template <class V>
  void VisitFields(V& v) {
    v("Index", Index);
    v("Position", Position);
    v("Rotation", Rotation);
    v("Inventory", Inventory);
  }
};

// One vehicle parked in an apartment's garage.
struct ApartmentTransport : ApartmentEntity {
  float Health = 0;
  bool Owned = false;

  template <class V>
  void VisitFields(V& v) {
    ApartmentEntity::VisitFields(v);
    v("Health", Health);
    v("Owned", Owned);
  }
};

// One owned apartment, keyed by the place index of its interior.
struct ApartmentSave {
  int32_t Index = 0;
  int32_t PurchasePrice = 0;
  float Security = 0;
  std::optional<std::string> Passcode;
  std::vector<ApartmentEntity> Entities;
  std::vector<ApartmentTransport> Transports;

  template <class V>
  void VisitFields(V& v) {
    v("Index", Index);
    v("PurchasePrice", PurchasePrice);
    v("Security", Security);
    v("Passcode", Passcode);
    v("Entities", Entities);
    v("Transports", Transports);
  }
};

struct Character {
  int32_t BankBalance = 0;
  // JSON text of the bank's transaction history.
  std::string AppTransactions;
  JobSave Job;
  // Seconds of jail still to serve.
  float JailTime = 0;
  engine::Vector3 Position;
  engine::Quaternion Rotation{0, 0, 0, 0};
  std::string MapName;
  int32_t SkinIndex = 0;
  int32_t PlaceIndex = 0;
  int32_t EquipableIndex = 0;
  // Muzzle, sight, underbarrel.
  std::vector<int32_t> Attachments;
  // One per wearable slot, in slot order.
  std::vector<int32_t> Wearables;
  // Item template index to count.
  std::map<int32_t, int32_t> Items;
  std::vector<BindingSave> Bindings;
  std::vector<ApartmentSave> Apartments;
  std::vector<CrimeSave> Crimes;
  std::vector<InjurySave> Injuries;
  std::vector<float> Stats;
  float Health = 0;
  bool KnockedOut = false;
  // Shared with the player's server entity while the player is on.
  std::shared_ptr<qw::CustomData> CustomData = std::make_shared<qw::CustomData>();

  template <class V>
  void VisitFields(V& v) {
    v("BankBalance", BankBalance);
    v("AppTransactions", AppTransactions);
    v("Job", Job);
    v("JailTime", JailTime);
    v("Position", Position);
    v("Rotation", Rotation);
    v("MapName", MapName);
    v("SkinIndex", SkinIndex);
    v("PlaceIndex", PlaceIndex);
    v("EquipableIndex", EquipableIndex);
    v("Attachments", Attachments);
    v("Wearables", Wearables);
    v("Items", Items);
    v("Bindings", Bindings);
    v("Apartments", Apartments);
    v("Crimes", Crimes);
    v("Injuries", Injuries);
    v("Stats", Stats);
    v("Health", Health);
    v("KnockedOut", KnockedOut);
    v("CustomData", CustomData);
  }
};

}  // namespace qw
