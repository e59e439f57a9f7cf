/*
 * Derives a mesh's box, normals and tangents from its vertex and index arrays. Each method
 * overwrites its earlier result and none calls another, so whoever edits the arrays reruns what is
 * needed. Normals come before tangents, which are built from them.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace qw::engine {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting at the first vertex keeps the origin out of a box that lies away from it.
  Bounds b(vertices[0], {});
  for (const Vector3& v : vertices) b.Encapsulate(v);
  bounds_ = b;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise front faces, as the content was authored.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) n = n.SqrMagnitude() > 0 ? n.Normalized() : Vector3::Up();
}

void Mesh::RecalculateTangents() {
  tangents.assign(vertices.size(), Vector4{1, 0, 0, 1});
  if (uv.size() != vertices.size()) return;
  std::vector<Vector3> tan(vertices.size()), bitan(vertices.size());
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
    Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
    float det = d1.x * d2.y - d2.x * d1.y;
    // Without area in uv there is no u direction, and dividing by a zero determinant would spoil
    // the sums at all three corners.
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1 / det;
    Vector3 s = (e1 * d2.y - e2 * d1.y) * r;
    Vector3 u = (e2 * d1.x - e1 * d2.x) * r;
    for (uint32_t i : {a, b, c}) {
      tan[i] += s;
      bitan[i] += u;
    }
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vector3 n = i < normals.size() ? normals[i] : Vector3::Up();
    // Takes out the part along the normal: with n = (0, 1, 0), a sum of (3, 4, 0) leaves (3, 0,
    // 0).
    Vector3 t = tan[i] - n * Vector3::Dot(n, tan[i]);
    if (t.SqrMagnitude() <= 0) continue;
    t = t.Normalized();
    // Mirrored uv turns the summed bitangent against cross(n, t), which gives -1.
    float w = Vector3::Dot(Vector3::Cross(n, t), bitan[i]) < 0 ? -1.0f : 1.0f;
    tangents[i] = {t.x, t.y, t.z, w};
  }
}

}  // namespace qw::engine
