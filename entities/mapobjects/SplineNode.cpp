/*
 * Bends a template mesh along the curve between two linked nodes and hands the result to the
 * display and the collider. Awake copies the template's vertices once, ApplyParameters restores
 * the links, and Compute then maps each vertex through GetInfo and passes the mesh to Show. A
 * segment belongs to the node it starts from, so a change to a node affects its own segment and
 * the previous node's. In the builder, a routine watches the node's transform and repeats that
 * work after every change.
 */
#include "entities/mapobjects/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "engine/time/Routine.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/WorldBuilderHooks.h"
#include "world/Parameters.h"
#include "world/ShManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {
// A link whose node was deleted counts as gone at once.
SplineNode* Live(const engine::Handle<SplineNode>& h) {
  // The handle may still resolve while the node or its game object is already marked destroyed, so
  // both flags are tested.
  SplineNode* n = h.Get();
  return n && !n->destroyed() && !n->gameObject()->destroyed() ? n : nullptr;
}
}  // namespace

void SplineNode::Awake() {
  result = std::make_shared<engine::Mesh>(Go()->name());
  if (!meshFilter) meshFilter = Go()->GetComponent<engine::MeshFilter>();
  if (!meshCollider) meshCollider = Go()->GetComponent<engine::MeshCollider>();
  if (!mesh && meshFilter) mesh = meshFilter->sharedMesh;
  // A primitive carries only its box: bend the box.
  if (mesh && mesh->vertices.empty() && mesh->bounds().size.SqrMagnitude() > 0) {
    auto box = std::make_shared<engine::Mesh>(mesh->name);
    const Vector3 lo = mesh->bounds().min(), hi = mesh->bounds().max();
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (hi.x,
    // lo.y, hi.z). All corners lie at an end of z, so Compute only asks for the curve at 0 and 1
    // and a box segment runs straight between its nodes.
    for (int i = 0; i < 8; ++i)
      box->vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    box->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    box->RecalculateBounds();
    box->RecalculateNormals();
    mesh = std::move(box);
  }
  if (mesh) {
    // Kept in the mesh's own order, one entry per vertex, so Compute can reuse the template's uv
    // and triangle indices unchanged. A vertex without a normal gets the up vector.
    vertices.reserve(mesh->vertices.size());
    for (size_t i = 0; i < mesh->vertices.size(); ++i)
      vertices.push_back(
          {mesh->vertices[i], i < mesh->normals.size() ? mesh->normals[i] : Vector3::Up()});
  }
  if (ShManager::isBuilder) StartRoutine(BuilderChanges());
}

void SplineNode::OnDestroy() { result.reset(); }

// Evaluates a cubic Bezier whose inner points lie along each node's forward axis. At t = 0.5 the
// four points weigh 1/8, 3/8, 3/8 and 1/8. The z scale sets only the handle length (10 m at scale
// 2), while x and y scale the cross-section. The next link is dereferenced unchecked, so callers
// test it first, as Compute does.
SplineNode::Info SplineNode::GetInfo(float t) const {
  const engine::Transform* a = MainT();
  const engine::Transform* b = next.Get()->MainT();
  const Vector3 s0 = a->localScale(), s3 = b->localScale();
  const Vector3 p0 = a->position(), p3 = b->position();
  const Vector3 p1 = p0 + a->forward() * (kHandle * s0.z);
  const Vector3 p2 = p3 - b->forward() * (kHandle * s3.z);
  const float u = 1 - t;
  const Vector3 position =
      p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
  const Vector3 tangent =
      (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
  // Only the up vector and the scale use the clamped value; position and tangent use t as given.
  const float c = std::clamp(t, 0.0f, 1.0f);
  const Vector3 u0 = a->up(), u3 = b->up();
  const Vector3 up = u0 + (u3 - u0) * c;
  return {position, Quaternion::LookRotation(tangent, up),
          Vector2{s0.x + c * (s3.x - s0.x), s0.y + c * (s3.y - s0.y)}};
}

// The display shares the given mesh, while the collider gets a fresh copy of its vertices and
// indices, since Compute later rewrites the same result mesh in place. Passing null clears both.
void SplineNode::Show(std::shared_ptr<engine::Mesh> shown) {
  if (engine::MeshFilter* f = meshFilter.Get()) f->sharedMesh = shown;
  if (engine::MeshCollider* c = meshCollider.Get()) {
    if (shown) {
      auto data = std::make_shared<engine::MeshData>();
      data->vertices = shown->vertices;
      data->indices.assign(shown->triangles.begin(), shown->triangles.end());
      c->mesh = std::move(data);
    } else {
      c->mesh.reset();
    }
    c->ShapeChanged();
  }
}

void SplineNode::Compute() {
  if (!Live(next)) {
    Show(nullptr);
    return;
  }
  float zmin = std::numeric_limits<float>::max(), zmax = std::numeric_limits<float>::lowest();
  for (const Vertex& v : vertices) {
    zmin = std::min(zmin, v.position.z);
    zmax = std::max(zmax, v.position.z);
  }
  const float extent = std::fabs(zmax - zmin);
  // Without vertices the two limits keep their starting values and the extent means nothing, so
  // this test comes before the one on length.
  if (vertices.empty()) {
    Show(nullptr);
    return;
  }
  // A template without length along z gives no curve parameter.
  if (!(extent > 0)) {
    if (!warnedFlat_)
      engine::Log::Warn("[SM] Road node {0} has a segment mesh without length along z {1}",
                        Go()->name(), LogPosition());
    // Compute runs again on each builder change, so the warning is limited to one per node.
    warnedFlat_ = true;
    Show(nullptr);
    return;
  }
  const engine::Transform* t = MainT();
  const Quaternion inverse = Quaternion::Inverse(t->rotation());
  const Vector3 lossy = t->lossyScale();
  auto unscale = [](float v, float s) { return s != 0 ? v / s : v; };
  std::vector<Vector3> positions, normals;
  positions.reserve(vertices.size());
  normals.reserve(vertices.size());
  for (const Vertex& v : vertices) {
    // Depth along z becomes the curve parameter: in a template from z = -2 to z = 2, a vertex at z
    // = 1 gets t = 0.75. Its z is then replaced by 0 below, because the curve position already
    // supplies the distance along the segment.
    const Info info = GetInfo(std::fabs(v.position.z - zmin) / extent);
    const Vector3 world =
        info.rotation * Vector3{v.position.x * info.scale.x, v.position.y * info.scale.y, 0} +
        info.position;
    // The curve is computed in world space, but mesh vertices are local to this node, so each
    // point is converted back.
    positions.push_back(t->InverseTransformPoint(world));
    const Vector3 n = inverse * (info.rotation * v.normal);
    normals.push_back({unscale(n.x, lossy.x), unscale(n.y, lossy.y), unscale(n.z, lossy.z)});
  }
  result->vertices = std::move(positions);
  result->normals = std::move(normals);
  result->uv = mesh->uv;
  result->triangles = mesh->triangles;
  result->RecalculateBounds();
  Show(result);
  // The builder's selection outline follows the new shape.
  if (isActiveAndEnabled() && highlight) {
    Util::BoundsHighlightRemove(Go());
    highlight = Util::BoundsHighlightAdd(Go(), engine::Bounds{});
  }
}

// Polls the local transform once per frame and rebuilds only when it differs from the last values
// seen. The first frame passes before the starting values are taken.
engine::Routine SplineNode::BuilderChanges() {
  co_await engine::NextFrame();
  engine::Transform* t = MainT();
  Vector3 position = t->localPosition(), scale = t->localScale();
  Quaternion rotation = t->localRotation();
  for (;;) {
    co_await engine::NextFrame();
    if (t->localPosition() == position && t->localRotation() == rotation &&
        t->localScale() == scale)
      continue;
    Vector3 s = t->localScale();
    t->SetLocalScale(
        {std::max(s.x, kMinScale), std::max(s.y, kMinScale), std::max(s.z, kMinScale)});
    Compute();
    // The previous node's curve ends at this node, so its segment must follow too. The next node's
    // segment starts at its own pose and stays as it is.
    if (SplineNode* p = Live(previous)) p->Compute();
    // Read again after the clamp; comparing against the unclamped scale would count the correction
    // as another change.
    position = t->localPosition();
    rotation = t->localRotation();
    scale = t->localScale();
  }
}

void SplineNode::AssociateGizmos() {
  if (WorldBuilderHooks* hooks = WorldBuilderHooks::Current()) hooks->AddGizmoIcon(Go());
}

void SplineNode::CheckSave() {
  // One missing neighbour is normal at the ends of a chain; only a node with neither is reported,
  // and the check merely logs it.
  if (!Live(previous) && !Live(next))
    engine::Log::Error("[BLDR] {0} missing previous & next node references {1}", Go()->name(),
                       LogPosition());
}

std::unique_ptr<qw::Parameters> SplineNode::Parameters() const {
  auto p = std::make_unique<SplineNodeParameters>(*Go());
  // Links are saved as the neighbours' child indices, and a deleted neighbour is saved as no link.
  if (SplineNode* n = Live(previous)) {
    p->hasPrevious = true;
    p->previousIndex = n->GetChildIndex();
  }
  if (SplineNode* n = Live(next)) {
    p->hasNext = true;
    p->nextIndex = n->GetChildIndex();
  }
  return p;
}

void SplineNode::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  auto* r = dynamic_cast<const SplineNodeParameters*>(&record);
  if (!r) return;
  previous.Reset();
  next.Reset();
  // The callbacks capture a handle instead of the raw pointer, so one that runs after this node is
  // gone does nothing.
  engine::Handle<SplineNode> self(this);
  r->LinkNodes(
      scene,
      [self](Serialized* found) {
        if (SplineNode* me = self.Get()) me->previous = dynamic_cast<SplineNode*>(found);
      },
      [self](Serialized* found) {
        if (SplineNode* me = self.Get()) {
          me->next = dynamic_cast<SplineNode*>(found);
          // The segment depends on this node and the next one only, so the next link triggers the
          // rebuild and the previous link does not.
          me->Compute();
        }
      });
  // The last node of a chain shows its template mesh nowhere.
  if (!r->hasNext) Compute();
}

}  // namespace qw
