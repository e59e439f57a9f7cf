/*
 * Builds an entity's action menu, applies the state the server sends for it, and runs its video
 * screen and map marker. Menu entries hold a test and a callback that look up the client service
 * and the local player when they run, so a missing service or player mostly just disables them.
 * Initialize finds the video player and gives it a render texture; ClVideoPlay then starts a link,
 * and the player's prepared callback sets videoReadyAndPlaying, which is what allows VideoSync to
 * seek. Activation data feeds the animator and the video through the same methods.
 */
#include "entities/core/ClEntity.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/video/VideoPlayer.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "foundation/MyConverter.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToServerCrime.h"
#include "foundation/messages/ToServerInventory.h"
#include "foundation/messages/ToServerItems.h"
#include "foundation/messages/ToServerPlayer.h"
#include "foundation/messages/ToServerProperty.h"
#include "world/SceneManager.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"

namespace qw {

std::int32_t ClEntity::EntityId() const { return entity ? entity->ID : 0; }

EntityClientService* ClEntity::Service() const {
  // clManager is held as a plain component, so the cast gives null when it is unset or does not
  // implement the service; callers treat that as having no client core.
  return dynamic_cast<EntityClientService*>(clManager);
}

ShPlayer* ClEntity::LocalPlayer() const {
  EntityClientService* s = Service();
  return s ? s->LocalPlayer() : nullptr;
}

void ClEntity::EventAction(const std::string& eventName) {
  if (EntityClientService* s = Service(); s && entity)
    s->Send(Channel::Reliable, msg::sv::EntityAction{entity->ID, eventName});
}

bool ClEntity::InventoryTest() const {
  const ShPlayer* p = LocalPlayer();
  return entity && entity->isWorldEntity && !entity->IsDead() && p && p->IsMobile();
}

// InventoryTest must come first in these three tests: it proves that entity is set before the
// right-hand side uses it.
bool ClEntity::ShopTest() const { return InventoryTest() && entity->Shop(); }
bool ClEntity::ViewTest() const { return InventoryTest() && entity->CanView(LocalPlayer()); }
bool ClEntity::CrackTest() const { return InventoryTest() && entity->CanCrack(LocalPlayer()); }

bool ClEntity::CollectTest() const {
  const ShPlayer* p = LocalPlayer();
  return entity && p && p->CanCollectEntity(*entity);
}

bool ClEntity::AppsTest() const { return entity && !entity->availableApps.empty(); }

bool ClEntity::VideoPanelTest() const {
  return entity && entity->isWorldEntity && HasVideoPlayer();
}

// fmod keeps the sign of its first operand, so a start later than now needs the length added. With
// length 20, now 130 and start 100 give 10, while now 5 and start 12 give -7 and then 13. An
// unknown length (0, negative or NaN) gives 0.
double ClEntity::VideoSyncPosition(double now, double start, double length) {
  if (!(length > 0)) return 0;
  const double r = std::fmod(now - start, length);
  return r < 0 ? r + length : r;
}

double ClEntity::VideoLength() const {
  const engine::VideoPlayer* v = videoPlayer.Get();
  return v ? v->length() : 0;
}

void ClEntity::VideoSync() {
  const double length = VideoLength();
  // A length above 0 also proves that the player is alive, since VideoLength gives 0 without one;
  // the call through videoPlayer below relies on that.
  if (!videoReadyAndPlaying || !(length > 0) || !entity) return;
  SceneManager* sm = SceneManager::Current();
  videoPlayer->SetTime(VideoSyncPosition(sm ? sm->time : 0, entity->videoStartTime, length));
}

// Takes a snapshot: Actions() calls this once, so dynamic or type actions that change afterwards
// do not show until actions is reset. The tests are evaluated later, and so follow the current
// state.
void ClEntity::RefreshActions() {
  if (!entity) return;
  std::vector<ActionInfo>& list = *actions;
  for (const auto& [event, label] : entity->dynamicActions) {
    // Copied into a local because the callback outlives the loop and must not refer to the map's
    // key.
    const std::string name = event;
    list.emplace_back(label, MyCallbackReturnBool{}, [this, name] { EventAction(name); });
  }
  if (EntityClientService* s = Service())
    for (const EntityClientService::TypeAction& t : s->TypeActions()) {
      const std::string name = t.eventName;
      const std::string cls = Template::FullClassName(t.className);
      list.emplace_back(
          t.label,
          [this, cls] {
            // The entry shows when at least one component of this object is of the class or
            // derives from it, so the class may be that of a sibling component and not of the
            // entity itself.
            for (const auto& c : gameObject()->components())
              if (TemplateClasses::Instance().ComponentIsA(*c, cls)) return true;
            return false;
          },
          [this, name] { EventAction(name); });
    }
  for (const LabelID& a : eventActions) {
    const std::string name = a.ID;
    list.emplace_back(a.label, MyCallbackReturnBool{}, [this, name] { EventAction(name); });
  }
  list.emplace_back(
      ButtonIndex::Entity, [this] { return ShopTest(); },
      [this] { SendEntityRequest<msg::sv::Shop>(); });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return ViewTest(); },
      [this] { SendEntityRequest<msg::sv::View>(); });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return CrackTest(); },
      [this] { SendEntityRequest<msg::sv::CrackStart>(); });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return BuyEntityTest(); },
      [this] { SendEntityRequest<msg::sv::GetEntityValue>(); });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return CollectTest(); },
      [this] {
        if (EntityClientService* s = Service())
          s->Send(Channel::Reliable, msg::sv::Collect{entity->ID, false});
      });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return AppsTest(); },
      [this] { SendEntityRequest<msg::sv::Apps>(); });
  list.emplace_back(
      ButtonIndex::Entity, [this] { return VideoPanelTest(); },
      [this] { SendEntityRequest<msg::sv::VideoPanel>(); });
  // Offered only once the video is prepared; it acts locally and sends no request.
  list.emplace_back(
      ButtonIndex::Entity, [this] { return videoReadyAndPlaying; }, [this] { VideoSync(); });
}

