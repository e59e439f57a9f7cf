/*
 * Sets a player up on the client, tears it down, and carries calls from the player's code to the
 * client manager and its interface. Initialize ties the object to its ShPlayer, gives it an
 * animator and two text labels where the template has none, and records the skeleton that the bone
 * list is built from. For the local player it also registers with the manager, which the methods
 * further down look up afresh on each call. Without a manager or interface those forwarding
 * methods do nothing, except that a game message goes to the log. Which player is being watched is
 * kept in the local player's specPlayer, written by ClSpectate and read by SpecMain.
 */
#include "client/ClPlayer.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"

namespace qw {

using engine::Log;

namespace {

// The parameters the body's animator takes; a template without an
// animator gets one with these, so every client sees the same values.
struct ParameterDef {
  const char* name;
  engine::AnimatorParameterType type;
};
constexpr ParameterDef kParameters[] = {
    {"viewVertical", engine::AnimatorParameterType::Float},
    {"viewHorizontal", engine::AnimatorParameterType::Float},
    {"velocityForward", engine::AnimatorParameterType::Float},
    {"velocityRight", engine::AnimatorParameterType::Float},
    {"stance", engine::AnimatorParameterType::Int},
    {"sprint", engine::AnimatorParameterType::Bool},
    {"zoom", engine::AnimatorParameterType::Bool},
    {"point", engine::AnimatorParameterType::Bool},
    {"fixedForward", engine::AnimatorParameterType::Bool},
    {"gesture", engine::AnimatorParameterType::Bool},
    {"swimming", engine::AnimatorParameterType::Bool},
    {"jump", engine::AnimatorParameterType::Trigger},
    {"changeStance", engine::AnimatorParameterType::Trigger},
    {"startSwitch", engine::AnimatorParameterType::Trigger},
    {"getUpFront", engine::AnimatorParameterType::Trigger},
    {"getUpBack", engine::AnimatorParameterType::Trigger},
    // The held item's grip and its own moments.
    {"grip", engine::AnimatorParameterType::Int},
    {"fire", engine::AnimatorParameterType::Trigger},
    {"reload", engine::AnimatorParameterType::Trigger},
    {"load", engine::AnimatorParameterType::Trigger},
    {"consume", engine::AnimatorParameterType::Trigger},
};

}  // namespace

// Returns a reference into the player itself, so it must not be kept beyond the player's life or
// across a change of either name.
const std::string& ClPlayer::ShownName(const ShPlayer& p) {
  return p.displayName.empty() ? p.username : p.displayName;
}

// Null when no client manager is set or it is of another type, so callers test the result before
// use.
ClManager* ClPlayer::Manager() const { return dynamic_cast<ClManager*>(clManager); }

ClPlayer* ClPlayer::LocalClPlayer() const {
  ShPlayer* local = LocalPlayer();
  return local ? dynamic_cast<ClPlayer*>(local->clPlayer) : nullptr;
}

// Null before the entity is set, and also when the handle is empty or holds another kind of
// component. Initialize relies on this to decide whether to add one.
engine::Animator* ClPlayer::Animator() const {
  return entity ? dynamic_cast<engine::Animator*>(entity->animator.Get()) : nullptr;
}

// Can run again on the same body, because the three lists are emptied first. Without a root bone
// path, or when the path finds nothing, they stay empty and the player simply has no skeleton.
void ClPlayer::FindBodyParts() {
  engine::Transform* root = entity->MainT();
  if (!headBonePath.empty()) headBone = root->Find(headBonePath);
  engine::Transform* rootBone = rootBonePath.empty() ? nullptr : root->Find(rootBonePath);
  skeleton.clear();
  ragdollBodies.clear();
  ragdollColliders.clear();
  if (!rootBone) return;
  // The skeleton in depth-first order, root bone first.
  std::vector<engine::Transform*> open{rootBone};
  // The vector serves as a stack, so children are pushed in reverse to come off in their own
  // order. A root with children A and B, where A has a child A1, is listed as root, A, A1, B.
  while (!open.empty()) {
    engine::Transform* t = open.back();
    open.pop_back();
    skeleton.push_back(t);
    const auto& children = t->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back(*it);
  }
  rootBone->gameObject()->GetComponentsInChildren(ragdollBodies, true);
  rootBone->gameObject()->GetComponentsInChildren(ragdollColliders, true);
}

void ClPlayer::FindPreviewSkeleton() {
  if (entity) FindBodyParts();
}

// A child of that name already in the template is reused and keeps its own position; the height
// applies only to a newly created one. Either way it ends up with a FloatingText and starts
// hidden.
engine::GameObject* ClPlayer::MakeText(const char* name, float height) {
  engine::Transform* root = entity->MainT();
  engine::Transform* t = root->Find(name);
  engine::GameObject* o = t ? t->gameObject() : nullptr;
  if (!o) {
    o = root->gameObject()->scene()->CreateObject(name, root);
    o->transform()->SetLocalPosition({0, height, 0});
  }
  if (!o->GetComponent<FloatingText>()) o->AddComponent<FloatingText>();
  o->SetActive(false);
  return o;
}

void ClPlayer::Initialize() {
  // The cast comes before the base initialisation, so an override reached from there already sees
  // the player.
  player = dynamic_cast<ShPlayer*>(entity);
  ClMovable::Initialize();
  if (!player) return;
  if (!Animator()) {
    auto* a = player->gameObject()->AddComponent<engine::Animator>();
    for (const ParameterDef& d : kParameters) a->AddParameter(d.name, d.type);
    // From here on Animator() finds the new component through the entity's handle.
    player->animator = engine::Handle<engine::Component>(a);
  }
  // A body 1.8 high gets its name tag at 2.1 and its chat bubble at 2.5. Bounds without height
  // fall back to the same 2.1.
  const float height = player->bounds.size.y > 0 ? player->bounds.size.y + 0.3f : 2.1f;
  nameObject = MakeText(kNameTag, height);
  messageObject = MakeText(kChatBubble, height + 0.4f);
  if (isMain) {
    if (ClManager* m = Manager()) {
      // The manager knows its player before the interface starts on it and before Initialized
      // tells the server that this client is ready.
      m->myID = player->ID;
      m->myPlayer = engine::Handle<ShPlayer>(player);
      if (m->ui) m->ui->StartLocalPlayer(*player);
      m->StartHUD();
      StartMapMarker({1, 1, 1, 1});
      m->Send(Channel::Reliable, msg::sv::Initialized{});
    }
  } else if (player->isHuman) {
    ShowGameMessage(ShownName(*player) + " connected");
  }
  FindBodyParts();
  bones.clear();
  bones.reserve(skeleton.size());
  // Bones keep the skeleton's order, so an index means the same bone in both lists. The local
  // position taken here, before the ragdoll state is first set, becomes the bone's original
  // position.
  for (engine::Transform* t : skeleton) bones.push_back({t, t->localPosition(), {}, {}});
  SetRagdoll(false);
}

bool ClPlayer::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClMovable::ClActivateEntity(r, place)) return false;
  // The player's own fields follow; the client manager reads them.
  if (!isMain) {
    if (nameObject) nameObject->SetActive(false);
    if (messageObject) messageObject->SetActive(false);
    nameRoutine_ = messageRoutine_ = false;
  }
  return true;
}

