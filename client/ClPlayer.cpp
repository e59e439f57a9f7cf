#include "client/ClPlayer.h"

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"

namespace qw {

void ClPlayer::Initialize() {
  player = dynamic_cast<ShPlayer*>(entity);
  ClMovable::Initialize();
}

void ClPlayer::Update() {
  if (player && player->IsUp()) player->SetBody();
}

void ClPlayer::ClSetStance(StanceIndex index) {
  if (player) player->SetStance(index);
}

void ClPlayer::ClDismount() {
  if (player) player->Dismount();
}

void ClPlayer::ClMount(ShMountable* mount, int seat) {
  if (player && mount && seat >= 0 && seat < static_cast<int>(mount->seats.size()))
    player->Mount(mount, static_cast<uint8_t>(seat));
}

bool ClPlayer::SpecMain() const {
  MovableClientService* service = Service();
  return player && service && service->WatchedPlayer() == player;
}

void ClPlayer::SetLayer() {
  if (player) player->UpdateColliderLayer();
}

void ClPlayer::ShowGameMessage(const std::string& text) {
  // The chat panel comes with the interface; the line is logged meanwhile.
  engine::Log::Info("[CLIENT] {0}", text);
}

void ClPlayer::DestroyNameLabel() {
  if (nameObject.empty() || !entity) return;
  if (engine::Transform* label = entity->MainT()->Find(nameObject))
    label->gameObject()->scene()->Destroy(label->gameObject());
}

}  // namespace qw