bool ClEntity::ClActivateEntity(MyReader& r, engine::Transform* place) {
  return entity && ReadActivationBase(*entity, r, place);
}

bool ClEntity::ClEntityData(MyReader&) { return entity != nullptr; }

// Static so that an entity without a client half still consumes the same record from the reader.
// The whole record is read before anything is applied, and the video part is then skipped if there
// is no client half or no video player.
bool ClEntity::ReadActivationBase(ShEntity& entity, MyReader& r, engine::Transform* place) {
  msg::cl::EntityActivation m;
  msg::Read(r, m);
  entity.Spawn(m.position, m.rotation, m.inPlace ? place : nullptr);
  // A blob of an invalid size was logged by the reader and is left out.
  if (m.parameters.valid()) ApplyParameters(entity, m.parameters.span());
  if (entity.clEntity && entity.clEntity->HasVideoPlayer())
    entity.clEntity->ClVideoPlay(m.videoURL.str(), m.videoStartTime);
  return true;
}

void ClEntity::ApplyEntityRecord(ShEntity& entity, const msg::cl::EntityRecord& record) {
  const std::string text = record.dynamicActions.str();
  // Cleared before parsing, so a record replaces the earlier actions and never merges with them.
  // Text that does not parse leaves none; entries whose label is not a string are dropped, so
  // {"open":"Open","x":3} keeps just "open".
  entity.dynamicActions.clear();
  try {
    engine::Json j = engine::ParseJson(text, "dynamic actions");
    if (j.is_object())
      for (auto& [event, label] : j.items())
        if (label.is_string()) entity.dynamicActions[event] = label.get<std::string>();
  } catch (const std::exception&) {
    engine::Log::Warn("[CLIENT] Dynamic actions of {0} do not parse", entity.ID);
  }
}

void ClEntity::ClRelocate(engine::Vector3 position, engine::Quaternion rotation) {
  if (entity) entity->SetTransform(position, rotation, true);
}

// The object is kept for later use: it is cleaned up, made inactive and moved out from under its
// parent, but stays in the entity collections. Destroy is what removes it from those.
void ClEntity::ClDeactivateEntity() {
  if (!entity) return;
  entity->CleanUp();
  entity->gameObject()->SetActive(false);
  entity->transform()->SetParent(nullptr);
}

