// The server half of a mountable: the riders blob of its activation record,
// dismounting everyone on clean-up, relaying a parent change to the
// occupants and refusing a client's pose. Main thread only, on a server.
#pragma once

#include <string>
#include <vector>

#include "entities/core/SvEntity.h"

namespace qw {

class ShMountable;

class SvMountable : public SvEntity {
 public:
  ShMountable* mountable = nullptr;
  // The item a template may name as the licence for driving it.
  std::string mountLicense;  // template setting

  template <class V>
  void VisitFields(V& v) {
    SvEntity::VisitFields(v);
    v("mountLicense", mountLicense);
  }

  // Navigation, in slot order: every area, 1 m², and no steering here
  // (players and transports steer).
  virtual int NavMask() const { return -1; }
  virtual float WaypointRangeSqr() const { return 1; }
  virtual void MoveTo(engine::Vector3) {}
  // For a computer-controlled controller: toward its next waypoint until
  // within WaypointRangeSqr of it, then on to the one after.
  void MoveLookWaypointPath();
  // Along the controller's computed path: false once it is used up; while
  // none is found yet the controller stands (true).
  bool MoveLookNavPath();
  // Toward the controller's next graph node, then on to a connected one.
  void MoveLookNodePath();

  void SvSetParent(engine::Transform* parent) override;
  void RefreshActivateArgs(MyWriter& record) override;

  // Per seat in order the big-endian ID of its occupant, 0 when free.
  std::vector<uint8_t> SerializeRiders() const;
  // Fills the blob in place (no allocation once it has room).
  void SerializeRiders(SizedArray& out) const;
  SizedArray ridersBlob;  // the activation's riders, refilled in place
  // Asks the plugins to dismount each occupant (PlayerDismount).
  void DismountAll();
  // Sends the controller this mountable's pose (RepositionSelf); the
  // client puts the body it controls there.
  void SvRepositionSelf();
};

}  // namespace qw
