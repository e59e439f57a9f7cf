// The client half of every player. The one whose entity data marks it main
// is the local player: it becomes the client manager's player, the camera
// follows it, it uploads its pose every 0.125 s and looks for entities to
// highlight. Every player gets its presentation here (animator parameters,
// view smoothing, eased stances, ragdoll, mount visibility, name tag and
// chat bubble, footsteps and hurt sounds) and the actions offered on it.
// ClPlayer.cpp: data, readers, initialisation, spectating;
// ClPlayer_Local.cpp: the local player's routines;
// ClPlayer_Presentation.cpp: what every player shows;
// ClPlayer_Actions.cpp: the actions on players. The server's messages
// about players are read by the client manager's handlers, which call the
// stance, mount, chat and spectating operations here.
// Main thread only, on a client.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"
#include "engine/time/Routine.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ClientPlayerService.h"

namespace qw {

class ShPlayer;
class ClManager;

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine

// A text shown over a player (its name tag or its chat bubble); the
// interface draws the shown ones facing the camera.
class FloatingText final : public engine::PresentationComponent {
 public:
  std::string text;
  engine::Color color{1, 1, 1, 1};
};

class ClPlayer : public ClMovable, public ClientPlayerService {
 public:
  static constexpr float blendTime = 0.5f;
  static constexpr float kStanceEase = 0.1f;    // s
  static constexpr float kRecoverEase = 2;      // s
  static constexpr float kNameCheck = 0.25f;    // s
  static constexpr float kMessageCheck = 0.5f;  // s
  static constexpr float kMessageTime = 10;     // s
  static constexpr float kNameTime = 1;         // s
  static constexpr float kLookDistance = 24;    // m
  static constexpr float kRagdollPull = 130;    // 1/s^2
  static constexpr float kHurtThreshold = 10;   // health of a minor change
  static constexpr const char* kNameTag = "NameTag";
  static constexpr const char* kChatBubble = "ChatBubble";

  struct Bone {
    engine::Transform* transform = nullptr;
    engine::Vector3 originalPosition;
    engine::Vector3 storedPosition;
    engine::Quaternion storedRotation;

    void UpdatePosition(float weight);
    void UpdateRotation(float weight);
    void UpdateStoredTransform();
  };

  ShPlayer* player = nullptr;
  // Set by the server-message handlers (client/handlers): the index of the
  // player's job in the client manager's job list.
  int jobIndex = 0;
  // The body's skeleton, root bone first, and the head (template paths).
  std::vector<engine::Transform*> skeleton;
  engine::Transform* headBone = nullptr;
  std::vector<engine::Rigidbody*> ragdollBodies;
  std::vector<engine::Collider*> ragdollColliders;
  engine::Handle<engine::GameObject> nameObject, messageObject;
  float nameExpireTime = 0, messageExpireTime = 0;
  float blendFinishTime = 0;
  std::vector<Bone> bones;
  // The clip the last health change played (none: no change).
  std::shared_ptr<const engine::AudioClip> lastHurtClip;
  // Template paths.
  std::string headBonePath, rootBonePath;

  template <class V>
  void VisitFields(V& v) {
    ClMovable::VisitFields(v);
    v("headBone", headBonePath);
    v("rootBone", rootBonePath);
  }

  // ---- ClPlayer.cpp ----
  void Initialize() override;
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
  void Destroy() override;
  void ClSpectate(int32_t targetID);
  void ClJump();
  bool SpecMain() const override;
  bool FirstPerson() const override;
  bool EquipmentAimed() const;
  engine::Animator* Animator() const;

  // ---- ClPlayer_Local.cpp: started at each spawn of the local player ----
  engine::Routine SendUpdatesRoutine();
  engine::Routine RaycastRoutine();
  // One pose tick: the messages of this moment.
  void SendPose();
  // One look-at check; true when it highlighted an entity (the next check
  // waits a second).
  bool LookAt();

