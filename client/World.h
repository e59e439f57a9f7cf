// The client's environment display: sun or moon and stars, the sky turned
// with the time of day, sky, cloud, water and ambient colours, rain, a cloud
// layer and an ocean of tiles that follow the camera, water waves and the
// map's traffic-light flares. It only presents: the clock and weather come
// from the scene manager (the server's clock, or its custom environment).
// One is placed in the menu scenery at start-up and one under the exterior
// place after each map build; a server has none. The display and its parts
// are built in code (Create): no art ships with the game. Main thread only;
// the tile and ocean jobs run on worker threads inside the late frame.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "world/SceneManager.h"

namespace qw {

struct TrafficLightInfo {
  float offset = 0;  // the flare's height above its light
  engine::Color color;
};

class World : public engine::Component {
 public:
  struct TrafficLight {
    engine::Handle<engine::Transform> mTransform;
    engine::Handle<engine::GameObject> flare;
  };
  struct TileJob {
    engine::Vector3 scale, origin;
    float span = 0;
    void Execute(engine::Transform& tile) const;
  };
  struct OceanJob {
    std::vector<engine::Vector3>* vertices = nullptr;
    const SceneManager* sceneManager = nullptr;
    void Execute(size_t begin, size_t end) const;
  };
  static constexpr int kOceanBatch = 16;
  static constexpr const char* kTrafficLightTag = "TrafficLight";
  static constexpr const char* kFlareName = "Flare";
  // Carried by the display's drawn parts, so views that frame the map skip them.
  static constexpr const char* kEnvironmentTag = "Environment";

  // The rules of the display, as numbers.
  static bool IsDay(float dayFraction) { return dayFraction >= 0.25f && dayFraction < 0.75f; }
  static float CloudFraction(float weatherFraction);
  static float RainAmount(float cloudFraction);
  static float RainVolume(float rain) { return 0.2f * rain * 0.75f; }
  static float RainRate(float rain) { return 200 * rain; }
  static engine::Vector3 CloudScale(float cloudFraction);
  static float AmbientLevel(float dayFraction);
  // A tile's coordinate kept in [origin, origin + span), whole metres.
  static float WrapCoordinate(float local, float origin, float span);
  static SceneManager::PlaneDirection TrafficLightDirection(float yawDegrees);
  // The default sky and cloud colours by time of day (columns) and
  // cloudiness (rows; the cloud rows above the sky rows).
  static std::shared_ptr<engine::Texture> MakeSkyTexture();
  // The colour table's pixel, (0, 0) the bottom left.
  static engine::Color Pixel(const engine::Texture& t, int x, int y);

  // Builds a display with its parts under parent (null: a root).
  static World* Create(engine::Scene& scene, engine::Transform* parent);

  // Template content.
  std::array<TrafficLightInfo, 3> trafficLightInfo{
      {{1.2f, {0, 1, 0, 1}}, {1.6f, {1, 0.8f, 0, 1}}, {2.0f, {1, 0, 0, 1}}}};
  engine::Handle<engine::Transform> worldT, cloudsT, oceanT, skyT, mainLightT;
  engine::Handle<engine::Transform> seaFloor;
  engine::Handle<engine::GameObject> sun, moon, starParticles, rainParticles;
  std::shared_ptr<engine::Texture> skyTexture;
  std::shared_ptr<engine::Mesh> waterTile;
  std::shared_ptr<engine::Material> cloudsMaterial, waterMaterial;
  std::shared_ptr<const engine::AudioClip> rainClip;

  bool dayTime = true;
  std::array<engine::Color, 2> intersectionColor{};
  std::array<std::vector<TrafficLight>, 2> intersections;
  float range = 0, span = 0;
  std::vector<engine::Vector3> vertexArray;
  OceanJob oceanJob;
  std::vector<engine::Handle<engine::Transform>> cloudTileArray, oceanTileArray;
  int halfHeight = 0, verticalPixels = 0;
  // The light and shown values of the last late frame.
  float sunIntensity = 1;
  float rainVolume = 0, rainRate = 0;

  void UpdateDayTime();
  void SetTransformsActive(bool active);
  void ExecuteTileJob(std::vector<engine::Handle<engine::Transform>>& tiles, engine::Vector3 scale,
                      engine::Vector3 origin, float tileSpan);
  void ExecuteOceanJob();
  void UpdateIntersections();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void UpdateRain(float rain);
  engine::Transform* WorldCamera();

  // The camera followed, kept while it still is the world camera, so the
  // scene is searched only when it stops being one.
  engine::Handle<engine::Camera> camera_;
  int rainVoice_ = 0;
  std::vector<engine::Vector3> rainDrops_;
  int rainShown_ = -1;
};

}  // namespace qw
