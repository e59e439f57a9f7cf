// Neutral answers of the player's equipment-facing operations until the
// item classes exist: the items code defines these in
// ShPlayer_Equipment.cpp and removes this file. Hands and Surrender look
// their templates up by name without the class test.
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {
const Template* Named(const std::string& name, const std::shared_ptr<const Template>& fallback) {
  SceneManager* sm = SceneManager::Current();
  if (auto t = sm && !name.empty() ? sm->GetEntity(Util::GetPrefabIndex(name)) : nullptr)
    return t.get();
  return fallback.get();
}
}  // namespace

const Template* ShPlayer::Hands() const {
  static const std::shared_ptr<const Template> none;
  return Named(hands, manager ? manager->hands : none);
}
const Template* ShPlayer::Surrender() const {
  static const std::shared_ptr<const Template> none;
  return Named(surrender, manager ? manager->surrender : none);
}
const Template* ShPlayer::Handcuffs() const { return nullptr; }
bool ShPlayer::CanEquip(const ShEquipable* equipable) const { return equipable != nullptr; }
bool ShPlayer::CanWear(const ShWearable* wearable) const { return wearable != nullptr; }
bool ShPlayer::IsRestrained() const { return false; }
bool ShPlayer::IsSurrendered() const { return false; }
int ShPlayer::CurrentAmmoTotal() const { return 0; }
ShTransport* ShPlayer::GetDeployable() const { return nullptr; }
bool ShPlayer::IsBlocking(DamageIndex) const { return false; }
bool ShPlayer::IsShielded(DamageIndex, const engine::Collider*) const { return false; }
int ShPlayer::GetMyItemValue(const ShItem*) const { return 0; }
int ShPlayer::GetTotalItemValue(const ShItem*) const { return 0; }
bool ShPlayer::CanCollectEntity(const ShEntity&) const { return false; }
bool ShPlayer::SetEquipable(int32_t, bool) { return false; }
const Template* ShPlayer::GetCachedItem(const std::string&) const { return nullptr; }
ShMountable* ShPlayer::HeldItem() const { return nullptr; }
float ShPlayer::HeldMoveSpeed() const { return 1; }
int32_t ShPlayer::WornIndex(int) const { return 0; }

}  // namespace qw
