// SvPlayer: named actions. Plugins offer self and type actions to one
// player; the client sends back the name of the one picked, and the named
// event of that name runs. A name the player was not offered runs nothing,
// whatever its client shows.
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClientCrime.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

// The type name is expanded to its full class name once, before the loop. The first component that
// is of that class ends the search.
bool HasComponentOf(const ShEntity& entity, const std::string& type) {
  const std::string full = Template::FullClassName(type);
  const TemplateClasses& classes = TemplateClasses::Instance();
  for (const auto& c : entity.gameObject()->components())
    if (classes.ComponentIsA(*c, full)) return true;
  return false;
}

// One of the event actions its template's client half lists.
bool TemplateOffers(const ShEntity& entity, std::string_view eventName) {
  SceneManager* scene = SceneManager::Current();
  // The entity's index picks its template in the current scene. With no scene, template or client
  // half, nothing counts as offered.
  auto t = scene ? scene->GetEntity(entity.index) : nullptr;
  if (!t || !t->client()) return false;
  const engine::Json& props = t->client()->properties;
  const auto actions = props.find("eventActions");
  if (actions == props.end() || !actions->is_array()) return false;
  for (const engine::Json& a : *actions) {
    // Malformed entries are passed over without ending the search. The string test must come
    // before get_ref, which throws on a value of another type.
    if (!a.is_object()) continue;
    const auto id = a.find("ID");
    if (id != a.end() && id->is_string() && id->get_ref<const std::string&>() == eventName)
      return true;
  }
  return false;
}

}  // namespace

void SvPlayer::SvAddSelfAction(const std::string& eventName, const std::string& label) {
  offeredSelfActions.insert(eventName);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AddSelfAction{eventName, label});
}

void SvPlayer::SvRemoveSelfAction(const std::string& eventName) {
  if (auto it = offeredSelfActions.find(eventName); it != offeredSelfActions.end())
    offeredSelfActions.erase(it);
  // Sent even if the name was not on offer. The set, not this message, decides what SvSelfAction
  // will run.
  Send(SvSendType::Self, Channel::Reliable, msg::cl::RemoveSelfAction{eventName});
}

void SvPlayer::SvAddTypeAction(const std::string& eventName, const std::string& type,
                               const std::string& label) {
  // The name is the key, so offering it again replaces its type: "rob" offered for one class and
  // then for another stays valid for the second alone. A blank type such as "  " is stored as
  // nullopt, which SvEntityAction takes as any entity.
  offeredTypeActions[eventName] =
      Util::Trim(type).empty() ? std::nullopt : std::optional<std::string>(type);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AddTypeAction{eventName, type, label});
}

void SvPlayer::SvRemoveTypeAction(const std::string& eventName) {
  if (auto it = offeredTypeActions.find(eventName); it != offeredTypeActions.end())
    offeredTypeActions.erase(it);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::RemoveTypeAction{eventName});
}

void SvPlayer::SvSelfAction(std::string_view eventName) {
  if (!offeredSelfActions.contains(eventName)) return;
  GameEvents::RaiseCustom(eventName, player);
}

void SvPlayer::SvEntityAction(std::int32_t targetID, std::string_view eventName) {
  ShEntity* target = EntityCollections::FindByID(targetID);
  if (!target || !target->gameObject()) return;
  bool offered = target->dynamicActions.count(std::string(eventName)) > 0 ||
                 TemplateOffers(*target, eventName);
  // An action found in the target's dynamicActions or its template needs no offer to this player.
  // Otherwise the player's own type offer must exist, and be either untyped or matched by a
  // component of the target.
  if (!offered) {
    const auto it = offeredTypeActions.find(eventName);
    offered =
        it != offeredTypeActions.end() && (!it->second || HasComponentOf(*target, *it->second));
  }
  if (!offered) return;
  GameEvents::RaiseCustom(eventName, target, player);
}

void SvPlayer::SvTriggerEvent(std::string_view eventName, std::string_view jsonString) {
  // Shares its offers with SvSelfAction. The test precedes parsing, so text sent with a name not
  // on offer is never parsed.
  if (!offeredSelfActions.contains(eventName)) return;
  std::optional<engine::Json> payload;
  if (!Util::Trim(jsonString).empty()) {
    try {
      // Depth-bounded: the text comes from the network.
      payload = engine::ParseJson(jsonString, "<trigger event>");
    } catch (const std::exception& e) {
      engine::Log::Error("[SVR] Trigger Event parse error: {}", e.what());
      return;
    }
  }
  // Blank text raises the event with a null pointer, while the text "null" gives a pointer to a
  // JSON null. The pointer refers to the local payload, so handlers must not keep it after the
  // call.
  const engine::Json* value = payload ? &*payload : nullptr;
  GameEvents::RaiseCustom(eventName, player, value);
}

}  // namespace qw
