/*
 * Keeps a process-wide list of timed lines and shows it through a pool of line renderers. Each
 * late update first drops the expired lines, then matches renderer i to line i, so a renderer may
 * show a different line from one frame to the next.
 */
#include "client/interface/DebugLines.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/state/ProcessState.h"
#include "engine/time/Time.h"

namespace qw {

namespace {
float Now() { return static_cast<float>(engine::Time::Get().time()); }
}  // namespace

std::vector<DebugLines::Line>& DebugLines::lines() {
  // The lookup by name runs once; the static reference then serves later calls.
  static std::vector<Line>& all = engine::ProcessWide<std::vector<Line>>("DebugLines");
  return all;
}

void DebugLines::DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                          float duration) {
  // The squared length is compared, so 1e-10 stands for a length of 1e-5.
  if ((end - start).SqrMagnitude() < 1e-10f) return;
  lines().push_back({start, end, color, duration, Now()});
}

void DebugLines::DrawLineArrow(engine::Vector3 start, engine::Vector3 end, float headLength,
                               engine::Color color, float duration) {
  const engine::Vector3 dir = end - start;
  if (dir.SqrMagnitude() < 1e-10f) return;
  DrawLine(start, end, color, duration);
  // 160 and 200 degrees are 20 to either side of straight back. A head length of 1 reaches about
  // 0.94 back along the line and 0.34 sideways.
  const engine::Quaternion look = engine::Quaternion::LookRotation(dir);
  const engine::Vector3 right =
      look * engine::Quaternion::Euler(0, 160, 0) * engine::Vector3::Forward();
  const engine::Vector3 left =
      look * engine::Quaternion::Euler(0, 200, 0) * engine::Vector3::Forward();
  DrawLine(end, end + right * headLength, color, duration);
  DrawLine(end, end + left * headLength, color, duration);
}

void DebugLines::Expire(float now) {
  std::erase_if(lines(), [now](const Line& l) { return now - l.startTime > l.duration; });
}

void DebugLinesDrawer::LateUpdate() {
  DebugLines::Expire(Now());
  const auto& all = DebugLines::lines();
  engine::Scene* s = gameObject()->scene();
  // The pool grows to the largest number of lines seen and does not shrink.
  while (pool_.size() < all.size()) {
    engine::GameObject* o = s->CreateObject("Debug Line");
    o->SetLayer(lineLayer);
    auto* r = o->AddComponent<engine::LineRenderer>();
    r->startWidth = r->endWidth = 0.02f;
    pool_.emplace_back(o);
  }
  for (size_t i = 0; i < pool_.size(); ++i) {
    engine::GameObject* o = pool_[i].Get();
    if (!o) continue;
    const bool shown = i < all.size();
    // Surplus renderers are hidden, not destroyed: with five in the pool and three lines, the last
    // two go inactive.
    o->SetActive(shown);
    if (!shown) continue;
    auto* r = o->GetComponent<engine::LineRenderer>();
    r->positions = {all[i].start, all[i].end};
    r->color = all[i].color;
  }
}

// The pooled objects belong to the scene, not to this component's object, so they are destroyed
// explicitly.
void DebugLinesDrawer::OnDestroy() {
  for (auto& h : pool_)
    if (engine::GameObject* o = h.Get()) o->scene()->Destroy(o);
  pool_.clear();
}

}  // namespace qw
