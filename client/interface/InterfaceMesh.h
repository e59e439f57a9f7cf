// The three interface graphics that build their own meshes instead of
// showing a picture: a bar between two points (LineGraphic), an
// axis-aligned rectangle (QuadGraphic) and a ring, disc or part of one
// (CircleGraphic). Each Initialize stores its parameters and colour and
// marks the mesh dirty; the interface asks PopulateMesh for the vertices
// and triangles when it draws a dirty graphic. Callers: the minigame menus
// and the hit-direction marker. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Canvas.h"

namespace qw {

// One interface vertex: position in local interface units (z 0) and a
// colour of four 8-bit channels; normal, tangent and texture coordinates
// stay zero.
struct UIVertex {
  engine::Vector3 position;
  std::array<uint8_t, 4> color{};
  engine::Vector3 normal;
  engine::Vector4 tangent;
  engine::Vector2 uv0;
  bool operator==(const UIVertex&) const = default;
};

// The engine's vertex buffer builder as the graphics fill it.
struct VertexHelper {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices.size()); }
  void AddVert(const UIVertex& v) { vertices.push_back(v); }
  void AddTriangle(int a, int b, int c) {
    indices.insert(indices.end(),
                   {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
  }
  // Adds the vertices as one quad: (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
};

// A graphic whose mesh is rebuilt on request while dirty.
class MeshGraphic : public engine::Graphic {
 public:
  engine::Color color = engine::Color::White();
  // The rect's pivot: (0.5, 0.5) is the centre.
  engine::Vector2 pivot{0.5f, 0.5f};
  bool dirty() const { return dirty_; }
  void SetVerticesDirty() { dirty_ = true; }
  // The engine's request: clears the builder and fills it.
  virtual void PopulateMesh(VertexHelper& vh) const = 0;
  // Rebuilds into mesh when dirty; true when it did.
  bool Rebuild(VertexHelper& mesh);

  // Each channel clamped to 0..1, times 255, rounded half to even.
  static std::array<uint8_t, 4> ToBytes(engine::Color c);

 protected:
  UIVertex Vertex(engine::Vector2 p) const;

 private:
  bool dirty_ = true;
};

class LineGraphic final : public MeshGraphic {
 public:
  engine::Vector2 start, end;
  float thickness = 0;
  void Initialize(engine::Vector2 start, engine::Vector2 end, float thickness, engine::Color color);
  void PopulateMesh(VertexHelper& vh) const override;
};

class QuadGraphic final : public MeshGraphic {
 public:
  engine::Vector2 pos, extents;  // centre; half width and half height
  void Initialize(engine::Vector2 position, engine::Vector2 extents, engine::Color color);
  void PopulateMesh(VertexHelper& vh) const override;
};

class CircleGraphic final : public MeshGraphic {
 public:
  float radius = 0;
  int segments = 64;
  float thickness = 1;
  bool fill = true;
  float fillAmount = 1;
  void Initialize(float radius, engine::Color color, int segments, float thickness, bool fill,
                  float fillAmount);
  void PopulateMesh(VertexHelper& vh) const override;

 private:
  // Scratch of one segment.
  mutable std::array<UIVertex, 4> uiVertices{};
  mutable std::array<engine::Vector2, 4> pos{};
};

}  // namespace qw
