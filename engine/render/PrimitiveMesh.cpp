/*
 * Turns a mesh into plain vertex and index arrays, either from its own triangles or from a
 * primitive picked by name. The primitives are put together by helpers that append to one
 * MeshGeometry. Each helper notes the vertex count before it starts and offsets its indices by it,
 * so parts such as a cylinder's side and discs can follow each other. Positions, normals and uvs
 * grow together and must stay the same length.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>
#include <numbers>

namespace qw::engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The corners go round the edge in order, because the two triangles share the diagonal from a to
// c. With 4 positions already present, base is 4 and the indices are 4, 5, 6 and 4, 6, 7. Corners
// are not shared between quads, so each face keeps its own flat normal.
void AddQuad(MeshGeometry& g, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  auto base = static_cast<uint32_t>(g.positions.size());
  for (Vector3 p : {a, b, c, d}) {
    g.positions.push_back(p);
    g.normals.push_back(n);
  }
  g.uvs.insert(g.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshGeometry Box() {
  MeshGeometry g;
  const float h = 0.5f;
  AddQuad(g, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  AddQuad(g, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  AddQuad(g, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  AddQuad(g, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  AddQuad(g, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  AddQuad(g, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  return g;
}

// A surface of revolution around y: rings from bottom to top, each ring a
// radius and a height, with the normal given per ring point.
struct Ring {
  float radius, y, normalY, normalR;
};

// Needs at least two rings, as the v coordinate divides by their number less one. Each ring gets
// segments + 1 points: the last lies on the first but has u = 1 instead of 0, so the texture does
// not run backwards across the seam.
void AddRevolution(MeshGeometry& g, const std::vector<Ring>& rings, int segments) {
  auto base = static_cast<uint32_t>(g.positions.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float cx = std::cos(a), cz = std::sin(a);
      g.positions.push_back({rings[r].radius * cx, rings[r].y, rings[r].radius * cz});
      g.normals.push_back(
          Vector3{rings[r].normalR * cx, rings[r].normalY, rings[r].normalR * cz}.Normalized());
      g.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                       static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
    }
  }
  auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r + 1 < rings.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // With 24 segments a row is 25 points, so the first cell has a = 0 and b = 25 and gives the
      // triangles 0, 25, 1 and 1, 25, 26.
      uint32_t a = base + r * row + s, b = a + row;
      g.indices.insert(g.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// The rim points are the disc's own even where a cylinder side ends at the same place: their
// normals point along y, which keeps the edge hard. The rim also repeats its first point, so the
// last triangle needs no wrap-around.
void AddDisc(MeshGeometry& g, float y, float radius, float ny, int segments) {
  auto centre = static_cast<uint32_t>(g.positions.size());
  g.positions.push_back({0, y, 0});
  g.normals.push_back({0, ny, 0});
  g.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    g.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    g.normals.push_back({0, ny, 0});
    g.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    g.indices.insert(g.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

// Rings of a half sphere of the radius, centred at y0, towards dir (+1 up).
void AddCapRings(std::vector<Ring>& rings, float radius, float y0, int steps, bool up) {
  // Both halves are listed from bottom to top, the order AddRevolution expects: the lower one
  // starts at its pole and ends at the equator, the upper one the other way round.
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(up ? i : steps - i) / static_cast<float>(steps);
    float phi = t * kPi / 2;  // 0 at the equator
    float sy = std::sin(phi) * (up ? 1.0f : -1.0f);
    rings.push_back({radius * std::cos(phi), y0 + radius * sy, sy, std::cos(phi)});
  }
}

}  // namespace

std::optional<MeshGeometry> PrimitiveGeometry(std::string_view name) {
  constexpr int kSegments = 24;
  if (name == "box") return Box();
  if (name == "sphere") {
    MeshGeometry g;
    std::vector<Ring> rings;
    for (int i = 0; i <= 16; ++i) {
      float phi = -kPi / 2 + kPi * static_cast<float>(i) / 16;
      rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)});
    }
    AddRevolution(g, rings, kSegments);
    return g;
  }
  if (name == "cylinder") {
    MeshGeometry g;
    AddRevolution(g, {{0.5f, -1, 0, 1}, {0.5f, 1, 0, 1}}, kSegments);
    AddDisc(g, 1, 0.5f, 1, kSegments);
    AddDisc(g, -1, 0.5f, -1, kSegments);
    return g;
  }
  if (name == "capsule") {
    MeshGeometry g;
    std::vector<Ring> rings;
    // The lower rings run from y = -1 to -0.5 and the upper ones from 0.5 to 1. AddRevolution
    // joins the two equator rings in between, which makes the straight side.
    AddCapRings(rings, 0.5f, -0.5f, 8, false);
    AddCapRings(rings, 0.5f, 0.5f, 8, true);
    AddRevolution(g, rings, kSegments);
    return g;
  }
  if (name == "plane") {
    MeshGeometry g;
    AddQuad(g, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
    return g;
  }
  if (name == "quad") {
    MeshGeometry g;
    AddQuad(g, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return g;
  }
  return std::nullopt;
}

MeshGeometry GeometryOf(const Mesh& mesh) {
  if (mesh.vertices.empty()) return PrimitiveGeometry(mesh.name).value_or(MeshGeometry{});
  // Flat shading: every triangle gets its own three corners and its normal.
  MeshGeometry g;
  const auto count = static_cast<uint32_t>(mesh.vertices.size());
  // Indices left over after the last full triple are ignored: seven indices give two triangles.
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    if (a >= count || b >= count || c >= count) continue;
    Vector3 pa = mesh.vertices[a], pb = mesh.vertices[b], pc = mesh.vertices[c];
    Vector3 n = Vector3::Cross(pb - pa, pc - pa).Normalized();
    auto base = static_cast<uint32_t>(g.positions.size());
    for (Vector3 p : {pa, pb, pc}) {
      g.positions.push_back(p);
      g.normals.push_back(n);
      // The mesh's own uv is not used here; the texture is laid flat along local x and z.
      g.uvs.push_back({p.x, p.z});
    }
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2});
  }
  return g;
}

}  // namespace qw::engine
