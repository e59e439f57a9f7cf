/*
 * Lights a fire by pairing the fire template with a place and handing both to AddNewEntity, and
 * looks up a video's URL by index.
 */
#include "engine/log/Log.h"
#include "entities/core/ShEntity.h"
#include "server/SvManager.h"
#include "world/Place.h"
#include "world/SceneManager.h"

namespace qw {

ShEntity* SvManager::AddFire(engine::Vector3 position, engine::Transform* placeNode,
                             ShPlayer* spawner) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return nullptr;
  auto fire = sm->GetEntity(kFireTemplate, "Quenwick.Entities.ShFire");
  if (!fire) {
    // The flag limits the warning to once per manager, however often a fire is asked for.
    if (!noFireTemplateLogged)
      engine::Log::Warn("[SVR] No fire template \"{0}\": no fire is lit", kFireTemplate);
    noFireTemplateLogged = true;
    return nullptr;
  }
  Place* place = nullptr;
  // A null placeNode accepts the first place that has an object; a node matching no place lights
  // nothing.
  for (const auto& p : sm->places)
    if (p && p->object() && (placeNode ? p->object()->transform() == placeNode : true)) {
      place = p.get();
      break;
    }
  if (!place) return nullptr;
  return AddNewEntity(fire, place, position, engine::Quaternion::Identity(), false, spawner);
}

// The pointer refers into videoOptions, so it must not be kept across changes to that list.
const std::string* SvManager::VideoURL(int index) const {
  if (!files || index < 0 || static_cast<size_t>(index) >= files->videoOptions.size())
    return nullptr;
  return &files->videoOptions[static_cast<size_t>(index)].url;
}

}  // namespace qw
