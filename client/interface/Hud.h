// The heads-up display of the local player: the health view (health bar,
// need bars and the body picture coloured by injuries), the wanted-star
// strip, the ammunition, job, experience and unread-messages texts, the
// crosshair pieces and the map panel, which shows a map camera's picture
// (a child of the local player looking down on the map layer, where the
// baked map lies under the entities' markers) as a small minimap or a
// centred full map. It has no per-frame work: each element is rewritten by
// the operation that changes its data. The mount's lines are MountLines'.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace qw {

class ClManager;
class ShPlayer;
namespace engine {
class AudioClip;
class Camera;
class RenderTexture;
class SceneRenderer;
class Texture;
class Transform;
}  // namespace engine

// The body and stat view of one player (the local player's on the HUD, a
// looked-at player's in the health menu).
class HealthVisual {
 public:
  static constexpr float kStatWarning = 0.25f;
  static constexpr std::array<const char*, 3> statsMessage{
      "You're hungry, find something to eat",
      "You're thirsty, get something to drink",
      "You're tired, find a bed, caffeine, or hard drugs",
  };

  engine::Handle<ShPlayer> player;
  ui::Element* root = nullptr;
  ui::Image *headImage = nullptr, *chestImage = nullptr, *abdomenImage = nullptr,
            *armLeftImage = nullptr, *armRightImage = nullptr, *legLeftImage = nullptr,
            *legRightImage = nullptr;
  ui::Image* healthBar = nullptr;
  std::array<ui::Image*, 3> stats{};
  // The game message of a need's warning (the local player's view only).
  std::function<void(const std::string&)> showMessage;
  // Whether a player is the local one.
  std::function<bool(const ShPlayer*)> isLocal;

  // The view under parent: the silhouette at the left, the bars at its right.
  void Build(ui::Element& parent);
  void Initiailize(ShPlayer* viewed);
  void UpdateBodyVisual();
  void UpdateStats();
  // A need's bar; its warning when the viewed local player's need falls to
  // the warning level from above it.
  void UpdateStat(int index, float level);
  void UpdateHealth();
};

class HUD : public engine::Component {
 public:
  static constexpr float mapSize = 550;
  static constexpr float kCrosshairLength = 30;
  // The map camera looks straight down from high above with a narrow view,
  // so the markers 50 m above their entities stand nearly over them on
  // the baked map.
  static constexpr float kMapFieldOfView = 8;
  static constexpr engine::Vector3 minimapOffset{0, 700, 0};
  static constexpr engine::Vector3 mapOffset{0, 4000, 0};

  ClManager* clManager = nullptr;
  ui::Element* root = nullptr;
  ui::Image* starsImage = nullptr;
  HealthVisual healthVisual;
  ui::Label *ammo = nullptr, *job = nullptr, *experience = nullptr, *messages = nullptr;
  std::vector<ui::Image*> crosshairs;
  ui::Element* minimapRect = nullptr;
  ui::Image* mapRawImage = nullptr;
  std::shared_ptr<const engine::AudioClip> alertSound;
  bool isFullMap = true;
  engine::Vector2 miniPosition{0, 0};
  float miniWidth = 0, miniHeight = 0;
  engine::Handle<engine::Transform> mapCameraT;
  engine::Handle<engine::Camera> mapCamera;
  // The baked map lying on the map layer under the markers.
  engine::Handle<engine::GameObject> bakedMapObject;
  std::unique_ptr<engine::RenderTexture> renderTexture;

  // The elements under parent (the HUD's template).
  void Build(ui::Element& parent);
  void Initialize(ClManager& manager);
  void ResetHUD();
  void SetCrosshairs();
  void ScaleCrosshairs(float scale);
  void SetMapFull(bool full);
  void UpdatePrimaryAmmo(const std::string& text);
  void UpdateJob();
  void UpdateExperience();
  void UpdateMessages(int count, bool playAlert);
  // The wanted fraction on the star strip.
  void UpdateStars(float wantedNormalized);
  // The map camera into its target, once a frame before the frame's view;
  // the map image shows the target's texture.
  void RenderMap(engine::SceneRenderer& renderer);
  int alertsPlayed() const { return alertsPlayed_; }

  // The job line of a player with that job name and rank.
  static std::string JobLine(const std::string& jobName, int rank);
  static std::string ExperienceLine(int experience);
  static std::string MessagesLine(int count);
  // The picture of a strip of five wanted stars.
  static std::shared_ptr<engine::Texture> StarStripTexture();

 protected:
  void OnDestroy() override;

 private:
  void MakeMapCamera(ShPlayer& local);
  void MakeBakedMap();
  unsigned mapTexture_ = 0;
  int alertsPlayed_ = 0;
};

}  // namespace qw
