// Coloured lines shown for a while: the server's debug lines, the world
// builder's waypoint arrows. One list for the whole process; a drawer in a
// scene drops the lines whose time is up and draws the rest through line
// renderers of its own (one per line, kept for the next frame). A line is
// alive while now - startTime <= duration, so a duration of 0 shows for the
// frame it was added in. Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace qw {

class DebugLines {
 public:
  struct Line {
    engine::Vector3 start;
    engine::Vector3 end;
    engine::Color color;
    float duration = 0;
    float startTime = 0;
  };

  // Adds a line; one shorter than 1e-5 adds nothing.
  static void DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                       float duration);
  // The line and two head lines from its end, each headLength long, turned
  // 160 and 200 degrees about the line's own vertical axis; nothing for a
  // line shorter than 1e-5.
  static void DrawLineArrow(engine::Vector3 start, engine::Vector3 end, float headLength,
                            engine::Color color, float duration);
  // Drops the lines no longer alive at that time.
  static void Expire(float now);
  static std::vector<Line>& lines();
};

// Draws the live lines in its scene.
class DebugLinesDrawer final : public engine::Component {
 public:
  int lineLayer = 0;  // the layer of the drawn lines

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Handle<engine::GameObject>> pool_;
};

}  // namespace qw
