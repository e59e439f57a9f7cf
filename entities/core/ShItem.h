// The shared model of every item: what lies in the world (a world item that
// players collect), sits in inventories, or is held, fitted or worn by a
// player as a held copy of its template. A held item is a mountable whose
// controller is its holder; it reuses the mountable's clip and fire time.
// The player model equips, fits and wears items and calls the virtual
// operations below; the item families (entities/items) add the rest.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ShMountable.h"

namespace qw {

class ClItem;

class ShItem : public ShMountable {
 public:
  ClItem* clItem = nullptr;
  std::string itemName;  // template setting: the name tooltips show
  // The holder must carry the item to use or fit it; false for the built-in
  // empty items nobody carries (hands, empty attachments and wearables).
  bool needItem = true;  // template setting
  bool illegal = false;  // template setting: contraband
  std::string license;   // template setting: item template that makes it lawful
  float weight = 0;      // template setting: kg per unit
  std::string ammoItem;  // template setting: item template one use consumes

  template <class V>
  void VisitFields(V& v) {
    ShMountable::VisitFields(v);
    v("itemName", itemName);
    v("needItem", needItem);
    v("illegal", illegal);
    v("license", license);
    v("weight", weight);
    v("ammoItem", ammoItem);
  }

  // The unit trade price when count units are held by the trading side.
  int GetValue(int count, bool markup) const { return ItemTradeValue(value, count, markup); }
  // The holder's count of the ammunition item; 1 without one.
  int AmmoTotal() const;
  // The template index of the licence item, 0 for none.
  int32_t LicenseIndex() const;
  // The class name run together with the object name; inventories sort by it.
  std::string GetSortableName() const;

  // Slots introduced here, in order.
  // Empty without an ammunition item, else the holder's count of it.
  virtual std::string AmmoString() const;
  virtual std::string GetTooltip() const;
  // Binds a held copy to its holder (both roles): controller, manager,
  // bounds, and the halves of this role only.
  virtual void InitializeOnPlayer(ShPlayer* player);

  int32_t AmmoItem() const override;
  // One of itself.
  const std::vector<InventoryStruct>& CollectedItems() const override;
  // A copy that is not a world item loses its colliders first.
  void DestroyExtras() override;

 private:
  mutable std::vector<InventoryStruct> collectedSelf_;
};

}  // namespace qw
