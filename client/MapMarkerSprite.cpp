#include "client/MapMarkerSprite.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "foundation/ConstantSets.h"

namespace qw {

namespace {

struct Point {
  float u, v;
};

// A dart: tip ahead, two wings behind, a notch between them.
constexpr std::array<Point, 4> kArrow{
    {{0.5f, 0.94f}, {0.88f, 0.08f}, {0.5f, 0.32f}, {0.12f, 0.08f}}};
constexpr float kRim = 0.07f;  // of the picture's side
constexpr uint8_t kRimShade = 30;

float SegmentDistance(Point p, Point a, Point b) {
  const float dx = b.u - a.u, dy = b.v - a.v;
  const float t =
      std::clamp(((p.u - a.u) * dx + (p.v - a.v) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(p.u - (a.u + t * dx), p.v - (a.v + t * dy));
}

// Distance to the dart's outline, negative inside.
float SignedDistance(Point p) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
    const Point a = kArrow[i], b = kArrow[j];
    d = std::min(d, SegmentDistance(p, a, b));
    if ((a.v > p.v) != (b.v > p.v) && p.u < (b.u - a.u) * (p.v - a.v) / (b.v - a.v) + a.u)
      inside = !inside;
  }
  return inside ? -d : d;
}

float Coverage(float distanceInPixels) { return std::clamp(0.5f - distanceInPixels, 0.0f, 1.0f); }

}  // namespace

engine::Picture MapMarkerTemplate::ArrowPicture(int size) {
  engine::Picture p;
  p.width = p.height = std::max(size, 1);
  p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  const auto n = static_cast<float>(p.width);
  for (int row = 0; row < p.height; ++row)
    for (int col = 0; col < p.width; ++col) {
      // Rows run from the top of the picture, v from its bottom.
      const Point at{(static_cast<float>(col) + 0.5f) / n,
                     1 - (static_cast<float>(row) + 0.5f) / n};
      const float d = SignedDistance(at) * n;
      // Edges blend over a pixel; clear texels keep the rim's shade so
      // filtering leaves no light fringe.
      const float body = Coverage(d + kRim * n);
      const auto shade =
          static_cast<uint8_t>(std::lround(kRimShade + body * static_cast<float>(255 - kRimShade)));
      uint8_t* px = &p.rgba[(static_cast<size_t>(row) * static_cast<size_t>(p.width) +
                             static_cast<size_t>(col)) *
                            4];
      px[0] = px[1] = px[2] = shade;
      px[3] = static_cast<uint8_t>(std::lround(Coverage(d) * 255));
    }
  return p;
}

const std::shared_ptr<engine::Texture>& MapMarkerTemplate::Arrow() {
  if (!arrow_) {
    arrow_ = std::make_shared<engine::Texture>("Map Marker Arrow");
    arrow_->SetPicture(ArrowPicture(kPictureSize));
  }
  return arrow_;
}

engine::GameObject* MapMarkerTemplate::Instantiate(engine::Transform* parent) {
  if (!parent) return nullptr;
  if (!quad_) quad_ = std::make_shared<engine::Mesh>("quad");
  engine::GameObject* o = parent->gameObject()->scene()->CreateObject(kName, parent);
  o->SetLayer(LayerIndex::map);
  // Height and size in metres whatever the parent's scale.
  const engine::Vector3 s = parent->lossyScale();
  auto per = [](float metres, float scale) {
    return scale != 0 ? metres / std::abs(scale) : metres;
  };
  engine::Transform* t = o->transform();
  t->SetLocalPosition({0, per(kHeight, s.y), 0});
  // The quad faces -z: tipped forward it faces up, its v along forward.
  t->SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  t->SetLocalScale({per(kSize, s.x), per(kSize, s.z), 1});
  o->AddComponent<engine::MeshFilter>()->sharedMesh = quad_;
  auto material = std::make_shared<engine::Material>(
      kName, engine::Shader::Find(engine::Shader::kUnlitTexture));
  material->mainTexture = Arrow();
  material->blendMode = engine::Material::BlendMode::Transparent;
  // Seen from far above: fog would wash it out.
  material->receiveFog = false;
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->sharedMaterials = {std::move(material)};
  r->shadowCasting = engine::Renderer::ShadowCasting::Off;
  r->receiveShadows = false;
  return o;
}

}  // namespace qw
