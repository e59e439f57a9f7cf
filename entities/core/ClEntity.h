// The client half of an entity: the actions every client entity offers
// (dynamic, type and template event actions, then the eight entity
// actions), the activation record's base and the add-entity data, and the
// entity's initialisation, relocation, deactivation and destruction.
// Main thread only, on a client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entities/core/ClActionable.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/LabelID.h"
#include "foundation/SvPacket.h"

namespace qw {

class ShEntity;
class ShPlayer;

// What a client entity needs of the client core (the client manager
// implements it; tests give a fake).
class EntityClientService {
 public:
  struct TypeAction {
    std::string eventName;
    std::string className;
    std::string label;
  };
  virtual ~EntityClientService() = default;
  virtual ShPlayer* LocalPlayer() const = 0;
  // The actions the server offers on every entity of a class.
  virtual std::vector<TypeAction> TypeActions() const { return {}; }
  // Starts a request in the shared writer (its id byte); false when there
  // is no connection. The caller writes the fields, then EndRequest.
  virtual bool BeginRequest(SvPacket packet) = 0;
  virtual void EndRequest(Channel channel) = 0;
  // An impact from the client's hit-effect pool of that number.
  virtual void PlayHitEffect(int /*pool*/, engine::Vector3 /*point*/, engine::Vector3 /*normal*/) {}
};

class ClEntity : public ClActionable {
 public:
  ShEntity* entity = nullptr;
  engine::Component* clManager = nullptr;
  // The local player's own entity.
  bool isMain = false;
  // Template actions: label shown, ID the event name sent.
  std::vector<LabelID> eventActions;
  // The video has been prepared and plays (screens with a video player).
  bool videoReadyAndPlaying = false;
  // The length of the playing video, s; set by its player.
  double videoLength = 0;

  template <class V>
  void VisitFields(V& v) {
    v("eventActions", eventActions);
  }

  // In slot order after ClActionable's.
  virtual bool CollectTest() const;
  virtual bool ShopTest() const;
  virtual bool CrackTest() const;
  virtual bool BuyEntityTest() const { return false; }
  virtual bool AppsTest() const;
  virtual void ClRelocate(engine::Vector3 position, engine::Quaternion rotation);
  // Leaves the entity index.
  virtual void Destroy();
  // The activation record after the ID: pose, parent, animator parameters
  // and video, then the entity is spawned (under place when the record says
  // so). Levels above read their extras after it. False when the record
  // does not read.
  virtual bool ClActivateEntity(MyReader& reader, engine::Transform* place);
  // The add-entity data: the JSON object of dynamic actions.
  virtual bool ClEntityData(MyReader& reader);

  void RefreshActions() override;
  void Initialize() override {}
  virtual void ClVideoStop() { videoReadyAndPlaying = false; }

  // The base readers, also for an entity without a client half.
  static bool ReadActivationBase(ShEntity& entity, MyReader& reader, engine::Transform* place);
  static bool ReadEntityData(ShEntity& entity, MyReader& reader);

  void ClDeactivateEntity();
  // A world entity that is not dead, while the local player is mobile.
  bool InventoryTest() const;
  bool ViewTest() const;
  bool VideoPanelTest() const;
  // Sends EntityAction {ID, event name}.
  void EventAction(const std::string& eventName);
  // The playback position every client seeks to: the non-negative
  // remainder of (scene time - start) by the length.
  static double VideoSyncPosition(double now, double start, double length);
  void VideoSync();
  // Whether the entity has a video player; screens answer true.
  virtual bool HasVideoPlayer() const { return false; }
  // Moves the video to a position; video screens do it.
  virtual void SeekVideo(double) {}

 protected:
  EntityClientService* Service() const;
  ShPlayer* LocalPlayer() const;
  // Sends a request of the id byte and an entity ID, reliably.
  void SendEntityRequest(SvPacket packet);
};

}  // namespace qw
