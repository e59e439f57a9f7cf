/*
 * Turns a hit's world direction into a screen angle and draws the mesh graphics under an object as
 * filled triangles through ImGui. Drawing first gathers the enabled graphics, then places each
 * mesh by its object's rotation and local position.
 */
#include "client/interface/DamageMarker.h"

#include <imgui.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "client/interface/InterfaceMesh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace qw {

// The angle lies in the ground plane, from x toward z. Without a view, pi / 2 gives the direction
// (0, 0, 1) and so 90 degrees, which is straight up on the screen.
float damage_marker::ScreenAngle(float angle, const engine::Transform* view) {
  engine::Vector3 d{std::cos(angle), 0, std::sin(angle)};
  if (view) d = view->InverseTransformDirection(d);
  return std::atan2(d.z, d.x) * 180 / std::numbers::pi_v<float>;
}

namespace {

void Collect(const engine::GameObject& o, std::vector<const MeshGraphic*>& out) {
  // An inactive object hides its whole subtree, so its children are not visited.
  if (!o.activeSelf()) return;
  for (const MeshGraphic* g : o.GetComponents<MeshGraphic>())
    if (g->enabled()) out.push_back(g);
  for (const engine::Transform* c : o.transform()->children()) Collect(*c->gameObject(), out);
}

}  // namespace

void DrawMeshGraphics(const engine::GameObject& root, float width, float height) {
  if (!ImGui::GetCurrentContext()) return;
  static std::vector<const MeshGraphic*> graphics;
  static VertexHelper mesh;
  graphics.clear();
  Collect(root, graphics);
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  for (const MeshGraphic* g : graphics) {
    g->PopulateMesh(mesh);
    const engine::Transform* t = g->transform();
    // The turned x axis is (cos, sin) of the angle, which holds only for a rotation about z.
    const engine::Vector3 turn = t->rotation() * engine::Vector3{1, 0, 0};
    const float c = turn.x, s = turn.y;
    const engine::Vector3 at = t->localPosition();
    auto screen = [&](const UIVertex& v) {
      const float x = v.position.x * c - v.position.y * s + at.x;
      const float y = v.position.x * s + v.position.y * c + at.y;
      // Screen y grows downward, hence the minus: at 1920 by 1080, the point (300, 100) lands on
      // (1260, 440).
      return ImVec2{width / 2 + x, height / 2 - y};
    };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const UIVertex& a = mesh.vertices[mesh.indices[i]];
      // The first corner's colour fills the whole triangle.
      const auto& k = a.color;
      dl->AddTriangleFilled(screen(a), screen(mesh.vertices[mesh.indices[i + 1]]),
                            screen(mesh.vertices[mesh.indices[i + 2]]),
                            IM_COL32(k[0], k[1], k[2], k[3]));
    }
  }
}

}  // namespace qw
