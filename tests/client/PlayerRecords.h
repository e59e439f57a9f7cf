// A player's records as a server writes them, for client tests that hand
// the client its players: the AddEntity record of a citizen and the
// activation record of a player shown in the exterior.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "foundation/Buffers.h"
#include "foundation/Util.h"

namespace qw::test {

// A citizen's AddEntity record: its name is also its display name.
inline void WriteCitizen(MyWriter& w, int32_t id, bool main, const std::string& name,
                         uint8_t job = 0, const std::string& picture = "") {
  w.WriteInt32(Util::GetPrefabIndex("Citizen"));
  w.WriteInt32(id);
  w.WriteString("{}");
  w.WriteBoolean(true);
  w.WriteBoolean(main);
  w.WriteString(name);
  w.WriteString(name);
  w.WriteByte(job);
  w.WriteString(picture);
}

// What a shown player's activation record says beyond its ID: no riders,
// no velocity, no attachments, no mount.
struct PlayerShown {
  engine::Vector3 at;
  engine::Quaternion facing = engine::Quaternion::Identity();
  float health = 100;
  int32_t equipable = 0;  // holding nothing
  std::vector<uint8_t> wearables = {};
  bool pointing = false;
  uint8_t mode = 0, stance = 0;  // standing
};

// The ActivateEntity message's body for one player in the exterior.
inline void WritePlayerShown(MyWriter& w, int32_t id, const PlayerShown& s) {
  w.WriteInt32(0);
  w.WriteInt32(id);
  w.WriteVector3(s.at);
  w.WriteQuaternion(s.facing);
  w.WriteBoolean(true);
  w.WriteByteArray(std::vector<uint8_t>{0});
  w.WriteString("");
  w.WriteSingle(0);
  w.WriteByteArray(std::vector<uint8_t>{});  // riders
  w.WriteVector3({});
  w.WriteVector3({});
  w.WriteSingle(s.health);
  w.WriteInt32(s.equipable);
  w.WriteByteArray(std::vector<uint8_t>{});  // attachments
  w.WriteBoolean(false);
  w.WriteByteArray(s.wearables);
  w.WriteBoolean(s.pointing);
  w.WriteByte(s.mode);
  w.WriteInt32(0);  // no mount
  w.WriteByte(s.stance);
}

}  // namespace qw::test
