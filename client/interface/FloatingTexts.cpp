/*
 * Draws texts that hang in the world as flat, centred lines on the screen. DrawFloatingTexts goes
 * through the players' name and message objects and then the map's labels, asks ScreenPoint for
 * the pixel of each anchor and passes the coloured runs to DrawRuns. Everything goes into ImGui's
 * background list, so an ImGui frame must be open when it is called.
 */
#include "client/interface/FloatingTexts.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "client/ClPlayer.h"
#include "client/RichText.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Matrix4.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"

namespace qw {

namespace {

// One line of coloured runs centred on a point, over a dark backdrop so it
// reads on the sky and on walls alike.
void DrawRuns(ImDrawList& dl, const std::vector<TextRun>& runs, engine::Color base,
              engine::Vector2 at) {
  // The whole line is measured first, because the left edge depends on the total. Runs 30 and 50
  // wide at x = 400 start at 360 and 390, with the backdrop reaching from 355 to 445.
  float width = 0;
  for (const TextRun& r : runs) width += ImGui::CalcTextSize(r.text.c_str()).x;
  // Runs without any width would otherwise leave an empty dark box.
  if (width <= 0) return;
  const float height = ImGui::GetTextLineHeight();
  const ImVec2 min{at.x - width / 2, at.y - height / 2};
  dl.AddRectFilled({min.x - 5, min.y - 3}, {min.x + width + 5, min.y + height + 3},
                   IM_COL32(10, 12, 16, 170), 4);
  float x = min.x;
  for (const TextRun& r : runs) {
    // A run without its own colour takes the base colour of the text object.
    const TextColor c = r.colored ? r.color : TextColor{base.r, base.g, base.b, base.a};
    dl.AddText({x, min.y}, ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}), r.text.c_str());
    x += ImGui::CalcTextSize(r.text.c_str()).x;
  }
}

}  // namespace

std::optional<engine::Vector2> ScreenPoint(const engine::Camera& camera, engine::Vector3 world,
                                           float width, float height) {
  // Also keeps the aspect ratio below from dividing by zero.
  if (width <= 0 || height <= 0) return std::nullopt;
  const engine::Transform* t = camera.transform();
  const engine::Matrix4 view = engine::Matrix4::View(t->position(), t->rotation());
  // The depth is tested in view space before projecting, since the perspective divide would mirror
  // a point behind the camera onto the screen. Only depth is tested: a point beyond the sides
  // still gets a position outside the view.
  const float depth = view.MultiplyPoint(world).z;
  if (depth < camera.nearClipPlane || depth > camera.farClipPlane) return std::nullopt;
  const engine::Matrix4 projection =
      camera.orthographic ? engine::Matrix4::Orthographic(camera.orthographicSize, width / height,
                                                          camera.nearClipPlane, camera.farClipPlane)
                          : engine::Matrix4::Perspective(camera.fieldOfView, width / height,
                                                         camera.nearClipPlane, camera.farClipPlane);
  const engine::Vector3 ndc = (projection * view).MultiplyPoint(world);
  // Normalised coordinates run from -1 to 1 with y up, pixels from the top left with y down. In an
  // 800 x 600 view, (0.5, 0.5) becomes (600, 150).
  return engine::Vector2{(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height};
}

void DrawFloatingTexts(const engine::Camera& camera, float width, float height) {
  // Without an ImGui context there is no draw list to ask for.
  if (!ImGui::GetCurrentContext()) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  for (ShPlayer* p : EntityCollections::Players()) {
    // Players whose client side is absent or of another type have no tag objects to read.
    auto* cl = dynamic_cast<ClPlayer*>(p->clPlayer);
    if (!cl) continue;
    for (engine::GameObject* o : {cl->nameObject.Get(), cl->messageObject.Get()}) {
      if (!o || !o->activeInHierarchy()) continue;
      const auto* text = o->GetComponent<FloatingText>();
      if (!text || text->text.empty()) continue;
      const auto at = ScreenPoint(camera, o->transform()->position(), width, height);
      if (!at) continue;
      // The bubble is what a player typed: its colour codes colour it, its
      // tags stay text. The name is rich text already.
      const bool bubble = o == cl->messageObject.Get();
      DrawRuns(*dl, ParseRichText(bubble ? ColorCoded(text->text) : text->text), text->color, *at);
    }
  }
  // Labels of the map, such as a marker's name: plain text from the map.
  for (const engine::TextLabel* label : engine::TextLabel::All()) {
    if (label->text.empty() || !label->gameObject()->activeInHierarchy()) continue;
    const auto at = ScreenPoint(camera, label->transform()->position(), width, height);
    // Handed over as one uncoloured run without parsing, so markup in a label shows literally and
    // the label's colour applies.
    if (at) DrawRuns(*dl, {TextRun{false, {}, label->text}}, label->color, *at);
  }
}

}  // namespace qw
