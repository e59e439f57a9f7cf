// An item binding of a player: the bound equipable's template index and the
// template index per attachment slot. A new binding is empty: the player's
// hands item and the shared manager's empty attachments, one per slot; the
// player model supplies those indices. Plain data; any thread.
#pragma once

#include <vector>

namespace qw {

struct Binding {
  Binding() = default;
  Binding(int equipable_, std::vector<int> attachments_)
      : equipable(equipable_), attachments(std::move(attachments_)) {}
  bool operator==(const Binding&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("equipable", equipable);
    v("attachments", attachments);
  }

  int equipable = 0;             // template index of the bound item
  std::vector<int> attachments;  // template index per attachment slot
};

}  // namespace qw
