/*
 * Builds a consumable's tooltip and lets the holder use the item on a player in front of them. The
 * use starts from the ray of ShHitscan; on the server the player hit is then asked through its
 * ServerPlayerService to take the item, and that answer alone decides whether a unit is spent.
 */
#include "entities/core/ShConsumable.h"

#include "engine/core/GameObject.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

namespace {

const char* EffectName(BodyEffect e) {
  switch (e) {
    case BodyEffect::Temporary:
      return "Temporary";
    case BodyEffect::Drugged:
      return "Drugged";
    case BodyEffect::Pain:
      return "Pain";
    case BodyEffect::Bloodloss:
      return "Bloodloss";
    case BodyEffect::Fracture:
      return "Fracture";
    default:
      return "Null";
  }
}

}  // namespace

std::string ShConsumable::GetTooltip() const {
  std::string text = ShHitscan::GetTooltip();
  text += "\n";
  for (BodyEffect e : healedEffects) {
    text += EffectName(e);
    text += "\n";
  }
  const std::pair<const char*, float> boosts[] = {{"<color=#930000>", healthBoost},
                                                  {"<color=#B44000>", hungerBoost},
                                                  {"<color=#000D93>", thirstBoost},
                                                  {"<color=#A19D00>", energyBoost}};
  // Boosts of 0 or less are left out: a health boost of 5 and a thirst boost of 0 show the health
  // value only.
  for (const auto& [tag, boost] : boosts)
    if (boost > 0) {
      text += tag;
      text += Util::ToStringSafe(boost);
      text += "</color> ";
    }
  return std::string(Util::Trim(text));
}

// The result tells whether the ray hit, not whether the item was consumed: a wall, or a player who
// refuses, still gives true but costs no unit. Clients stop after the ray.
bool ShConsumable::HitCheck(engine::Vector3& point, engine::Vector3& normal,
                            engine::Collider*& collider) {
  if (!Hitscan(point, normal, collider)) return false;
  if (!ShManager::isServer || !collider) return true;
  ShPlayer* target = collider->gameObject()->GetComponentInParent<ShPlayer>();
  if (target && target->svPlayer && target->svPlayer->SvConsume(this, controller.Get()))
    RemoveAmmo();
  return true;
}

}  // namespace qw
