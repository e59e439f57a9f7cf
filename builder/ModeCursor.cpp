/*
 * Draws the camera's mode cursors in code and shows them in place of the system pointer. Draw
 * turns a mode into segments and discs, and Paint colours each pixel by its distance to the
 * nearest of them. Install comes first: it stores the pictures on the camera and adds a hidden
 * image. Show then asks the camera for the current mode's picture and moves that image to the
 * pointer.
 */
#include "builder/ModeCursor.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qw::builder {

namespace {

using engine::Vector2;

constexpr int kSize = SceneCamera::cursorIconSize;
constexpr float kPi = 3.14159265f;

// Strokes of a picture, in pixels from its top left.
struct Drawing {
  std::vector<std::pair<Vector2, Vector2>> segments;
  std::vector<std::pair<Vector2, float>> discs;  // centre, radius

  void Line(Vector2 a, Vector2 b) { segments.emplace_back(a, b); }
  // An arrow head at the tip, pointing along dir (a unit vector).
  void Head(Vector2 tip, Vector2 dir, float length = 7) {
    // The direction turned by a quarter. For a tip at (58, 36) pointing along (1, 0) with length
    // 7, the barbs end at (51, 41.6) and (51, 30.4).
    const Vector2 side{-dir.y, dir.x};
    Line(tip, tip - dir * length + side * length * 0.8f);
    Line(tip, tip - dir * length - side * length * 0.8f);
  }
  // An ellipse's arc from angle a0 to a1 (radians, y down).
  void Arc(Vector2 c, float rx, float ry, float a0, float a1, int steps = 32) {
    Vector2 prev{c.x + rx * std::cos(a0), c.y + ry * std::sin(a0)};
    // Each step adds a straight chord; as y points down, growing angles run clockwise on the
    // screen.
    for (int i = 1; i <= steps; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
      const Vector2 next{c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
      Line(prev, next);
      prev = next;
    }
  }

  float Distance(Vector2 p) const {
    float d = 1e9f;
    for (const auto& [a, b] : segments) {
      const Vector2 ab = b - a;
      const float len2 = ab.x * ab.x + ab.y * ab.y;
      // The nearest point's place along the segment, held to its ends, which gives strokes round
      // caps. A segment of no length uses its start and avoids dividing by zero.
      const float t =
          len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0;
      const Vector2 q = a + ab * t;
      d = std::min(d, std::hypot(p.x - q.x, p.y - q.y));
    }
    // Any point inside a disc has distance 0, so discs are filled.
    for (const auto& [c, r] : discs)
      d = std::min(d, std::max(0.0f, std::hypot(p.x - c.x, p.y - c.y) - r));
    return d;
  }

  engine::Picture Paint() const {
    engine::Picture pic;
    pic.width = pic.height = kSize;
    pic.rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Measured from the pixel's centre.
        const float d = Distance({x + 0.5f, y + 0.5f});
        uint8_t* px = &pic.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        // White reaches 1.75 pixels to each side of a stroke and black goes on to 3.5, so a line
        // is 7 pixels wide with its outline. Pixels further out keep the zero alpha they were
        // assigned.
        if (d <= 1.75f) {
          px[0] = px[1] = px[2] = px[3] = 255;
        } else if (d <= 3.5f) {
          px[0] = px[1] = px[2] = 0;
          px[3] = 255;
        }
      }
    return pic;
  }
};

Drawing Draw(ViewTool mode) {
  Drawing d;
  const Vector2 c{36, 36};
  switch (mode) {
    case ViewTool::Pan:  // four arrows out of the middle
      d.Line({14, 36}, {58, 36});
      d.Line({36, 14}, {36, 58});
      d.Head({58, 36}, {1, 0});
      d.Head({14, 36}, {-1, 0});
      d.Head({36, 14}, {0, -1});
      d.Head({36, 58}, {0, 1});
      break;
    case ViewTool::Orbit: {  // a circling arrow about a pivot dot
      d.Arc(c, 18, 18, 0.35f * kPi, 1.95f * kPi);
      const float a = 1.95f * kPi;
      // The head points along the circle's tangent at the arc's end, in the direction of growing
      // angle.
      d.Head({c.x + 18 * std::cos(a), c.y + 18 * std::sin(a)}, {-std::sin(a), std::cos(a)});
      d.discs.emplace_back(c, 3.0f);
      break;
    }
    case ViewTool::Dolly:  // a magnifying glass
      d.Arc({32, 32}, 13, 13, 0, 2 * kPi);
      // The handle starts just outside the rim, which crosses this diagonal at about 41.2.
      d.Line({41.5f, 41.5f}, {56, 56});
      d.Line({26, 32}, {38, 32});
      d.Line({32, 26}, {32, 38});
      break;
    case ViewTool::Look:  // an eye
      d.Arc(c, 22, 12, 0, 2 * kPi, 48);
      d.discs.emplace_back(c, 5.0f);
      break;
    case ViewTool::None:
      break;
  }
  return d;
}

}  // namespace

std::shared_ptr<const engine::Texture> ModeCursor::Picture(ViewTool mode) {
  if (mode == ViewTool::None) return nullptr;
  // Indexed by the mode's value, so the order must follow ViewTool. The first entry is for None,
  // which has already returned.
  static const char* const names[] = {"", "OrbitCursor", "PanCursor", "DollyCursor", "LookCursor"};
  auto t = std::make_shared<engine::Texture>(names[static_cast<int>(mode)]);
  t->SetPicture(Draw(mode).Paint());
  return t;
}

ui::Image* ModeCursor::Install(SceneCamera& camera, ui::Element& root) {
  camera.OrbitCursor = Picture(ViewTool::Orbit);
  camera.PanCursor = Picture(ViewTool::Pan);
  camera.DollyCursor = Picture(ViewTool::Dolly);
  camera.LookCursor = Picture(ViewTool::Look);
  auto* image = root.Add<ui::Image>("Mode Cursor");
  image->color = {0, 0, 0, 0};  // the picture alone, no fill behind it
  // The image lies under the pointer whenever it shows, so it must not take the pointer's hits.
  image->raycastTarget = false;
  image->layer = ui::layers::Tooltip;
  image->active = false;
  return image;
}

void ModeCursor::Show(SceneCamera& cam, ui::Image& image, engine::Vector2 pointer,
                      float screenHeight) {
  cam.mouseCursorRect.x = pointer.x - 8;
  // The pointer counts from the bottom and the interface from the top: at height 1080, a pointer y
  // of 700 gives 372.
  cam.mouseCursorRect.y = screenHeight - pointer.y - 8;
  const std::shared_ptr<const engine::Texture> picture = cam.CursorPicture();
  image.active = picture != nullptr;
  if (!picture) return;
  image.texture = picture;
  const engine::Rect& r = cam.mouseCursorRect;
  image.SetFixed(r.x, r.y, r.width, r.height);
  // ImGui returns to the arrow with each new frame, so this is asked for on every call that shows
  // a picture.
  ImGui::SetMouseCursor(ImGuiMouseCursor_None);  // the picture stands in for it
}

}  // namespace qw::builder
