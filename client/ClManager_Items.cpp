// The client's presentation of items (ItemClientService): the effect pools
// for trails, tracers, debris and the fire, flight and destroy effects, the
// laser dot, one-off effect objects, the preview materials, worn meshes,
// the held item's render delay, and what goes on to the interface (menus,
// ammunition, crosshairs, the own player's sounds), and the template sound
// sources of items, mounts, bodies and placed audio players.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/effects/EffectLook.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ClPlaceable.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// The pool of an enumeration's value; none for None or a value past the list.
template <class P, size_t N>
P* PoolOf(const std::array<P*, N>& pools, int kind) {
  // Routes item events from the game code to whatever presents them: effect pools in Util, the
  // interface, or the audio output. Effect requests pick their pool through PoolOf, which yields
  // none for zero, a negative value or one past the end; in an array of five, 1 to 4 can select
  // and 0 and 5 cannot. A missing pool, interface or audio output drops the request quietly, so
  // callers need no check of their own. PlaySound and PlayClip return a voice number, which the
  // other sound methods take to follow, tune or stop that sound.
  return kind > 0 && kind < static_cast<int>(N) ? pools[static_cast<size_t>(kind)] : nullptr;
}

}  // namespace

InventoryMenuView* ClManager::CurrentInventoryMenu() {
  return ui ? ui->CurrentInventoryMenu() : nullptr;
}

void ClManager::StartPlacementPreview(ShPlaceable& placeable) {
  if (placeable.clPlaceable) placeable.clPlaceable->StartBlueprint();
}

void ClManager::RefreshListMenu(int32_t itemIndex) {
  if (ui) ui->RefreshInventoryItem(itemIndex);
}

// The index is looked up as an item first, since the message needs its name. An index that is no
// item shows nothing.
void ClManager::ShowInventoryMessage(int32_t itemIndex, int32_t amount) {
  SceneManager* sm = SceneMgr();
  const ShItem* item = sm ? sm->GetEntity<ShItem>(itemIndex) : nullptr;
  if (ui && item) ui->ShowInventoryMessage(item->itemName, amount);
}

// The text is worked out anew from the local player's present state, so this has to be called
// after a change and not before it.
void ClManager::UpdatePrimaryAmmo() {
  if (const ShPlayer* local = myPlayer.Get(); ui && local)
    ui->SetPrimaryAmmo(ItemTexts::PrimaryAmmo(*local));
}

void ClManager::UpdateSecondaryAmmo() {
  if (const ShPlayer* local = myPlayer.Get(); ui && local)
    ui->SetSecondaryAmmo(ItemTexts::SecondaryAmmo(*local));
}

void ClManager::StartLaser(ShUnderbarrel& underbarrel) {
  // The laser is a new effect object tied to this underbarrel and handed to a shared buffer, which
  // runs it.
  if (Util::laserBuffer)
    Util::laserBuffer->Execute(std::make_shared<UnderbarrelLaser>(underbarrel));
}

void ClManager::DelayRender(ShEquipable& equipable) {
  if (equipable.clEquipable) equipable.clEquipable->StartDelayRender();
}

void ClManager::AssignToActor(ShPlayer& player, ShWearable& wearable) {
  AssignWornMesh(player, wearable);
}

void ClManager::HitscanTrail(engine::Vector3 start, engine::Vector3 end,
                             engine::GameObject* source) {
  if (Util::hitscanTrailBuffer) Util::hitscanTrailBuffer->Execute(start, end, source);
}

void ClManager::PlayDebris(engine::Vector3 point, engine::Vector3 normal) {
  if (Util::debrisBuffer) Util::debrisBuffer->Execute(point, normal);
}

void ClManager::LaunchTracer(ShPlayer& shooter, uint8_t burst, engine::Vector3 direction,
                             float speed, float range) {
  if (Util::tracerBuffer) Util::tracerBuffer->Execute(&shooter, burst, direction, speed, range);
}

void ClManager::PlayFireEffect(int fireEffect, engine::Transform* followed) {
  // A follow effect needs something to follow, so a null transform is refused here along with an
  // unknown kind.
  if (FollowBuffer* pool = PoolOf(Util::fireEffects, fireEffect); pool && followed)
    pool->Execute(followed);
}

void ClManager::PlayThrownEffect(int thrownEffect, engine::Transform* followed) {
  if (FollowBuffer* pool = PoolOf(Util::thrownEffects, thrownEffect); pool && followed)
    pool->Execute(followed);
}

void ClManager::PlayDestroyEffect(int destroyEffect, engine::Vector3 position,
                                  engine::Quaternion rotation) {
  // Takes a fixed position and rotation instead of a transform to follow, so the effect does not
  // depend on the destroyed object.
  if (TimedBuffer* pool = PoolOf(Util::destroyEffects, destroyEffect))
    pool->Execute(position, rotation);
}

void ClManager::PlayCustomEffect(const std::string& templateName, engine::Vector3 position,
                                 engine::Quaternion rotation, float lifespan, int layer) {
  // An empty template name stands for no effect.
  if (!templateName.empty()) SpawnTimedEffect(templateName, position, rotation, lifespan, layer);
}

// Uses the source's own clip, volume and loop flag, so a looping source goes on until its voice is
// stopped.
int ClManager::PlaySound(const engine::AudioSource& source) {
  return EffectLook::PlayThrough(source, source.clip, source.volume, source.loop);
}

// The given volume scales the source's own: 0.5 on a source at 0.8 plays at 0.4. The clip never
// loops, whatever the source says.
int ClManager::PlayClip(const engine::AudioSource& source, const std::string& clip, float volume) {
  return EffectLook::PlayThrough(source, clip, source.volume * volume, false);
}

bool ClManager::SoundPlaying(int voice) const {
  const engine::AudioOutput* out = platform().audio;
  // Voice zero means no sound, so a caller may keep zero before the first play and after a stop.
  return out && voice != 0 && out->IsPlaying(voice);
}

// Position and volume are set together, so a caller that only moves the sound must pass its
// current volume again.
void ClManager::MoveSound(int voice, engine::Vector3 position, float volume) {
  if (engine::AudioOutput* out = platform().audio; out && voice != 0) {
    out->SetPosition(voice, position);
    out->SetVolume(voice, volume);
  }
}

void ClManager::SetSoundPitch(int voice, float pitch) {
  if (engine::AudioOutput* out = platform().audio; out && voice != 0) out->SetPitch(voice, pitch);
}

void ClManager::StopSound(int voice) {
  if (engine::AudioOutput* out = platform().audio; out && voice != 0) out->Stop(voice);
}

void ClManager::EquipableChanged(ShPlayer& player) {
  // The sound, ammunition text and crosshair belong to the local player's interface, so another
  // player's change skips them.
  if (&player == myPlayer.Get() && ui) {
    ui->PlayerEquipSound();
    UpdatePrimaryAmmo();
    ui->ScaleCrosshairs(1);
  }
  ShEquipable* held = player.curEquipable.Get();
  auto* cl = dynamic_cast<ClPlayer*>(player.clPlayer);
  // The render delay applies to any player's item, but only while that player's presentation is
  // active. Empty hands have nothing to delay.
  if (held && cl && cl->isActiveAndEnabled()) DelayRender(*held);
}

}  // namespace qw
