#include "entities/core/SvMountable.h"

#include "entities/core/ShPlayer.h"

namespace qw {

void SvMountable::SvRepositionSelf() {
  auto* mountable = dynamic_cast<ShMountable*>(entity);
  ShPlayer* controller = mountable ? mountable->controller : nullptr;
  if (!controller || !controller->svEntity) return;
  controller->svEntity->Send(SvSendType::Self, Channel::Reliable, ClPacket::RepositionSelf,
                             entity->GetPosition(), entity->GetRotation());
}

}  // namespace qw
