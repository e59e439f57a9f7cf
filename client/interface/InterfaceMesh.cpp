/*
 * Turns a few shape parameters into vertex and index lists. Initialize stores the parameters and
 * raises the dirty flag; Rebuild fills the builder through the virtual PopulateMesh and lowers the
 * flag, so an unchanged graphic is not built again. Writing a public field directly leaves the
 * flag alone, so SetVerticesDirty has to follow it.
 */
#include "client/interface/InterfaceMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qw {

using engine::Vector2;

// The count is read before anything is added, so the quad can follow existing geometry: with 8
// vertices present the triangles are (8, 9, 10) and (10, 11, 8).
void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  int n = currentVertCount();
  for (const UIVertex& v : quad) AddVert(v);
  AddTriangle(n, n + 1, n + 2);
  AddTriangle(n + 2, n + 3, n);
}

std::array<uint8_t, 4> MeshGraphic::ToBytes(engine::Color c) {
  auto byte = [](float v) {
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined. 0.5 becomes 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool MeshGraphic::Rebuild(VertexHelper& mesh) {
  if (!dirty_) return false;
  PopulateMesh(mesh);
  dirty_ = false;
  return true;
}

UIVertex MeshGraphic::Vertex(Vector2 p) const {
  UIVertex v;
  v.position = {p.x, p.y, 0};
  v.color = ToBytes(color);
  return v;
}

void LineGraphic::Initialize(Vector2 s, Vector2 e, float t, engine::Color c) {
  start = s;
  end = e;
  thickness = t;
  color = c;
  SetVerticesDirty();
}

void LineGraphic::PopulateMesh(VertexHelper& vh) const {
  vh.Clear();
  Vector2 d = end - start;
  float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Ends closer than 1e-5 give a zero direction, so the bar has no width instead of dividing by
  // zero.
  d = length > 1e-5f ? d * (1 / length) : Vector2{};
  float h = thickness / 2;
  // The normal at half the thickness: from (0, 0) to (10, 0) with thickness 2 it is (0, 1), so the
  // bar spans y -1 to 1.
  Vector2 n{-d.y * h, d.x * h};
  for (Vector2 p : {start + n, start - n, end + n, end - n}) vh.AddVert(Vertex(p));
  vh.AddTriangle(0, 1, 3);
  vh.AddTriangle(0, 3, 2);
}

void QuadGraphic::Initialize(Vector2 position, Vector2 ext, engine::Color c) {
  pos = position;
  extents = ext;
  color = c;
  SetVerticesDirty();
}

void QuadGraphic::PopulateMesh(VertexHelper& vh) const {
  vh.Clear();
  for (Vector2 p : {Vector2{pos.x - extents.x, pos.y - extents.y},
                    Vector2{pos.x - extents.x, pos.y + extents.y},
                    Vector2{pos.x + extents.x, pos.y - extents.y},
                    Vector2{pos.x + extents.x, pos.y + extents.y}})
    vh.AddVert(Vertex(p));
  vh.AddTriangle(0, 1, 3);
  vh.AddTriangle(0, 3, 2);
}

void CircleGraphic::Initialize(float r, engine::Color c, int segs, float t, bool f, float amount) {
  radius = r;
  color = c;
  segments = segs;
  thickness = t;
  fill = f;
  fillAmount = amount;
  SetVerticesDirty();
}

void CircleGraphic::PopulateMesh(VertexHelper& vh) const {
  vh.Clear();
  if (segments <= 0) return;
  // The pivot scales the radius: 10 at pivot 0.5 reaches 5 units from the origin.
  const float outer = radius * pivot.y;
  const float inner = std::max(0.0f, radius - thickness) * pivot.y;
  // Whole segments are drawn: 0.3 of 64 is 19.2 and gives 19.
  const int k = static_cast<int>(fillAmount * static_cast<float>(segments));
  if (k < 1) return;
  const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segments);
  Vector2 prevOuter{0, outer}, prevInner{0, inner};
  for (int i = 1; i <= k; ++i) {
    float a = static_cast<float>(i) * step;
    // Sine on x and cosine on y start at the top and run clockwise, so step 16 of 64 lies on the
    // right.
    Vector2 o{outer * std::sin(a), outer * std::cos(a)};
    Vector2 in = fill ? Vector2{} : Vector2{inner * std::sin(a), inner * std::cos(a)};
    if (fill) prevInner = {};
    int n = vh.currentVertCount();
    if (fill) {
      pos[0] = prevOuter;
      pos[1] = o;
      pos[2] = {};
      for (int j = 0; j < 3; ++j)
        vh.AddVert(uiVertices[static_cast<size_t>(j)] = Vertex(pos[static_cast<size_t>(j)]));
      vh.AddTriangle(n, n + 2, n + 1);
    } else {
      pos = {prevOuter, o, in, prevInner};
      for (size_t j = 0; j < 4; ++j) vh.AddVert(uiVertices[j] = Vertex(pos[j]));
      vh.AddTriangle(n, n + 2, n + 1);
      vh.AddTriangle(n, n + 3, n + 2);
    }
    prevOuter = o;
    prevInner = in;
  }
}

}  // namespace qw