void ClPlayer::Destroy() {
  if (player && player->isHuman && !isMain) ShowGameMessage(ShownName(*player) + " disconnected");
  // The manager's reference is cleared only if it still points at this player, so a local player
  // registered since then is left alone.
  if (ClManager* m = Manager(); m && isMain && m->myPlayer.Get() == player) {
    m->myPlayer = {};
    m->myID = 0;
  }
  ClMovable::Destroy();
}

void ClPlayer::ClSpectate(int32_t targetID) {
  if (!player) return;
  // An ID of no player would leave the camera without a target: the local
  // player watches itself again.
  ShPlayer* target = EntityCollections::FindByID<ShPlayer>(targetID);
  if (!target) target = player;
  // Runs on the viewer's own object, with the target as the one watched. Watching oneself counts
  // as not spectating: the HUD is allowed again and CleanUp is skipped.
  player->specPlayer = engine::Handle<ShPlayer>(target);
  if (target != player) player->CleanUp();
  if (ClManager* m = Manager()) {
    m->SetAllowHUD(target == player);
    if (m->ui) m->ui->ResetCamera();
  }
}

void ClPlayer::ClJump() {
  if (!player) return;
  // The trigger is only the visible part; a body without an animator still jumps.
  if (engine::Animator* a = Animator()) a->SetTrigger("jump");
  player->Jump();
}

