// What items and the player's equipment ask of the client core and the
// client interface when their state changes on a client: refresh the
// inventory rows of an item, the weight text, the inventory message, the
// heads-up display's secondary ammunition and the laser dot of an
// underbarrel. The client manager implements it (found
// through ShManager::clManager); every call is optional, so a client part
// not built yet, and the server, see nothing. Main thread only, on a client.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector.h"

namespace qw {

class InventoryMenuView;
class ShPlayer;
class ShUnderbarrel;
class ShEquipable;
class ShWearable;
class ShPlaceable;
class ShProcessor;
}  // namespace qw

namespace qw::engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace qw::engine

namespace qw {

class ItemClientService {
 public:
  virtual ~ItemClientService() = default;
  // A menu is open.
  virtual bool MenuOpen() const { return false; }
  // The open menu when it is an inventory menu, else null.
  virtual InventoryMenuView* CurrentInventoryMenu() { return nullptr; }
  // The open list menu's rows of an item (ClManager::RefreshListMenu).
  virtual void RefreshListMenu(int32_t /*itemIndex*/) {}
  // The open inventory menu's weight text; false when none is open.
  virtual bool UpdateWeightText() { return false; }
  // Refills an open processing menu; false when none is open.
  virtual bool RefreshProcessMenu() { return false; }
  // Shows the money again when the banking app is open.
  virtual void UpdateBankBalance() {}
  // The "+n item" / "-n item" line of the own player's inventory changes.
  virtual void ShowInventoryMessage(int32_t /*itemIndex*/, int32_t /*amount*/) {}
  // The heads-up display's secondary ammunition text.
  virtual void UpdateSecondaryAmmo() {}
  // A pooled laser dot that follows the underbarrel while its switch is on.
  virtual void StartLaser(ShUnderbarrel& /*underbarrel*/) {}
  // The held item's renderers go dark for 0.1 s when a player's equipable
  // changes (ClEquipable::StartDelayRender).
  virtual void DelayRender(ShEquipable& /*equipable*/) {}
  // Binds a worn item's skinned mesh to the wearer's skeleton and shows it
  // when the camera follows the wearer outside a hidden interior.
  virtual void AssignToActor(ShPlayer& /*player*/, ShWearable& /*wearable*/) {}
  // The consume sound of a consumable type for the own player.
  virtual void PlayerConsumeSound(int /*consumableType*/) {}

  // Guns, thrown objects and placeables.
  // A shot's trail from start to end (the hitscan trail pool, on the
  // layer of source).
  virtual void HitscanTrail(engine::Vector3 /*start*/, engine::Vector3 /*end*/,
                            engine::GameObject* /*source*/) {}
  // The debris effect at a point, facing along the normal.
  virtual void PlayDebris(engine::Vector3 /*point*/, engine::Vector3 /*normal*/) {}
  // A physical bullet from the shooter's eyes (the tracer pool).
  virtual void LaunchTracer(ShPlayer& /*shooter*/, uint8_t /*burst*/, engine::Vector3 /*direction*/,
                            float /*speed*/, float /*range*/) {}
  // A pooled fire effect (FireEffect) following a transform.
  virtual void PlayFireEffect(int /*fireEffect*/, engine::Transform* /*followed*/) {}
  // A pooled thrown effect (ThrownEffect) following a transform.
  virtual void PlayThrownEffect(int /*thrownEffect*/, engine::Transform* /*followed*/) {}
  // A pooled destroy effect (DestroyEffect) at a pose.
  virtual void PlayDestroyEffect(int /*destroyEffect*/, engine::Vector3 /*position*/,
                                 engine::Quaternion /*rotation*/) {}
  // An instance of an object template at a pose, removed after lifespan s;
  // on that layer (with its children) unless layer is negative.
  virtual void PlayCustomEffect(const std::string& /*templateName*/, engine::Vector3 /*position*/,
                                engine::Quaternion /*rotation*/, float /*lifespan*/,
                                int /*layer*/ = -1) {}
  // The heads-up display's crosshairs at a scale (1 at rest).
  virtual void ScaleCrosshairs(float /*scale*/) {}
  // The heads-up display's primary ammunition text.
  virtual void UpdatePrimaryAmmo() {}
  // The material of a placement preview: good or bad.
  virtual void SetPreviewMaterial(engine::GameObject* /*preview*/, bool /*good*/) {}
  // The local player took up a placeable: its client half starts the
  // preview (the half lives above the entity core).
  virtual void StartPlacementPreview(ShPlaceable& /*placeable*/) {}
  // Opens the processing menu of a processor.
  virtual void ShowProcessMenu(ShProcessor& /*processor*/) {}
  // Closes the current menu (empty id: whatever is open).
  virtual void DestroyCurrentMenu() {}

  // Sounds: the own player's click of a use with an empty clip.
  virtual void PlayerClickSound() {}
  // A template's sound source played at its object's position with its
  // clip, volume, loop and distances (the use, reload and shot sounds of
  // items and mounts, the horn, a placed audio player); its voice, 0 when
  // nothing plays. Whether that voice still sounds.
  virtual int PlaySound(const engine::AudioSource& /*source*/) { return 0; }
  // Another clip played once through a source, at volume times the
  // source's own (a body's collision sound).
  virtual int PlayClip(const engine::AudioSource& /*source*/, const std::string& /*clip*/,
                       float /*volume*/) {
    return 0;
  }
  virtual bool SoundPlaying(int /*voice*/) const { return false; }
  // A looping voice that follows its source: moved and its volume set each
  // frame, and stopped.
  virtual void MoveSound(int /*voice*/, engine::Vector3 /*position*/, float /*volume*/) {}
  // Such a voice's pitch, 1 as recorded (an engine's revolutions).
  virtual void SetSoundPitch(int /*voice*/, float /*pitch*/) {}
  virtual void StopSound(int /*voice*/) {}
  // The sound source of the child at path under root (null without one) and
  // playing it; the voice or 0.
  static engine::AudioSource* FindSound(engine::Transform* root, const std::string& path);
  static int PlayPath(engine::Transform* root, const std::string& path);

  // The client manager's service, or null (server, tests without one).
  static ItemClientService* Current();
};

}  // namespace qw
