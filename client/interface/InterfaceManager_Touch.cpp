// The interface manager's touch controls of play: made with the heads-up
// display where a touch screen is attached, or at the first touch of a
// client that had none (a screen plugged in later); fed the frame's
// touches before the input step reads their buttons and sticks.
#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MobileInput.h"
#include "engine/gfx/Input.h"
#include "engine/gfx/Window.h"
#include "entities/core/ShPlayer.h"

namespace qw {

MobileInput* InterfaceManager::StartMobileInput() {
  if (MobileInput* in = mobileInput.Get()) return in;
  ShPlayer* player = clManager_->myPlayer.Get();
  if (!player) return nullptr;
  auto* in = MakeObject("MobileInput")->AddComponent<MobileInput>();
  Adopt(*in);
  mobileInput = in;
  const engine::Window* w = ClManager::platform().window;
  const int width = w ? w->width() : static_cast<int>(canvas_->width());
  const int height = w ? w->height() : static_cast<int>(canvas_->height());
  in->Initialize(player, width, height);
  // The platform's mouse made from a touch works the menus; the controls
  // take the fingers themselves, so a touch is never counted twice.
  in->root->fingersOnly = true;
  in->SetVisible(clManager_->hudShown);
  in->RefreshEquipmentBar();
  canvas_->SetSize(static_cast<float>(width), static_cast<float>(height));
  canvas_->Layout();
  return in;
}

void InterfaceManager::Fingers(const std::vector<engine::FingerEvent>& fingers) {
  if (fingers.empty()) return;
  if (!StartMobileInput()) return;
  for (const engine::FingerEvent& f : fingers) canvas_->Finger(f);
}

bool InterfaceManager::TouchButton(int index, bool thisFrame) const {
  MobileInput* in = mobileInput.Get();
  if (!in || index < 0 || index >= kMobileButtonCount) return false;
  const MobileButton& b = in->Button(index);
  return thisFrame ? b.OnThisFrame() : b.On();
}

std::optional<engine::Vector2> InterfaceManager::TouchMove() const {
  const MobileInput* in = mobileInput.Get();
  if (!in || !in->moveJoystick) return std::nullopt;
  return in->moveJoystick->input;
}

std::optional<engine::Vector2> InterfaceManager::TouchLook() const {
  const MobileInput* in = mobileInput.Get();
  if (!in || !in->lookJoystick) return std::nullopt;
  return in->lookJoystick->input;
}

void InterfaceManager::ResetTouchInput() {
  if (MobileInput* in = mobileInput.Get()) in->ResetInput();
}

void InterfaceManager::RefreshEquipmentBar() {
  if (MobileInput* in = mobileInput.Get()) in->RefreshEquipmentBar();
}

void InterfaceManager::SetTouchVisible(bool shown) {
  if (MobileInput* in = mobileInput.Get()) in->SetVisible(shown);
}

}  // namespace qw
