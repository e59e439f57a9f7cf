/*
 * Builds the sky, sun, moon, clouds, ocean and rain, and drives them each frame from the scene
 * manager's day and weather fractions. Create assembles the parts under an inactive root, and
 * activating it lets Awake detach the tiles and copy the water vertices. LateUpdate then centres
 * the world on the main camera and derives cloud cover, rain, tile positions, waves, colours and
 * render settings. The detached tiles no longer follow the root's state, so the enable, disable
 * and destroy callbacks handle them explicitly.
 */
#include "client/World.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "entities/mapobjects/Destructible.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "world/ShManager.h"

namespace qw {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kMainCameraTag = "MainCamera";
// Template content: tiles per side of the span, sizes in metres.
constexpr int kTilesPerSide = 8;
constexpr float kCloudPuffRadius = 10;
constexpr int kWaterSegments = 8;
constexpr float kCelestialDistance = 700;
constexpr int kStarCount = 300;
constexpr int kRainDropsAtFullRate = 1200;
// The rows form two equal halves, sky below and cloud above. MakeSkyTexture divides by half the
// rows less one, so fewer than four rows would divide by zero.
constexpr int kSkyColumns = 24, kSkyRows = 8;

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Color Scale(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
engine::AudioOutput* ClAudio() { return ClManager::platform().audio; }
Color ToColor(engine::Vector4 v) { return {v.x, v.y, v.z, v.w}; }
engine::Vector4 ToVector(Color c) { return {c.r, c.g, c.b, c.a}; }

// The clear sky through the day: (day fraction, colour).
struct SkyKey {
  float t;
  Color c;
};
constexpr SkyKey kSkyKeys[] = {
    {0.00f, {0.02f, 0.03f, 0.10f, 1}}, {0.21f, {0.03f, 0.05f, 0.15f, 1}},
    {0.26f, {0.86f, 0.52f, 0.36f, 1}}, {0.33f, {0.50f, 0.68f, 0.92f, 1}},
    {0.50f, {0.36f, 0.60f, 0.96f, 1}}, {0.67f, {0.50f, 0.66f, 0.92f, 1}},
    {0.74f, {0.90f, 0.44f, 0.26f, 1}}, {0.79f, {0.04f, 0.05f, 0.15f, 1}},
    {1.00f, {0.02f, 0.03f, 0.10f, 1}},
};

// The keys ascend in time, so the first one at or after t ends the segment to blend. At 0.235,
// midway between the keys at 0.21 and 0.26, red is (0.03 + 0.86) / 2 = 0.445. Past the last key
// the midnight colour is returned.
Color ClearSky(float t) {
  for (size_t i = 1; i < std::size(kSkyKeys); ++i)
    if (t <= kSkyKeys[i].t) {
      const SkyKey &a = kSkyKeys[i - 1], &b = kSkyKeys[i];
      return Mix(a.c, b.c, (t - a.t) / (b.t - a.t));
    }
  return kSkyKeys[0].c;
}

std::shared_ptr<engine::Material> MakeMaterial(const char* name, const char* shader, Color color,
                                               bool fog = true) {
  auto m = std::make_shared<engine::Material>(name, engine::Shader::Find(shader));
  m->color = color;
  m->receiveFog = fog;
  // Alpha alone selects blending: the clouds at 0.85 become transparent, while the sun at 1 keeps
  // the material's default mode.
  if (color.a < 1) m->blendMode = engine::Material::BlendMode::Transparent;
  return m;
}

GameObject* MeshObject(engine::Scene& scene, const char* name, Transform* parent,
                       std::shared_ptr<engine::Mesh> mesh,
                       std::shared_ptr<engine::Material> material) {
  GameObject* o = scene.CreateObject(name, parent);
  o->SetTag(World::kEnvironmentTag);
  o->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {std::move(material)};
  return o;
}

std::shared_ptr<engine::Mesh> Primitive(const char* name) {
  return std::make_shared<engine::Mesh>(name);
}

// A flat cloud puff: a disc of eight triangles.
std::shared_ptr<engine::Mesh> PuffMesh() {
  auto m = std::make_shared<engine::Mesh>("Cloud Puff");
  m->vertices.push_back({});
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
    m->vertices.push_back({std::cos(a) * kCloudPuffRadius, 0, std::sin(a) * kCloudPuffRadius});
  }
  for (uint32_t i = 0; i < 8; ++i)
    m->triangles.insert(m->triangles.end(), {0, 1 + (i + 1) % 8, 1 + i});
  m->RecalculateBounds();
  return m;
}

// The water tile: a grid whose vertices the ocean job lifts to the waves.
std::shared_ptr<engine::Mesh> WaterMesh(float size) {
  auto m = std::make_shared<engine::Mesh>("Water Tile");
  // Nine vertices a side for eight segments, 81 in all, running from the tile's corner at 0 to
  // size. The first cell has a = 0 and b = 9, giving triangles 0, 9, 1 and 1, 9, 10.
  const int n = kWaterSegments + 1;
  const float step = size / kWaterSegments;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      m->vertices.push_back({static_cast<float>(x) * step, 0, static_cast<float>(z) * step});
  for (int z = 0; z < kWaterSegments; ++z)
    for (int x = 0; x < kWaterSegments; ++x) {
      auto a = static_cast<uint32_t>(z * n + x);
      uint32_t b = a + static_cast<uint32_t>(n);  // the next row, +z
      // Wound so the flat normals face up.
      m->triangles.insert(m->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  m->RecalculateBounds();
  return m;
}

// Small quads scattered over the upper sky, facing the centre.
std::shared_ptr<engine::Mesh> StarMesh() {
  auto m = std::make_shared<engine::Mesh>("Stars");
  // A fixed seed repeats the same stars on every run. The unsigned product wraps by design, and
  // the top 24 bits divided by 2^24 give a value from 0 up to but not including 1.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kStarCount; ++i) {
    float yaw = next() * 2 * std::numbers::pi_v<float>;
    // The arcsine of an even value from -1 to 1 spreads the stars evenly by area over the whole
    // sphere; an even pitch would crowd them at the poles.
    float pitch = std::asin(next() * 2 - 1);
    Vector3 d{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    Vector3 c = d * (kCelestialDistance - 50);
    // Near the poles d is almost parallel to up and their cross product is too short to normalise
    // reliably, so another axis is used.
    Vector3 u = std::fabs(d.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    Vector3 a = Vector3::Cross(d, u).Normalized() * 1.6f;
    Vector3 b = Vector3::Cross(d, a).Normalized() * 1.6f;
    auto base = static_cast<uint32_t>(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {c - a - b, c + a - b, c + a + b, c - a + b});
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace

// Rules.

float World::CloudFraction(float w) { return std::clamp((w - 0.15f) / 0.57f, 0.0f, 1.0f); }

// Rain needs more than 0.8 cloud cover: 0.9 gives half rain. Through CloudFraction that threshold
// is a weather value of 0.606, and cover and rain are both full from 0.72.
float World::RainAmount(float c) { return std::clamp((c - 0.8f) / 0.2f, 0.0f, 1.0f); }

// Widens a puff of radius 10 from 5 m under a clear sky to 35 m at full cover; its height is not
// scaled.
Vector3 World::CloudScale(float c) { return {c * 3 + 0.5f, 1, c * 3 + 0.5f}; }

// Peaks at 1 at noon and falls to 0.5 at midnight, so ambient light does not go fully dark.
float World::AmbientLevel(float day) { return 1 - std::fabs(day - 0.5f); }

float World::WrapCoordinate(float local, float origin, float tileSpan) {
  // fmod keeps the dividend's sign: the outer step brings it into [0, span).
  float inside = std::fmod(tileSpan + std::fmod(local - origin, tileSpan), tileSpan);
  // With origin -50 and span 100, a tile at -60 is 10 below the range: the inner fmod gives -10,
  // the outer step 90, and the result is 40. Rounding to whole metres keeps float error from
  // building up, since each frame starts from the previous result.
  return static_cast<float>(Util::RoundHalfEven(origin + inside));
}

SceneManager::PlaneDirection World::TrafficLightDirection(float yaw) {
  // Folds the yaw into -180 to 180, so that only its size matters: 350 becomes -10 and gives X, 90
  // gives Z. The limits are uneven: exactly 45 gives Z and exactly 135 gives X.
  float y = std::fmod(yaw, 360.0f);
  if (y > 180) y -= 360;
  if (y <= -180) y += 360;
  float a = std::fabs(y);
  return a >= 135 || a < 45 ? SceneManager::PlaneDirection::X : SceneManager::PlaneDirection::Z;
}

// Makes a lookup table rather than a picture to show: a column is a time of day and a row a degree
// of cloud cover. The lower half holds sky colours and the upper half cloud colours for the same
// cover, which is why LateUpdate reads both with one column and a fixed row offset.
std::shared_ptr<engine::Texture> World::MakeSkyTexture() {
  engine::Picture p;
  p.width = kSkyColumns;
  p.height = kSkyRows;
  p.rgba.resize(static_cast<size_t>(kSkyColumns * kSkyRows * 4));
  const int half = kSkyRows / 2;
  // Callers count y from the bottom while the picture stores its top row first, so y is flipped.
  // Pixel applies the same flip; the two must stay in step.
  auto put = [&p](int x, int y, Color c) {
    size_t i = (static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(p.width) +
                static_cast<size_t>(x)) *
               4;
    for (float v : {c.r, c.g, c.b, c.a})
      p.rgba[i++] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  for (int x = 0; x < kSkyColumns; ++x) {
    float t = (static_cast<float>(x) + 0.5f) / kSkyColumns;
    Color sky = ClearSky(t);
    // The brightest channel over 0.96, the largest value in the keys, measures daylight: 1 for the
    // noon key and about 0.1 for midnight. It darkens the overcast and cloud colours at night,
    // down to a floor.
    float light = std::clamp(std::max({sky.r, sky.g, sky.b}) / 0.96f, 0.0f, 1.0f);
    Color overcast = Scale(Color{0.55f, 0.58f, 0.62f, 1}, 0.15f + 0.85f * light);
    for (int row = 0; row < half; ++row) {
      float c = static_cast<float>(row) / static_cast<float>(half - 1);
      put(x, row, Mix(sky, overcast, c * 0.85f));
      Color cloud = Mix(Color{0.97f, 0.97f, 0.99f, 1}, Color{0.5f, 0.52f, 0.56f, 1}, c);
      put(x, row + half, Scale(cloud, 0.18f + 0.82f * light));
    }
  }
  auto t = std::make_shared<engine::Texture>("Sky Colours");
  t->SetPicture(std::move(p));
  return t;
}

Color World::Pixel(const engine::Texture& t, int x, int y) {
  const engine::Picture& p = t.picture();
  if (p.width <= 0 || p.height <= 0) return Color::Black();
  // Clamping matters at the end of the day: a day fraction of 1 asks for column 24 of 24 and gets
  // 23.
  x = std::clamp(x, 0, p.width - 1);
  y = std::clamp(y, 0, p.height - 1);
  size_t i = (static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(p.width) +
              static_cast<size_t>(x)) *
             4;
  return {p.rgba[i] / 255.0f, p.rgba[i + 1] / 255.0f, p.rgba[i + 2] / 255.0f,
          p.rgba[i + 3] / 255.0f};
}

// Construction of the content.

World* World::Create(engine::Scene& scene, Transform* parent) {
  GameObject* root = scene.CreateObject("World", parent);
  // Built inactive, so the creation step runs once the parts exist.
  root->SetActive(false);
  Transform* rootT = root->transform();

  auto skyTex = MakeSkyTexture();
  // The sky turns about the east-west axis: its up is world east, its
  // forward world down, so a turn of the sky carries the sun over the top.
  GameObject* pivot = scene.CreateObject("Sky Pivot", rootT);
  pivot->transform()->SetLocalRotation(Quaternion::LookRotation({0, -1, 0}, {1, 0, 0}));
  GameObject* sky = scene.CreateObject("Sky", pivot->transform());
  GameObject* stars = MeshObject(scene, "Stars", sky->transform(), StarMesh(),
                                 MakeMaterial("Stars", "Unlit/Color", {1, 1, 0.95f, 1}, false));
  GameObject* light = scene.CreateObject("Main Light", sky->transform());
  GameObject* sunObject =
      MeshObject(scene, "Sun", light->transform(), Primitive("sphere"),
                 MakeMaterial("Sun", "Unlit/Color", {1, 0.95f, 0.7f, 1}, false));
  GameObject* moonObject =
      MeshObject(scene, "Moon", light->transform(), Primitive("sphere"),
                 MakeMaterial("Moon", "Unlit/Color", {0.85f, 0.87f, 0.9f, 1}, false));
  // Both bodies sit at one point, straight behind the light so that it shines from them.
  // UpdateDayTime shows only one at a time.
  for (GameObject* o : {sunObject, moonObject})
    o->transform()->SetLocalPosition({0, 0, -kCelestialDistance});
  sunObject->transform()->SetLocalScale({60, 60, 60});
  moonObject->transform()->SetLocalScale({40, 40, 40});

  // Tiles: laid over the span that the fog end gives; the display detaches them.
  const float tileRange = engine::RenderSettings::Current().fogEndDistance;
  const float tileSpan = 2 * tileRange;
  // A fog end of 400 gives a span of 800 and cells of 100, so the 64 tiles cover the fog distance
  // on both sides of the camera.
  const float cell = tileSpan / kTilesPerSide;
  auto cloudMat = MakeMaterial("Clouds", "Unlit/Color", {1, 1, 1, 0.85f});
  auto waterMat = MakeMaterial("Water", "Standard", {0.5f, 0.75f, 1, 0.75f});
  GameObject* clouds = scene.CreateObject("Clouds", rootT);
  clouds->transform()->SetLocalPosition({0, 140, 0});
  auto puff = PuffMesh();
  uint32_t seed = 99;
  // Moves a puff by at most 0.4 of a cell from the cell's centre, so its middle stays within its
  // own cell. The fixed seed repeats the layout.
  auto jitter = [&seed, cell] {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * cell * 0.8f;
  };
  for (int i = 0; i < kTilesPerSide * kTilesPerSide; ++i) {
    GameObject* t = MeshObject(scene, "Cloud", clouds->transform(), puff, cloudMat);
    float x = (static_cast<float>(i % kTilesPerSide) + 0.5f) * cell + jitter();
    float z = (static_cast<float>(i / kTilesPerSide) + 0.5f) * cell + jitter();
    t->transform()->SetLocalPosition({x, 0, z});
  }
  GameObject* ocean = scene.CreateObject("Ocean", rootT);
  auto water = WaterMesh(cell);
  // Placed by cell corner, not by centre as the clouds are, because the water mesh starts at its
  // own origin. The tiles share one mesh, so a single update of its vertices moves the whole
  // ocean.
  for (int i = 0; i < kTilesPerSide * kTilesPerSide; ++i) {
    GameObject* t = MeshObject(scene, "Ocean Tile", ocean->transform(), water, waterMat);
    t->transform()->SetLocalPosition({static_cast<float>(i % kTilesPerSide) * cell, 0,
                                      static_cast<float>(i / kTilesPerSide) * cell});
  }
  // Under the waves: hides what lies below the horizon (stars, the moon).
  GameObject* floor = MeshObject(scene, "Sea Floor", rootT, Primitive("plane"),
                                 MakeMaterial("Sea Floor", "Unlit/Color", {0.02f, 0.1f, 0.16f, 1}));
  floor->transform()->SetLocalScale({tileSpan / 10, 1, tileSpan / 10});
  // The mesh starts empty; UpdateRain fills it once there is rain to show.
  GameObject* rain = MeshObject(scene, "Rain", rootT, std::make_shared<engine::Mesh>("Rain"),
                                MakeMaterial("Rain", "Unlit/Color", {0.7f, 0.75f, 0.85f, 0.45f}));

  // The fields below must be set before the root is activated: Awake reads the tile parents, the
  // water mesh and the sky texture, and skips whichever it finds empty.
  World* w = root->AddComponent<World>();
  w->worldT = rootT;
  w->cloudsT = clouds->transform();
  w->oceanT = ocean->transform();
  w->skyT = sky->transform();
  w->mainLightT = light->transform();
  w->sun = sunObject;
  w->moon = moonObject;
  w->starParticles = stars;
  w->rainParticles = rain;
  w->seaFloor = floor->transform();
  w->skyTexture = std::move(skyTex);
  w->waterTile = std::move(water);
  w->cloudsMaterial = std::move(cloudMat);
  w->waterMaterial = std::move(waterMat);
  w->rainClip = engine::AudioClip::Noise("Rain", 2.0f, 0.6f, 29);
  root->SetActive(true);
  return w;
}

// Engine callbacks.

void World::Awake() {
  // Has to be the fog end that Create laid the tiles with, or wrapping would leave gaps or
  // overlaps between them.
  range = engine::RenderSettings::Current().fogEndDistance;
  span = 2 * range;
  // The shaders of the shared materials are this renderer's own: nothing to replace.
  for (auto [from, into] :
       {std::pair{cloudsT.Get(), &cloudTileArray}, std::pair{oceanT.Get(), &oceanTileArray}}) {
    if (!from) continue;
    // Works on its own list of children, since unparenting changes the parent's. The tiles are
    // detached so that they stay put in the world while the root follows the camera; TileJob then
    // treats their local positions as world positions.
    std::vector<Transform*> children = from->children();
    into->assign(children.size(), {});
    for (int k = static_cast<int>(children.size()) - 1; k >= 0; --k) {
      children[static_cast<size_t>(k)]->SetParent(nullptr, true);
      (*into)[static_cast<size_t>(k)] = children[static_cast<size_t>(k)];
    }
  }
  // The waves are computed in this copy, which ExecuteOceanJob writes back to the mesh as a whole.
  if (waterTile) vertexArray = waterTile->vertices;
  oceanJob.vertices = &vertexArray;
  // The map's props: destructibles start, traffic lights join their road's set.
  if (SceneManager* sm = SceneManager::Current()) {
    for (int c = 0; c < sm->root()->childCount(); ++c) {
      Transform* place = sm->root()->GetChild(c);
      std::vector<Destructible*> props;
      std::vector<Transform*> stack{place};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // An inactive object is passed over together with everything below it, because its
        // children are not pushed.
        if (!t->gameObject()->activeSelf()) continue;
        if (auto* d = t->GetComponent<Destructible>()) props.push_back(d);
        for (Transform* k : t->children()) stack.push_back(k);
      }
      // Runs only after the walk of this place is complete, so whatever Initialize does to the
      // objects cannot disturb the traversal.
      for (Destructible* d : props) {
        d->Initialize();
        if (!d->gameObject()->CompareTag(kTrafficLightTag)) continue;
        Transform* flare = d->transform()->Find(kFlareName);
        if (!flare) continue;
        auto dir = TrafficLightDirection(d->transform()->rotation().EulerAngles().y);
        intersections[static_cast<size_t>(dir)].push_back({flare, flare->gameObject()});
      }
    }
  }
  if (skyTexture) {
    // With eight rows, halfHeight is 4 and verticalPixels 3. The factor just under 1 makes full
    // cover read row 3, the last sky row, rather than row 4, where the cloud colours begin.
    halfHeight = skyTexture->height() / 2;
    verticalPixels = static_cast<int>(static_cast<float>(halfHeight) * 0.99999f);
  }
}

void World::OnEnable() {
  UpdateDayTime();
  SetTransformsActive(true);
}

void World::OnDisable() { SetTransformsActive(false); }

void World::OnDestroy() {
  // The detached tiles are this display's: they go with it.
  if (engine::Scene* s = scene())
    for (auto* list : {&cloudTileArray, &oceanTileArray})
      for (auto& t : *list)
        if (Transform* tile = t.Get()) s->Destroy(tile->gameObject());
  // A voice of 0 means that no rain loop is playing. The loop belongs to the audio output, so it
  // has to be stopped here.
  if (rainVoice_ != 0 && ClAudio()) ClAudio()->Stop(rainVoice_);
  vertexArray.clear();
  vertexArray.shrink_to_fit();
  // The shared materials are left in their defaults.
  if (cloudsMaterial) {
    cloudsMaterial->emissionColor = Color::White();
    cloudsMaterial->color = Color::White();
  }
  if (waterMaterial) waterMaterial->color = {0.5f, 0.75f, 1, 0.75f};
}

// Switching the root does not reach the detached tiles, so they are switched one by one; handles
// to tiles already gone are skipped.
void World::SetTransformsActive(bool active) {
  for (auto* list : {&cloudTileArray, &oceanTileArray})
    for (auto& t : *list)
      if (Transform* tile = t.Get()) tile->gameObject()->SetActive(active);
}

// The light hangs from the turning sky, and its half turn by day puts the sun opposite the moon.
// At noon the sky's 180 degrees and the light's 180 cancel out, so it points straight down; at
// midnight both are 0 and the moon stands overhead.
void World::UpdateDayTime() {
  if (Transform* l = mainLightT.Get())
    l->SetLocalRotation(dayTime ? Quaternion::AngleAxis(180, Vector3::Up()) : Quaternion());
  sunIntensity = dayTime ? 1 : 0.5f;
  if (GameObject* s = starParticles.Get()) s->SetActive(!dayTime);
  if (GameObject* s = sun.Get()) s->SetActive(dayTime);
  if (GameObject* m = moon.Get()) m->SetActive(!dayTime);
}

Transform* World::WorldCamera() {
  auto follows = [](const engine::Camera* c) {
    return c && c->isActiveAndEnabled() && c->gameObject()->CompareTag(kMainCameraTag);
  };
  // The kept camera is tested again on every call, and the scene is searched only when it has
  // gone, been disabled or lost its tag.
  if (engine::Camera* kept = camera_.Get(); follows(kept)) return kept->transform();
  camera_ = {};
  engine::Scene* s = scene();
  if (!s) return nullptr;
  for (engine::Camera* c : s->FindObjectsOfType<engine::Camera>())
    if (follows(c)) {
      camera_ = c;
      return c->transform();
    }
  return nullptr;
}

void World::LateUpdate() {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  // The lights and bodies change only when day turns to night or back, not on every frame.
  if (IsDay(sm->dayFraction) != dayTime) {
    dayTime = !dayTime;
    UpdateDayTime();
  }
  // Stored before it is used: the rain, the cloud scale and the colour lookup below all depend on
  // this frame's cover.
  sm->cloudFraction = CloudFraction(sm->weatherFraction);
  UpdateRain(RainAmount(sm->cloudFraction));

  // Moving the root comes before the tile jobs, whose origins derive from its position. Without a
  // camera the world stays where it was.
  if (Transform* cam = WorldCamera()) worldT->SetPosition(cam->position());
  const Vector3 p = worldT->position();
  if (Transform* f = seaFloor.Get()) f->SetPosition({p.x, SceneManager::waterMinZ - 2, p.z});
  const float c = sm->cloudFraction;
  // The origin is the low corner of the covered square: a camera at x = 1000 with range 400 keeps
  // tiles between 600 and 1400. The current cloud height is assigned further down, so a new height
  // reaches the clouds on the next frame.
  ExecuteTileJob(cloudTileArray, CloudScale(c), {p.x - range, sm->curCloudHeight, p.z - range},
                 span);
  ExecuteTileJob(oceanTileArray, {1, 1, 1}, {p.x - range, 0, p.z - range}, span);
  ExecuteOceanJob();
  if (Transform* s = skyT.Get())
    s->SetLocalRotation(Quaternion::AngleAxis(sm->dayFraction * 360, Vector3::Up()));

  // The default environment takes its colours from the table: noon reads column 12, and half cover
  // reads row 1 for the sky and row 5 for the clouds. Otherwise the scene manager's own colours
  // and cloud height are used.
  if (sm->defaultEnvironment && skyTexture) {
    int px = static_cast<int>(sm->dayFraction * static_cast<float>(skyTexture->width()));
    int py = static_cast<int>(sm->cloudFraction * static_cast<float>(verticalPixels));
    sm->curSkyColor = ToVector(Pixel(*skyTexture, px, py));
    sm->curCloudColor = ToVector(Pixel(*skyTexture, px, py + halfHeight));
    sm->curWaterColor = {0, 0.5f, 0.75f, 0.75f};
    sm->curCloudHeight = cloudsT ? cloudsT->localPosition().y : 0;
  } else {
    sm->curSkyColor = sm->skyColor;
    sm->curCloudColor = sm->cloudColor;
    sm->curWaterColor = sm->waterColor;
    sm->curCloudHeight = sm->cloudHeight;
  }

  engine::RenderSettings& rs = engine::RenderSettings::Current();
  rs.sunColor = ToColor(sm->curSkyColor);
  rs.sunIntensity = sunIntensity;
  if (Transform* l = mainLightT.Get()) rs.sunDirection = l->forward();
  // The dome: the shown sky colour overhead, lighter at the horizon.
  Color skyColor = ToColor(sm->curSkyColor);
  rs.skyTopColor = Scale(skyColor, 0.8f);
  // Blends in 20 percent white at noon and 10 percent at midnight.
  rs.skyHorizonColor = Mix(skyColor, Color::White(), 0.2f * AmbientLevel(sm->dayFraction));
  if (cloudsMaterial) {
    cloudsMaterial->emissionColor = ToColor(sm->curCloudColor);
    cloudsMaterial->color = ToColor(sm->curCloudColor);
  }
  if (waterMaterial) waterMaterial->color = ToColor(sm->curWaterColor);
  float v = AmbientLevel(sm->dayFraction);
  rs.ambientColor = {v, v, v, 1};
  UpdateIntersections();
}

// A tile left behind on one side reappears on the opposite side of the span, so a fixed set of
// tiles follows the camera without end. Height is replaced outright, not wrapped.
void World::TileJob::Execute(Transform& tile) const {
  Vector3 local = tile.localPosition();
  tile.SetLocalScale(scale);
  tile.SetLocalPosition(
      {WrapCoordinate(local.x, origin.x, span), origin.y, WrapCoordinate(local.z, origin.z, span)});
}

void World::ExecuteTileJob(std::vector<engine::Handle<Transform>>& tiles, Vector3 scale,
                           Vector3 origin, float tileSpan) {
  // WrapCoordinate takes a remainder by the span, and a span of zero would turn the positions into
  // NaN.
  if (tileSpan <= 0) return;
  // Transforms are main-thread data in this engine: the job runs here.
  TileJob job{scale, origin, tileSpan};
  for (auto& h : tiles)
    if (Transform* t = h.Get()) job.Execute(*t);
}

// Handles the half-open range from begin to end, so neighbouring batches do not touch the same
// vertex. Only the height changes; x and z keep the grid.
void World::OceanJob::Execute(size_t begin, size_t end) const {
  for (size_t i = begin; i < end; ++i) {
    Vector3& v = (*vertices)[i];
    v.y = sceneManager->WaterLevel(v);
  }
}

void World::ExecuteOceanJob() {
  SceneManager* sm = SceneManager::Current();
  if (!sm || !waterTile || vertexArray.empty()) return;
  oceanJob.vertices = &vertexArray;
  oceanJob.sceneManager = sm;
  for (size_t b = 0; b < vertexArray.size(); b += kOceanBatch)
    oceanJob.Execute(b, std::min(vertexArray.size(), b + kOceanBatch));
  // The bounds and normals are computed from the new heights, so the copy has to come first.
  waterTile->vertices = vertexArray;
  waterTile->RecalculateBounds();
  waterTile->RecalculateNormals();
  waterTile->MarkChanged();
}

void World::UpdateIntersections() {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  for (int d = 0; d < 2; ++d) {
    // The direction number doubles as the index into the light sets that Awake filled. A colour
    // index outside the table leaves that direction unchanged.
    auto i =
        static_cast<size_t>(sm->GetIntersectionColor(static_cast<SceneManager::PlaneDirection>(d)));
    if (i >= trafficLightInfo.size()) continue;
    const TrafficLightInfo& info = trafficLightInfo[i];
    const Color& last = intersectionColor[static_cast<size_t>(d)];
    float dr = info.color.r - last.r, dg = info.color.g - last.g, db = info.color.b - last.b,
          da = info.color.a - last.a;
    // Flares are touched only when the colour differs from the last one applied. The test is on
    // squared distance, so 1e-10 stands for a difference of 0.00001.
    if (dr * dr + dg * dg + db * db + da * da < 1e-10f) continue;
    intersectionColor[static_cast<size_t>(d)] = info.color;
    for (TrafficLight& light : intersections[static_cast<size_t>(d)]) {
      Transform* t = light.mTransform.Get();
      if (!t) continue;
      if (auto* r = t->GetComponent<engine::MeshRenderer>(); r && !r->sharedMaterials.empty())
        r->sharedMaterials[0]->color = info.color;
      // Shifts the flare to the height that goes with the shown colour and keeps its depth.
      t->SetLocalPosition({0, info.offset, t->localPosition().z});
    }
  }
}

void World::UpdateRain(float rain) {
  rainVolume = RainVolume(rain);
  rainRate = RainRate(rain);
  if (engine::AudioOutput* audio = ClAudio()) {
    // Starts one loop when rain begins and stops it when the volume reaches zero; in between only
    // the volume is adjusted.
    if (rainVolume > 0 && rainVoice_ == 0)
      rainVoice_ = audio->Play(rainClip, {}, false, rainVolume, true);
    else if (rainVolume <= 0 && rainVoice_ != 0) {
      audio->Stop(rainVoice_);
      rainVoice_ = 0;
    }
    if (rainVoice_ != 0) audio->SetVolume(rainVoice_, rainVolume);
  }
  // The drops in the air: as many as a second of emission, around the camera.
  GameObject* rainObject = rainParticles.Get();
  if (!rainObject) return;
  auto* filter = rainObject->GetComponent<engine::MeshFilter>();
  // Scales with the emission rate: half the full rate shows 600 drops. The cast cuts fractions, so
  // a trace of rain may show none.
  int drops = static_cast<int>(rainRate / RainRate(1) * kRainDropsAtFullRate);
  rainObject->SetActive(drops > 0);
  if (drops != rainShown_ && filter && filter->sharedMesh) {
    rainShown_ = drops;
    engine::Mesh& m = *filter->sharedMesh;
    m.vertices.clear();
    m.triangles.clear();
    // Restarting from the same seed gives drop i the same place at every rebuild, so a change in
    // rain adds or removes drops at the end of the sequence and the others do not jump.
    uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < drops; ++i) {
      // Spreads the drops over 60 by 60 m around the root, from 5 m below it to 25 m above. A drop
      // is an upright quad 3 cm wide and 80 cm high.
      Vector3 c{(next() - 0.5f) * 60, next() * 30 - 5, (next() - 0.5f) * 60};
      auto base = static_cast<uint32_t>(m.vertices.size());
      m.vertices.insert(m.vertices.end(), {c, c + Vector3{0.03f, 0, 0}, c + Vector3{0.03f, 0.8f, 0},
                                           c + Vector3{0, 0.8f, 0}});
      m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m.RecalculateBounds();
    m.MarkChanged();
  }
  // Falling: the sheet of drops slides down and starts again.
  if (drops > 0) {
    // Falls at 9 m/s and jumps back after 10 m, about every 1.1 s.
    float t = static_cast<float>(engine::Time::Get().time());
    rainObject->transform()->SetLocalPosition({0, -std::fmod(t * 9, 10.0f), 0});
  }
}

}  // namespace qw
