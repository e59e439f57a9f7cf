// The client's camera controller, one per game scene: the world camera (the
// main view), a first-person camera that follows it with a little lag and
// carries the held item's view, and the sky camera behind them. It follows
// the player the local player watches (itself, or the spectated player) in
// one of three modes, flies over the main menu before the first connection,
// applies the head-injury vignette and muffling, sets fog and background
// above and below the water, finds the aim-assist target, takes
// screenshots and plays the local player's interface sounds. Without a
// target only the fog and background are kept. Main thread only.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/InputButton.h"
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "foundation/Enums.h"

namespace qw {

class ClManager;
class ShPlayer;
class SceneManager;

class MainCamera : public engine::Component {
 public:
  enum class CameraMode : int { FirstPerson = 0, ThirdPerson = 1, Static = 2, Count = 3 };
  static constexpr float kMaxCameraAngle = 25;  // degrees the item view may lag the view
  static constexpr float kVisibleRange = 339.41125f;
  static constexpr int kAutoAimMask = 769;
  static constexpr float kFogEnd = 256;
  static constexpr float kUnderwaterFogEnd = 50;
  static constexpr const char* kWorldCameraTag = "MainCamera";

  struct Fog {
    engine::Color color;
    float start = 0, end = 0;
    bool operator==(const Fog&) const = default;
  };
  class ProcessOption {
   public:
    std::string key;
    bool enabled = false;  // the effect's settings live with the renderer
  };

  // The rules, as numbers.
  static CameraMode Next(CameraMode mode) {
    return static_cast<CameraMode>((static_cast<int>(mode) + 1) %
                                   static_cast<int>(CameraMode::Count));
  }
  // The field of view the first-person view moves toward.
  static float TargetFieldOfView(float defaultFOV, uint8_t moveMode, float itemZoom);
  // One frame of the move toward the target value.
  static float StepFieldOfView(float current, float target, float dt);
  // The item view turned back to at most the limit from the view.
  static engine::Quaternion ClampViewAngle(engine::Quaternion itemView, engine::Quaternion view,
                                           float maxAngle = kMaxCameraAngle);
  // Fog and background: half the water colour from 0 to 50 m under water
  // outside, else the sky colour to 256 m, starting nearer with clouds.
  static Fog FogFor(bool underwaterOutside, engine::Color water, engine::Color sky,
                    float cloudFraction);
  // The next screenshot number: the count of files in the folder, moved
  // past any number already taken.
  static int NextScreenshotNumber(const std::filesystem::path& folder, int from);

  // Template content and the cameras (made at creation when absent).
  engine::Handle<engine::Transform> firstPersonT, worldCameraT;
  engine::Handle<engine::Camera> firstPersonCamera, worldCamera, skyCamera;
  std::array<ProcessOption, 2> processOptions{};
  ClManager* clManager = nullptr;
  engine::Handle<ShPlayer> target;
  float defaultFOV = 60;
  CameraMode cameraMode = CameraMode::FirstPerson;
  std::string screenshotFolder;
  int screenshotCounter = 0;
  float transformAmount = 0;
  // The post-processing vignette and the reverb filter, as the renderer reads them.
  bool vignetteActive = false;
  float vignetteIntensity = 0;
  bool reverbEnabled = false;
  float reverbLevel = 0;
  std::shared_ptr<const engine::AudioClip> equipClip, clickClip, deathClip;
  std::array<std::shared_ptr<const engine::AudioClip>, 4> consumableClips;
  // Sound output and the frame capture (null: none).
  engine::AudioOutput* globalSound = nullptr;
  std::function<bool(const std::filesystem::path&)> captureScreen;
  // The camera buttons: held this frame (null: none held).
  std::function<bool(InputType)> buttonHeld;
  // The player the local player watches (null: the local player or none).
  std::function<ShPlayer*()> watched;
  // Whether a player is seen from its own head (its client half's answer by default).
  std::function<bool(const ShPlayer&)> firstPerson;
  // The heads-up display's crosshairs and minimap, reset by every placement
  // (null: no display).
  std::function<void()> resetHUD;

  void Initialize(ClManager* manager, ShPlayer* localPlayer);
  void SetCamera();
  void CycleCamera();
  float GetZoomFactor() const;
  void Screenshot();
  engine::Vector3 GetFocus(bool offset) const;
  void GetCameraInputs();
  void PlayerEquipSound() { Play(equipClip); }
  void PlayerClickSound() { Play(clickClip); }
  void PlayerDeathSound() { Play(deathClip); }
  void PlayerConsumeSound(ConsumableType type);
  engine::Routine MainMenuAnimation();

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool IsFirstPerson(const ShPlayer& p) const;
  void FirstPersonView(ShPlayer& t);
  // An upright other player in the sight's line becomes the aim target.
  void AimAssist(ShPlayer& t);
  void ApplyFog();
  void Play(const std::shared_ptr<const engine::AudioClip>& clip);
  engine::Handle<engine::GameObject> firstPersonObject_;
};

}  // namespace qw
