// Per-frame input: the bindings on the keyboard and mouse, the input
// stream and push-to-talk. The movement, look, equipment and action keys
// act on the local player, which comes with the client's players.
#include "client/ClManager.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "world/SceneManager.h"

namespace qw {

bool ClManager::GetButton(InputType index, bool thisFrame) const {
  const engine::InputState* in = platform().input;
  auto i = static_cast<size_t>(index);
  if (!in || i >= buttonInput.size()) return false;
  const InputButton& b = buttonInput[i];
  if (b.button <= 0) return false;
  if (b.mouse)
    return thisFrame || !b.repeat ? in->GetMouseButtonDown(b.button) : in->GetMouseButton(b.button);
  auto key = static_cast<engine::Key>(b.button);
  return thisFrame || !b.repeat ? in->GetKeyDown(key) : in->GetKey(key);
}

void ClManager::HandleInput() {
  if (GetButton(InputType::Cancel, true))
    screen = Screen::InGame;  // the pause menu comes with the menus
  if (SceneManager* sm = SceneMgr(); sm && sm->IsTyping()) return;
  if (ShPlayer* p = LocalPlayer(); p && p->IsUp()) {
    const auto now = static_cast<float>(engine::Time::Get().time());
    if (inputUpload.Step(now, p->input, p->mode))
      Send(Channel::Unreliable, msg::sv::UpdateInput{p->input.x, p->input.y, p->input.z, p->mode});
  }
  if (voiceCapture && encoder) voiceCapture->Step(GetButton(InputType::VoiceChat, false));
}

}  // namespace qw
