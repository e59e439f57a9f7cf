/*
 * Keeps the active scene and the list of kept objects in process-wide storage. The list holds
 * handles, so an object destroyed elsewhere leaves an empty one, which is pruned before adding or
 * listing.
 */
#include "engine/core/Scenes.h"

#include <algorithm>

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
Scene*& activeScene = ProcessWide<Scene*>("active scene");
std::vector<Handle<GameObject>>& KeptList() {
  static std::vector<Handle<GameObject>>& kept =
      ProcessWide<std::vector<Handle<GameObject>>>("objects kept across loads");
  return kept;
}
void Prune() {
  auto& k = KeptList();
  k.erase(std::remove_if(k.begin(), k.end(), [](const Handle<GameObject>& h) { return !h; }),
          k.end());
}
}  // namespace

Scene* Scenes::Active() { return activeScene; }
void Scenes::SetActive(Scene* scene) { activeScene = scene; }

void Scenes::KeepAcrossLoads(GameObject* object) {
  // A second call for the same object changes nothing, so it keeps its place in the order.
  if (!object || IsKept(object)) return;
  Prune();
  KeptList().emplace_back(object);
}

bool Scenes::IsKept(const GameObject* object) {
  // An empty handle reads as null, so a null object must not count as a match.
  for (const auto& h : KeptList())
    if (h.Get() == object && object) return true;
  return false;
}

std::vector<GameObject*> Scenes::Kept() {
  Prune();
  std::vector<GameObject*> out;
  for (const auto& h : KeptList()) out.push_back(h.Get());
  return out;
}

}  // namespace qw::engine