bool ClPlayer::SpecMain() const {
  ShPlayer* local = LocalPlayer();
  if (!local || !player) return false;
  ShPlayer* watched = local->specPlayer.Get();
  // With nobody set as watched, the local player counts as watching itself. While it watches
  // player B, this is true on B's object and false on its own.
  return (watched ? watched : local) == player;
}

bool ClPlayer::FirstPerson() const {
  ClManager* m = Manager();
  return player && player->IsUp() && m && m->ui && m->ui->CameraFirstPerson();
}

bool ClPlayer::EquipmentAimed() const {
  ShEquipable* e = player ? player->curEquipable.Get() : nullptr;
  if (!e) return false;
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped.
  const float dot =
      std::fabs(engine::Quaternion::Dot(player->GetRotation(), e->MainT()->rotation()));
  if (dot > 0.999999f) return true;
  // The angle between two rotations is twice the arc cosine of their dot product, here turned from
  // radians into degrees. A dot of 0.9962 gives about 10 degrees.
  const float angle = 2 * std::acos(std::min(dot, 1.0f)) * 57.29578f;
  return angle <= Util::maxCameraAngle;
}

void ClPlayer::ShowGameMessage(const std::string& text) {
  if (ClManager* m = Manager())
    m->ShowGameMessage(text);
  else
    Log::Info("[CLIENT] {0}", text);
}

void ClPlayer::DestroyNameLabel() {
  if (engine::GameObject* o = nameObject.Get()) o->scene()->Destroy(o);
  if (engine::GameObject* o = messageObject.Get()) o->scene()->Destroy(o);
}

void ClPlayer::CloseMenu() {
  if (ClManager* m = Manager()) m->DestroyCurrentMenu("");
}

void ClPlayer::ClearHighlight() {
  if (ClManager* m = Manager()) m->ClearHighlightEntity();
}

// A manager may have no interface, so this and the similar calls below check both.
void ClPlayer::ResetTouchInput() {
  if (ClManager* m = Manager(); m && m->ui) m->ui->ResetTouchInput();
}

void ClPlayer::RefreshEquipmentBar() {
  if (ClManager* m = Manager(); m && m->ui) m->ui->RefreshEquipmentBar();
}

void ClPlayer::UpdateStat(int index, float fraction) {
  if (ClManager* m = Manager(); m && m->ui) m->ui->UpdateStat(index, fraction);
}

void ClPlayer::RefreshInjuries() {
  if (ClManager* m = Manager(); m && m->ui) m->ui->RefreshInjuries();
}

void ClPlayer::RefreshCrimes(float wantedNormalized) {
  if (ClManager* m = Manager(); m && m->ui) m->ui->RefreshCrimes(wantedNormalized);
}

void ClPlayer::SetCrosshairs() {
  if (ClManager* m = Manager(); m && m->ui) m->ui->SetCrosshairs();
}

void ClPlayer::ResetCamera() {
  if (ClManager* m = Manager(); m && m->ui) m->ui->ResetCamera();
}

void ClPlayer::SetSwimming(bool swimming) {
  if (engine::Animator* a = Animator()) a->SetBool("swimming", swimming);
}

void ClPlayer::PlayHitEffect(int pool, engine::Vector3 point, engine::Vector3 normal) {
  if (ClManager* m = Manager()) m->PlayHitEffect(pool, point, normal);
}

// The server zeroes its copy of the input too, so the zero is not sent.
void ClPlayer::ResetLastInput() {
  if (ClManager* m = Manager()) m->inputUpload.lastInput = {};
}

void ClPlayer::SetLastMode(uint8_t mode) {
  // Stored beside lastInput in the manager's upload state; nothing is sent from here.
  if (ClManager* m = Manager()) m->inputUpload.lastMode = mode;
}

}  // namespace qw
