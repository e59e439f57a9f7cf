// The client half of an entity: the actions every client entity offers
// (dynamic, type and template event actions, then the eight entity
// actions), the activation record's base and the add-entity data, and the
// entity's initialisation, relocation, deactivation and destruction.
// Main thread only, on a client.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "entities/core/ClActionable.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/LabelID.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/RequestSender.h"

namespace qw {

namespace msg::cl {
struct EntityRecord;
}

class ShEntity;
class ShPlayer;

namespace engine {
class AudioOutput;
class MeshRenderer;
class RenderTexture;
class Texture;
class VideoPlayer;
}  // namespace engine

// What a client entity needs of the client core (the client manager
// implements it; tests give a fake).
class EntityClientService : public RequestSender {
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
  // Requests to the server: RequestSender::Send(channel, definition).
  // The player's choice to see videos that servers and players set.
  virtual bool CustomProfileVideos() const { return true; }
  // Video screens: the size of the pictures they are drawn at, the picture
  // shown while a video opens, and the sound output (null: mute).
  static constexpr int kVideoWidth = 640, kVideoHeight = 360;
  virtual int VideoTextureWidth() const { return kVideoWidth; }
  virtual int VideoTextureHeight() const { return kVideoHeight; }
  virtual std::shared_ptr<const engine::Texture> LoadingTexture() const { return nullptr; }
  virtual engine::AudioOutput* VideoSound() const { return nullptr; }
  // A new map marker object under parent, from the client's marker
  // template; null where the client has none.
  virtual engine::GameObject* CreateMapMarker(engine::Transform* /*parent*/) { return nullptr; }
  // An impact from the client's hit-effect pool of that number.
  virtual void PlayHitEffect(int /*pool*/, engine::Vector3 /*point*/, engine::Vector3 /*normal*/) {}

  // ---- territories: the job records and the own player's job ----
  // The job's colour with that alpha; false outside the job list.
  virtual bool JobColor(int /*jobIndex*/, float /*alpha*/, engine::Color& /*colour*/) const {
    return false;
  }
  // The job's group (a GroupIndex value); -1 outside the job list.
  virtual int JobGroup(int /*jobIndex*/) const { return -1; }
  // The own player's job index; -1 without one.
  virtual int LocalJobIndex() const { return -1; }
};

class ClEntity : public ClActionable {
 public:
  ShEntity* entity = nullptr;
  engine::Component* clManager = nullptr;
  // The local player's own entity.
  bool isMain = false;
  // Template actions: label shown, ID the event name sent.
  std::vector<LabelID> eventActions;
  // Template: paths under the main transform of the video player and of
  // the renderer that shows its picture (empty: the player's own).
  std::string videoPlayerPath, videoImagePath;
  // Found at initialisation; none: the entity shows no videos.
  engine::Handle<engine::VideoPlayer> videoPlayer;
  engine::Handle<engine::MeshRenderer> videoImage;
  // The video has been prepared and plays (screens with a video player).
  bool videoReadyAndPlaying = false;
  // What the video is drawn into; the screen's material shows its texture.
  std::shared_ptr<engine::RenderTexture> renderTexture;
  // The entity's marker on the map, made on first use.
  engine::Handle<engine::GameObject> mapMarkerSprite;

  template <class V>
  void VisitFields(V& v) {
    v("eventActions", eventActions);
    v("videoPlayer", videoPlayerPath);
    v("videoImage", videoImagePath);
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
  // The add-entity records of the levels above the entity's (whose record
  // the client manager reads to build the entity: ApplyEntityRecord).
  virtual bool ClEntityData(MyReader& reader);

  void RefreshActions() override;
  // Removes what only a client's held copy keeps (an equipable's aiming
  // point); nothing here.
  virtual void DestroyHeldExtras() {}
  // The shared entity's renderers (inactive ones too) with the shaders of
  // the client's setting; a screen's video player, picture and sound.
  void Initialize() override;

  // Animator state records (layer, state name hash, normalised time), 9
  // bytes each; an empty array does nothing.
  void DeserializeAnimator(std::span<const uint8_t> bytes);
  // The parameter blob: a first byte of 0 turns a synchronised animator
  // off; otherwise 8-byte records (name hash, value) from byte 1.
  void DeserializeParameters(std::span<const uint8_t> bytes) { ApplyParameters(*entity, bytes); }
  static void ApplyParameters(ShEntity& entity, std::span<const uint8_t> bytes);

  // Only on an entity with a video player: plays the link from start (scene
  // time), or stops when the player turned such videos off or the link is
  // blank.
  virtual void ClVideoPlay(const std::string& url, float startTime);
  virtual void ClVideoStop();
  // The video player has prepared the video.
  void VideoPlayerReady() { videoReadyAndPlaying = true; }

  // Creates the marker on first use and sets its colour.
  void StartMapMarker(engine::Color colour);
  void DestroyMapMarker();

  // The base readers, also for an entity without a client half.
  static bool ReadActivationBase(ShEntity& entity, MyReader& reader, engine::Transform* place);
  // The entity level's add-entity record: the JSON object of dynamic actions.
  static void ApplyEntityRecord(ShEntity& entity, const msg::cl::EntityRecord& record);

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
  bool HasVideoPlayer() const { return videoPlayer.Alive(); }
  // The playing video's length, s; 0 without one.
  double VideoLength() const;

 protected:
  EntityClientService* Service() const;
  // Fills the video's picture with the loading picture or black.
  void ShowVideoPicture(bool loading);
  void InitializeVideo();
  ShPlayer* LocalPlayer() const;
  // Sends a request that names this entity (M's one field), reliably.
  template <msg::SvMessage M>
  void SendEntityRequest() {
    if (EntityClientService* s = Service(); s && entity) s->Send(Channel::Reliable, M{EntityId()});
  }
  // The server half's ID (the half is only declared here).
  std::int32_t EntityId() const;
};

}  // namespace qw
