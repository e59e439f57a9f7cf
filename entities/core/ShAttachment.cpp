/*
 * Fits an attachment to the held equipable and runs the underbarrel's switch, beam and ammunition.
 * Awake resolves the template paths on the new object, and Initialize and DestroyExtras then drop
 * the special part again, so copies that pass through either carry none. For an underbarrel, the
 * local key ends either in a shot or in a request to the server. SetSetting applies a switch value
 * and has the surrounding equipable recompute its factors.
 */
#include "entities/core/ShAttachment.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/LineRenderer.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerItems.h"
#include "world/ShManager.h"

namespace qw {

namespace {

const char* GripName(Grip grip) {
  switch (grip) {
    case Grip::None:
      return "None";
    case Grip::Surrender:
      return "Surrender";
    case Grip::Restrained:
      return "Restrained";
    case Grip::Pistol:
      return "Pistol";
    case Grip::Rifle:
      return "Rifle";
    case Grip::Shotgun:
      return "Shotgun";
    case Grip::TwoHand:
      return "TwoHand";
    case Grip::Device:
      return "Device";
  }
  return "";
}

}  // namespace

bool ShAttachment::FitsGrip(Grip grip) const {
  return std::find(usableGrips.begin(), usableGrips.end(), grip) != usableGrips.end();
}

void ShAttachment::Awake() {
  ShItem::Awake();
  if (!special.empty()) specialT = transform()->Find(special);
}

// Clearing the pointer makes a repeated call harmless, and SetSetting tests it before it touches
// the part.
void ShAttachment::DestroySpecialT() {
  if (specialT) Go()->scene()->Destroy(specialT->gameObject());
  specialT = nullptr;
}

void ShAttachment::Initialize() {
  ShItem::Initialize();
  DestroySpecialT();
}

void ShUnderbarrel::Awake() {
  ShAttachment::Awake();
  // An empty path means a template without a beam and gives no warning; a path that leads to no
  // LineRenderer does.
  if (laser.empty()) return;
  engine::Transform* t = transform()->Find(laser);
  laserRenderer = t ? t->gameObject()->GetComponent<engine::LineRenderer>() : nullptr;
  if (!laserRenderer) engine::Log::Warn("[SM] {0} has no line {1}", Go()->name(), laser);
}

void ShAttachment::DestroyExtras() {
  DestroySpecialT();
  ShItem::DestroyExtras();
}

std::string ShAttachment::GetTooltip() const {
  std::string text = ShItem::GetTooltip();
  text += "\n";
  for (size_t i = 0; i < usableGrips.size(); ++i) {
    if (i) text += ", ";
    text += GripName(usableGrips[i]);
  }
  text += "\n";
  const std::pair<const char*, float> lines[] = {
      {"Accuracy: ", accuracyBuff}, {"Recoil: ", recoilBuff}, {"Recovery: ", recoveryBuff}};
  // A buff of exactly 0 gets no line, while a negative one does: buffs of 0.25, 0 and -0.1 give an
  // accuracy and a recovery line.
  for (const auto& [label, buff] : lines)
    if (buff != 0) {
      text += label;
      text += Util::ToPercentColored(buff);
      text += "\n";
    }
  return std::string(Util::Trim(text));
}

void ShUnderbarrel::SetSetting(bool on) {
  setting = on;
  if (!ShManager::isServer) {
    if (specialT) specialT->gameObject()->SetActive(on);
    // Only switching on calls the service here; StartLaser gets no call when the switch goes off.
    if (on && laserRenderer)
      if (ItemClientService* service = ItemClientService::Current()) service->StartLaser(*this);
  }
  // Fitted under the holder's current equipable.
  if (auto* held = Go()->GetComponentInParent<ShEquipable>()) held->RecalulcateFactors();
}

// With weapons the key never touches the switch, and without a controller it then does nothing.
// The request carries no value, so the client's own setting stays as it is here.
void ShUnderbarrel::Underbarrel() {
  if (HasWeapons()) {
    if (controller) controller->Fire(index);
    return;
  }
  SendSwitch();
}

void ShUnderbarrel::SendSwitch() {
  ShManager* m = ShManager::Current();
  auto* s = m ? dynamic_cast<EntityClientService*>(m->clManager.Get()) : nullptr;
  if (s) s->Send(Channel::Reliable, msg::sv::Underbarrel{});
}

void ShUnderbarrel::EmptyClipUsed() {
  ShAttachment::EmptyClipUsed();
  SendSwitch();
}

void ShUnderbarrel::ResetAmmo() {
  // Without a simulated controller the base rule applies. Otherwise the clip is filled from what
  // is carried: with a clipSize of 5 and a total of 3, currentClip becomes 3.
  if (!controller || !controller->IsSimulated()) {
    ShAttachment::ResetAmmo();
    return;
  }
  currentClip = std::min(clipSize, AmmoTotal());
  if (!ShManager::isServer)
    if (ItemClientService* service = ItemClientService::Current()) service->UpdateSecondaryAmmo();
}

void ShUnderbarrel::InitializeOnPlayer(ShPlayer* player) {
  ShAttachment::InitializeOnPlayer(player);
  SetSetting(true);
}

}  // namespace qw