  // ---- ClPlayer_Presentation.cpp ----
  void ClSetStance(StanceIndex index) override;
  void SetRagdoll(bool on);
  void ResetBones();
  void ClMount(ShMountable* mount, int seat) override;
  // The mount handler: a mount ID and the mount's clip count.
  void ClMount(int32_t mountID, uint8_t seat, int32_t ammo);
  void ClDismount() override;
  void SetVisibility();
  void SetLayer() override;
  // A body shown outside the world (the registration preview): its
  // skeleton, for worn meshes to bind to.
  void FindPreviewSkeleton();
  // False (logged) when the wearable's skeleton is longer than the body's.
  bool AssignToActor(std::vector<engine::Transform*>& wearableBones);
  void ClLocalChatMessage(const std::string& text);
  void ClUpdateHealth(float health, bool activate, float hitAngle = 0) override;
  void SetVelocities() override;
  // The clip a health change plays (none when it did not change).
  std::shared_ptr<const engine::AudioClip> HealthClip(float before, float after) const;
  // The name a player goes by: its display name, or its account name where
  // no plugin set one.
  static const std::string& ShownName(const ShPlayer& p);
  // The name tag shows the display name with its colour codes as colours.
  void RefreshName();
  bool NameShown() const;
  bool MessageShown() const;
  std::string NameText() const;
  std::string MessageText() const;
  engine::Color NameColor() const;
  // The view's pitch and, in a fixed-forward stance, its yaw to the body,
  // as the animator's parameters take them.
  static float ViewVertical(engine::Vector3 viewForwardInBody);
  static float ViewHorizontal(engine::Vector3 bodyForwardInView);
  // The locomotion parameter toward which the animator's value moves.
  static float Locomotion(float component, float scale);

  // ClientPlayerService.
  void Footsteps() override;
  void SendUpdatesToServer() override;
  void RaycastEntities() override;
  void ResetCamera() override;
  void CloseMenu() override;
  void ClearHighlight() override;
  void ResetTouchInput() override;
  void RefreshEquipmentBar() override;
  void PlayDeathSound() override {}
  void ShowGameMessage(const std::string& text) override;
  void DestroyNameLabel() override;
  void SetSwimming(bool swimming) override;
  void PlayHitEffect(int pool, engine::Vector3 point, engine::Vector3 normal) override;
  void ResetLastInput() override;
  void SetLastMode(uint8_t mode) override;
  // The heads-up display's need bars, body picture, stars and crosshairs.
  void UpdateStat(int index, float fraction) override;
  void RefreshInjuries() override;
  void RefreshCrimes(float wantedNormalized) override;
  void SetCrosshairs() override;

  // ---- ClPlayer_Actions.cpp ----
  void RefreshActions() override;
  bool ShopTest() const override;

  // The actions' tests, on this player as the target.
  bool FollowerTest() const;
  bool InviteTest() const;
  bool KickOutTest() const;
  bool GetJobTest() const;
  bool QuitJobTest() const;
  bool TradeTest() const;
  bool HandsUpTest() const;
  bool SearchTest() const;
  bool FreeTest() const;
  bool LawEnforcementTest() const;
  bool ShowHealthTest() const;
  bool DisembarkTest() const;
  bool JailCriminalTest() const;

 protected:
  void Update() override;
  void LateUpdate() override;
  // Keeps a limp body with the entity the server moves.
  void FixedUpdate() override;

 private:
  ClManager* Manager() const;
  ClPlayer* LocalClPlayer() const;
  engine::Routine SmoothStance(StanceIndex index, float duration);
  engine::Routine FootstepsRoutine();
  engine::Routine ShowName();
  engine::Routine ClearMessage();
  void FindBodyParts();
  void Animate();
  engine::GameObject* MakeText(const char* name, float height);
  void PlayClip(const std::shared_ptr<const engine::AudioClip>& clip, float volume);
  int uploadRoutine_ = 0, lookRoutine_ = 0, footstepRoutine_ = 0;
  bool ragdollForced_ = false;
  bool ragdollWait_ = false;
  bool nameRoutine_ = false;
  bool messageRoutine_ = false;
};

}  // namespace qw