void ClEntity::Destroy() {
  if (entity) EntityCollections::RemoveEntity(entity);
  // Closes the link and its decoding thread now, not when the object goes.
  if (engine::VideoPlayer* v = videoPlayer.Get()) v->Stop();
}

void ClEntity::Initialize() {
  if (entity) {
    // Emptied first so that a repeated initialisation starts from a fresh list.
    entity->renderers.clear();
    entity->Go()->GetComponentsInChildren(entity->renderers, true);
    for (engine::Renderer* r : entity->renderers) Util::ReplaceShader(r);
    InitializeVideo();
  }
  ClActionable::Initialize();
}

// Does nothing unless the template's path leads to a node with a video player; in that case
// videoPlayer stays empty and the other video methods return early. Needs entity to be set, which
// Initialize checks.
void ClEntity::InitializeVideo() {
  engine::Transform* root = entity->MainT();
  engine::Transform* node = root ? root->Find(videoPlayerPath) : nullptr;
  engine::VideoPlayer* player =
      node ? node->gameObject()->GetComponent<engine::VideoPlayer>() : nullptr;
  if (!player) return;
  videoPlayer = player;
  EntityClientService* s = Service();
  // Preparation finishes later, perhaps after this object has gone, so the callback holds a handle
  // and checks it instead of capturing this.
  player->prepareCompleted = [self = engine::Handle<ClEntity>(this)] {
    if (ClEntity* c = self.Get()) c->VideoPlayerReady();
  };
  renderTexture = std::make_shared<engine::RenderTexture>(
      s ? s->VideoTextureWidth() : EntityClientService::kVideoWidth,
      s ? s->VideoTextureHeight() : EntityClientService::kVideoHeight, 0);
  player->targetTexture = renderTexture;
  player->audioOutput = s ? s->VideoSound() : nullptr;
  // Without a separate image path the player's own node is expected to carry the mesh renderer. If
  // none is found, the video still plays into the texture but no screen shows it.
  engine::Transform* imageNode = videoImagePath.empty() ? node : root->Find(videoImagePath);
  engine::MeshRenderer* image =
      imageNode ? imageNode->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  if (image && !image->sharedMaterials.empty() && image->sharedMaterials[0]) {
    // The template's material is shared by every copy: each screen needs
    // its own to show its own video.
    auto own = std::make_shared<engine::Material>(*image->sharedMaterials[0]);
    own->mainTexture = renderTexture->texture;
    own->color = engine::Color::White();
    // A screen gives off its own light, whatever the sun does.
    own->shader = engine::Shader::Find(engine::Shader::kUnlitTexture);
    image->sharedMaterials[0] = std::move(own);
    videoImage = image;
  }
  // Paints the new texture black, so that the screen has a defined picture before the first video.
  ShowVideoPicture(false);
  if (engine::AudioSource* sound = node->gameObject()->GetComponent<engine::AudioSource>()) {
    const engine::Vector3 size = entity->bounds.size;
    // The distance grows with the screen: bounds of 2 by 1 by 0.5 give 0.2 * 3.5 = 0.7.
    sound->minDistance = 0.2f * (size.x + size.y + size.z);
    player->audioSource = sound;
  }
}

void ClEntity::ShowVideoPicture(bool loading) {
  if (!renderTexture) return;
  EntityClientService* s = Service();
  // A loading texture that is missing or has no width falls through to the black picture below.
  std::shared_ptr<const engine::Texture> shown = loading && s ? s->LoadingTexture() : nullptr;
  engine::Picture p;
  if (shown && shown->width() > 0) {
    p = shown->picture();
  } else {
    p.width = renderTexture->width();
    p.height = renderTexture->height();
    // Four bytes a pixel, all zero; the loop then sets each fourth byte, the alpha, to 255 to make
    // the black opaque. At 640 by 360 this is 921600 bytes.
    p.rgba.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  }
  renderTexture->texture->SetPicture(std::move(p));
}

namespace {
engine::Animator* AnimatorOf(const ShEntity& e) {
  return dynamic_cast<engine::Animator*>(e.animator.Get());
}
int32_t HashAt(std::span<const uint8_t> b, size_t at) {
  return MyConverter::ToInt32(std::span<const uint8_t, 4>(b.data() + at, 4));
}
}  // namespace

