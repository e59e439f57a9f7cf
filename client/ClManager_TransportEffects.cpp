// The client manager's effects for transports: smoke and fire following a
// damaged engine, explosions, and the skid trails of driven wheels, all
// from the effect pools made at start (none in a server process, where
// every call does nothing).
#include "client/ClManager.h"
#include "engine/render/Effects.h"

namespace qw {

namespace {

FollowBuffer* PoolOf(TransportClientService::Effect kind) {
  return kind == TransportClientService::Effect::Smoke ? Util::smokeTrailBuffer
                                                       : Util::fireEffectBuffer;
}

}  // namespace

engine::GameObject* ClManager::AttachEffect(Effect kind, engine::Transform* follow) {
  FollowBuffer* pool = PoolOf(kind);
  return pool && follow ? pool->Execute(follow) : nullptr;
}

void ClManager::ReleaseEffect(Effect kind, engine::GameObject* effect) {
  if (FollowBuffer* pool = PoolOf(kind); pool && effect) pool->Release(effect);
}

void ClManager::ClearEffect(engine::GameObject* effect) {
  if (!effect) return;
  if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Clear();
}

void ClManager::PlayDestroyEffect(DestroyEffect kind, engine::Vector3 position,
                                  engine::Quaternion rotation) {
  const auto i = static_cast<size_t>(kind);
  if (i == 0 || i >= Util::destroyEffects.size() || !Util::destroyEffects[i]) return;
  Util::destroyEffects[i]->Execute(position, rotation);
}

engine::GameObject* ClManager::TakeSkidMark() {
  return Util::skidMarkBuffer ? Util::skidMarkBuffer->Execute() : nullptr;
}

void ClManager::ReleaseSkidMark(engine::GameObject* trail) {
  if (Util::skidMarkBuffer && trail) Util::skidMarkBuffer->Release(trail);
}

std::string ClManager::SkidClip(const std::string& tag) const {
  auto it = skid.find(tag);
  return it != skid.end() && it->second ? it->second->name : std::string();
}

}  // namespace qw
