// Per-frame input: the bindings on the keyboard and mouse, the menu and
// chat keys, the local player's movement, look, modes, equipment and
// action keys, the input stream and push-to-talk. The touch controls, where
// there are any, work beside the keyboard and mouse: a binding holds on its
// key or its touch button, the move stick adds to the movement keys, and
// the look stick steers while the fire button is held.
#include <algorithm>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/time/Time.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerItems.h"
#include "foundation/messages/ToServerMovement.h"
#include "foundation/messages/ToServerWeapons.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {

namespace {

// Turns the frame's keys, mouse and touch controls into the local player's state and messages to
// the server. HandleInput asks GetButton for each binding, gathers movement in moveInput and look
// in lookInput, applies them to the player, and then uploads the input and fires. The order
// matters: the mode choice reads the movement already combined with the touch stick, and the look
// is consumed only after every source has been added. Rates per second are scaled by frame time,
// while mouse motion is already a distance per frame and is not.
constexpr float kLookScale = 400;    // per second of frame time
constexpr float kOrientIdle = 1.5f;  // s before a mounted view eases back
// Mouse motion in pixels to the look of one frame.
constexpr float kMouseLook = 0.5f;

}  // namespace

// With thisFrame the answer is true only in the frame of the press. Without it a binding marked
// repeat holds as long as the key is down, while one without repeat still reports just the press.
bool ClManager::GetButton(InputType index, bool thisFrame) const {
  const engine::InputState* in = platform().input;
  auto i = static_cast<size_t>(index);
  if (i >= buttonInput.size()) return false;
  const InputButton& b = buttonInput[i];
  // Touch is asked first, so a touch button works even without an input state or a bound key.
  if (ui && b.mobileButtonIndex >= 0 && ui->TouchButton(b.mobileButtonIndex, thisFrame))
    return true;
  if (!in || b.button <= 0) return false;
  if (b.mouse)
    return thisFrame || !b.repeat ? in->GetMouseButtonDown(b.button) : in->GetMouseButton(b.button);
  auto key = static_cast<engine::Key>(b.button);
  return thisFrame || !b.repeat ? in->GetKeyDown(key) : in->GetKey(key);
}

void ClManager::ClearHighlightEntity() {
  // Leaving early when nothing is highlighted keeps repeated calls from closing an action menu
  // that was opened without a target.
  if (!highlightEntity) return;
  highlightEntity = {};
  if (ui && !ui->MenuOpen()) ui->DestroyActionMenu();
}

void ClManager::SendEquipable(int32_t equipableIndex) {
  ShPlayer* p = LocalPlayer();
  if (!p) return;
  // Asking for the item already in hand sends nothing, so a held or repeated key costs no traffic.
  if (ShEquipable* e = p->curEquipable.Get(); e && e->index == equipableIndex) return;
  Send(Channel::Reliable, msg::sv::TrySetEquipable{equipableIndex});
}

// Pulls the view toward a target by its distance from the screen centre, capped in length but not
// turned. With a lookScale of 4, a target at (0.52, 0.5) gives 1.2 to the right; one at (0.6, 0.5)
// would give 6 and is cut to 3. The cap is reached 0.05 of the viewport away from the centre.
engine::Vector2 ClManager::AimPull(engine::Vector2 viewport, float lookScale) {
  engine::Vector2 pull = (viewport - engine::Vector2{0.5f, 0.5f}) * (15 * lookScale);
  const float most = 0.75f * lookScale;
  const float length = pull.Magnitude();
  return length > most && length > 0 ? pull * (most / length) : pull;
}