void ClEntity::DeserializeAnimator(std::span<const uint8_t> bytes) {
  engine::Animator* a = entity ? AnimatorOf(*entity) : nullptr;
  if (!a) return;
  constexpr size_t kRecord = 9;
  // Layer at byte 0, hash at 1 to 4, time at 5 to 8. Only whole records are read: 20 bytes hold
  // two, and the last 2 are ignored.
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    const int layer = bytes[at];
    const int32_t hash = HashAt(bytes, at + 1);
    const float time = MyConverter::ToSingle(std::span<const uint8_t, 4>(bytes.data() + at + 5, 4));
    // The record carries a hash, not a name, so each state name of the layer is hashed the same
    // way until one matches. A record that matches no state is skipped.
    if (const engine::AnimatorStateDef* state = a->FindState(
            layer, [&](const std::string& name) { return Util::GetPrefabIndex(name) == hash; }))
      a->Play(layer, state->shortName, time, state->loop);
  }
}

void ClEntity::ApplyParameters(ShEntity& entity, std::span<const uint8_t> bytes) {
  engine::Animator* a = AnimatorOf(entity);
  if (!a || bytes.empty()) return;
  // A first byte of 0 ends the work here in either case, but turns the animator off only when it
  // is synchronised.
  if (bytes[0] == 0) {
    if (entity.syncAnimator) a->SetEnabled(false);
    return;
  }
  a->SetEnabled(true);
  using T = engine::AnimatorParameterType;
  // Records start after the flag byte: 17 bytes hold two, at offsets 1 and 9. An incomplete tail
  // is ignored.
  for (size_t at = 1; at + 8 <= bytes.size(); at += 8) {
    const int32_t hash = HashAt(bytes, at);
    const std::span<const uint8_t, 4> value(bytes.data() + at + 4, 4);
    // The first parameter with the matching name hash takes the value, read according to its own
    // type; one of a type not listed here is left unchanged.
    for (engine::AnimatorParameter& p : a->mutableParameters()) {
      if (Util::GetPrefabIndex(p.name) != hash) continue;
      if (p.type == T::Float)
        p.floatValue = MyConverter::ToSingle(value);
      else if (p.type == T::Int)
        p.intValue = MyConverter::ToInt32(value);
      else if (p.type == T::Bool)
        p.boolValue = MyConverter::ToBool(value);
      break;
    }
  }
}

void ClEntity::ClVideoPlay(const std::string& url, float startTime) {
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player) return;
  EntityClientService* s = Service();
  const bool blank =
      std::all_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  // Without a service there is no player setting to ask, so the video is allowed.
  if ((s && !s->CustomProfileVideos()) || blank) {
    ClVideoStop();
    return;
  }
  // The old video is stopped and the flag cleared before the new link is set. Until the prepared
  // callback sets the flag again, VideoSync does nothing and the loading picture stands in.
  player->Stop();
  videoReadyAndPlaying = false;
  ShowVideoPicture(true);
  if (entity) entity->videoStartTime = startTime;
  player->url = url;
  player->Play();
}

void ClEntity::ClVideoStop() {
  // Cleared even when the player is gone, so the sync action disappears from the menu.
  videoReadyAndPlaying = false;
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player) return;
  player->Stop();
  ShowVideoPicture(false);
}

// Later calls reuse the marker and only recolour it. Without an entity, a service or a marker
// template there is nothing to colour, and the call has no effect.
void ClEntity::StartMapMarker(engine::Color colour) {
  if (!mapMarkerSprite && entity)
    if (EntityClientService* s = Service())
      if (engine::GameObject* o = s->CreateMapMarker(entity->MainT())) mapMarkerSprite = o;
  engine::GameObject* marker = mapMarkerSprite.Get();
  if (!marker) return;
  std::vector<engine::Renderer*> renderers;
  marker->GetComponentsInChildren(renderers, true);
  for (engine::Renderer* r : renderers)
    for (auto& m : r->sharedMaterials)
      if (m) m->color = colour;
}

void ClEntity::DestroyMapMarker() {
  if (engine::GameObject* marker = mapMarkerSprite.Get()) marker->scene()->Destroy(marker);
  // Reset so that the next StartMapMarker creates a new marker.
  mapMarkerSprite = {};
}

}  // namespace qw
