// One owner's copy of an apartment interior: a place with its clone key
// (offset), the owner and the apartment's security settings, which the
// server player saves and restores with the owner's apartment. Made by
// ShManager::CloneInterior; owned by the scene manager's places list.
// Main thread only.
#pragma once

#include <string>

#include "world/Place.h"

namespace qw {

class ApartmentPlace final : public Place {
 public:
  ApartmentPlace(engine::GameObject* object, int offset_) : Place(object), offset(offset_) {}

  int offset = 0;  // clone key among the copies of that apartment, from 0
  float svSecurity = 0;
  std::string svPasscode;
  engine::Handle<engine::Component> svOwner;  // the owning player's shared half
};

}  // namespace qw