// Works through gates from the widest to the narrowest: a capturing panel stops everything, typing
// stops all but Cancel, and the player's own controls need a local player who is up and is the one
// being watched. The interface keys in between work without a player.
void ClManager::HandleInput() {
  ShPlayer* p = LocalPlayer();
  auto* cl = p ? dynamic_cast<ClPlayer*>(p->clPlayer) : nullptr;
  // A panel in capture mode has every key this frame, Escape included.
  if (ui && ui->KeysCaptured()) return;
  if (GetButton(InputType::Cancel, true)) {
    if (ui)
      ui->CancelKey();
    else
      screen = Screen::InGame;
  }
  if (SceneManager* sm = SceneMgr(); sm && sm->IsTyping()) return;
  // One chain, so at most one of these acts in a frame and the earlier key wins.
  if (ui) {
    if (GetButton(InputType::GlobalChat, true))
      ui->ShowChatGlobalMenu();
    else if (GetButton(InputType::LocalChat, true))
      ui->ShowChatLocalMenu();
    else if (GetButton(InputType::CycleCamera, true))
      ui->CycleCamera();
    else if (GetButton(InputType::HideInterface, true))
      ToggleInterface();
    else if (GetButton(InputType::HideChat, true))
      ui->ToggleChat();
    else if (GetButton(InputType::ChatHistory, true))
      ui->ShowChatHistoryMenu();
    else if (GetButton(InputType::PlayerList, true))
      ui->ShowPlayerList();
    else if (GetButton(InputType::Screenshot, true))
      ui->Screenshot();
  }
  if (p && cl && p->IsUp() && WatchedPlayer() == p) {
    const engine::InputState* in = platform().input;
    SceneManager* sm = SceneMgr();
    // While the pointer is shown the keys belong to the interface: the
    // desktop's move keys are its joystick and go still too.
    const bool cursor = sm && sm->ClientCursor();
    auto held = [this, cursor](InputType t) {
      return !cursor && GetButton(t, false) ? 1.0f : 0.0f;
    };
    moveInput = {held(InputType::Right) - held(InputType::Left),
                 held(InputType::Forward) - held(InputType::Backward)};
    // The move stick pushed all the way forward runs, as the fast key does.
    bool stickRuns = false;
    if (const auto stick = ui ? ui->TouchMove() : std::nullopt) {
      // Keys and stick add up but stay within one: the forward key with the stick at 0.6 gives 1,
      // not 1.6.
      moveInput.x = std::clamp(moveInput.x + stick->x, -1.0f, 1.0f);
      moveInput.y = std::clamp(moveInput.y + stick->y, -1.0f, 1.0f);
      stickRuns = stick->y >= 1;
    }
    // The player's input has forward on x and sideways on z with the sign turned, so the right key
    // alone gives x 0 and z -1.
    p->input.x = moveInput.y;
    p->input.z = -moveInput.x;
    // Cleared each frame before the pointer test, so a shown pointer also stops the firing below.
    fire = false;
    const float dt = engine::Time::Get().deltaTime();
    const float lookScale = dt * kLookScale;
    if (!cursor) {
      if (in) lookInput += engine::Vector2{in->mouseDelta().x, -in->mouseDelta().y} * kMouseLook;
      lookInput.x += (held(InputType::YawRight) - held(InputType::YawLeft)) * lookScale;
      // Modes.
      ShEquipable* held_item = p->curEquipable.Get();
      // Without the zoom key, leaving zoom takes this frame and running can start in the next.
      // Running needs full forward movement; with less, the slow key is tried and then the mode
      // falls back to normal. While the zoom key is held, the fast and slow keys are not looked
      // at, even if the item cannot zoom.
      if (!GetButton(InputType::Zoom, false)) {
        if (p->mode == MoveMode::Zoom)
          p->TryUpdateMode(MoveMode::Normal);
        else if ((GetButton(InputType::Fast, false) || stickRuns) && moveInput.y >= 1)
          p->TryUpdateMode(MoveMode::Positive);
        else if (GetButton(InputType::Slow, false))
          p->TryUpdateMode(MoveMode::Negative);
        else if (p->mode != MoveMode::Normal)
          p->TryUpdateMode(MoveMode::Normal);
      } else if (p->mode != MoveMode::Zoom && held_item && held_item->CanZoom()) {
        p->TryUpdateMode(MoveMode::Zoom);
      }
      // The first action key that holds.
      if (GetButton(InputType::Fire, false)) {
        fire = true;
        // The stick replaces the look gathered so far instead of adding to it. At half deflection
        // in a frame of 0.02 s it gives 0.5 * 8 = 4.
        if (const auto stick = ui ? ui->TouchLook() : std::nullopt) lookInput = *stick * lookScale;
      } else if (GetButton(InputType::Use1, true) || GetButton(InputType::Use2, true)) {
        // Looking at nothing offers the player's own actions.
        if (ui && !ui->ActionMenuOpen()) {
          ShEntity* e = highlightEntity.Get();
          ui->ShowEntityActionMenu(e ? e->clEntity : nullptr, false);
        }
      } else if (GetButton(InputType::Map, true)) {
        if (ui) ui->ToggleMap();
      } else if (GetButton(InputType::Hands, true)) {
        SendEquipable(p->HandsIndex());
      } else if (GetButton(InputType::Surrender, true)) {
        if (const Template* t = p->Surrender()) SendEquipable(Util::GetPrefabIndex(t->name()));
      } else if (GetButton(InputType::Phone, true)) {
        if (const Template* t = p->GetCachedItem("ShPhone"))
          SendEquipable(Util::GetPrefabIndex(t->name()));
      } else if (GetButton(InputType::Reload, true)) {
        Send(Channel::Reliable, msg::sv::Reload{});
      } else if (GetButton(InputType::Underbarrel, true)) {
        if (held_item)
          if (ShUnderbarrel* u = held_item->curUnderbarrel.Get()) u->Underbarrel();
      } else if (GetButton(InputType::Alert, true)) {
        // A player who controls no mount may be returned as their own controlled entity, which has
        // no alert to play here.
        if (ShMountable* m = p->GetControlled(); m && m != p && m->clMountable)
          m->clMountable->PlayAlert();
      } else if (GetButton(InputType::Drop, true)) {
        Send(Channel::Reliable, msg::sv::DropEquipable{});
      } else if (GetButton(InputType::Equipment1, true)) {
        Send(Channel::Reliable, msg::sv::UseBind{0});
      } else if (GetButton(InputType::Equipment2, true)) {
        Send(Channel::Reliable, msg::sv::UseBind{1});
      }
      // Crouch and jump.
      if (GetButton(InputType::Crouch, false)) {
        // The outer test follows the held key for crouching; the second one asks for the press, so
        // a held key moves down one seat and not one per frame.
        if (p->IsMounted()) {
          if (GetButton(InputType::Crouch, true)) Send(Channel::Reliable, msg::sv::MoveSeatDown{});
        } else if (p->CanCrouch() && p->stance.index == StanceIndex::Stand) {
          cl->ClSetStance(StanceIndex::Crouch);
          Send(Channel::Reliable, msg::sv::Crouch{true});
        }
      } else if (p->stance.index == StanceIndex::Crouch) {
        cl->ClSetStance(StanceIndex::Stand);
        Send(Channel::Reliable, msg::sv::Crouch{false});
      } else if (GetButton(InputType::Jump, true)) {
        if (p->IsMounted()) {
          Send(Channel::Reliable, msg::sv::MoveSeatUp{});
        } else if (p->CanJump()) {
          cl->ClJump();
          Send(Channel::Reliable, msg::sv::Jump{});
        }
      }
      // Compares the key with the state, so a message goes out only when pointing starts or ends.
      if (GetButton(InputType::Point, false) != p->pointing) {
        p->pointing = !p->pointing;
        Send(Channel::Reliable, msg::sv::Point{p->pointing});
      }
      if (!p->OutsideController()) {
        engine::Vector2 look = lookInput;
        // Emptied once taken, or the same motion would turn the view again in the next frame.
        lookInput = {};
        if (p->IsFlying()) {
          // In flight the look steers the craft instead of the view. Sideways keys and look share
          // one axis: 0.4 from the keys and 0.9 from the look are clamped to 1, which gives y 1
          // and z -1.
          p->input.x = -std::clamp(look.y, -1.0f, 1.0f);
          p->input.y = std::clamp(moveInput.x + look.x, -1.0f, 1.0f);
          p->input.z = -p->input.y;
          // Written directly, so it overrides the mode chosen from the keys above.
          p->mode = moveInput.y >= 1 ? MoveMode::Positive
                                     : (moveInput.y <= -1 ? MoveMode::Negative : MoveMode::Normal);
          // Keeps the steering from also turning the view; an aim pull added below still does.
          look = {};
        }
        if (autoaim && ui)
          if (ShPlayer* aim = aimTarget.Get())
            if (auto at = ui->ViewportPoint(aim->GetOrigin())) look += AimPull(*at, lookScale);
        const auto now = static_cast<float>(engine::Time::Get().time());
        if (look.x != 0 || look.y != 0) {
          const float zoom = ui ? ui->ZoomFactor() : 1;
          p->Orient(look.x * sensitivity.x * zoom, look.y * sensitivity.y * zoom);
          orientTime = now + kOrientIdle;
        } else if (ShMountable* m = p->curMount.Get(); m && now > orientTime) {
          // The easing starts gently and speeds up with the time past orientTime: after 1 s in a
          // frame of 0.02 s it covers 0.04 of the remaining turn, and from 5 s on the rate stays
          // at 10.
          engine::Transform* view = p->ViewT();
          view->SetRotation(engine::Quaternion::Slerp(
              view->rotation(), m->GetRotation(), dt * std::min(2 * (now - orientTime), 10.0f)));
        }
      }
    }
    const auto now = static_cast<float>(engine::Time::Get().time());
    // Step decides whether this frame's input is sent. It runs after flight has rewritten the
    // input and mode, so the server gets the final values.
    if (inputUpload.Step(now, p->input, p->mode))
      Send(Channel::Unreliable, msg::sv::UpdateInput{p->input.x, p->input.y, p->input.z, p->mode});
    if (fire)
      if (ShMountable* w = p->ActiveWeapon()) p->Fire(w->index);
  }
  if (voiceCapture && encoder) voiceCapture->Step(GetButton(InputType::VoiceChat, false));
}

}  // namespace qw
