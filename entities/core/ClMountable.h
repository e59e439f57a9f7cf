// The client half of a mountable: the Mount and Embark actions, the horn
// and the riders of its activation record. Main thread only, on a client.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ClEntity.h"

namespace qw {

class ShMountable;

class ClMountable : public ClEntity {
 public:
  ShMountable* mountable = nullptr;
  std::string hornPath;  // template: path of the horn's sound object
  // The horn's sound source, found by hornPath when first sounded (none:
  // no horn).
  engine::Component* horn = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ClEntity::VisitFields(v);
    v("horn", hornPath);
  }

  // A player took or left seat 0; transports start and stop their engine.
  virtual void TurnOn() {}
  virtual void TurnOff() {}

  void RefreshActions() override;
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;

  bool MountTest() const;
  void MountAction();
  bool EmbarkTest() const;
  void EmbarkAction();
  // Plays the horn when it is not playing; the controlling client also
  // tells the server (Alert) when the horn is its own input's.
  void PlayAlert(bool tellServer = true);
  // Seat i's occupant = the registered player with the big-endian ID at
  // bytes 4i..4i+3. Seats past the end of a short blob, ID 0 and IDs of no
  // registered player read as free; nothing happens for a missing blob.
  void DeserializeRiders(const std::vector<uint8_t>* bytes);

 protected:
  // The horn is playing / start it, through the client's sounds.
  virtual bool HornPlaying() const;
  virtual void PlayHorn();

 private:
  int hornVoice_ = 0;
};

class ClDestroyable : public ClMountable {};

}  // namespace qw
