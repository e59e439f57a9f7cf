/*
 * Builds two labels stacked at the bottom right and lets each be read, recoloured and shown
 * through its Line. A Line without a label ignores writes and answers a default colour, so it can
 * be used before Build and after OnDestroy.
 */
#include "client/interface/MountLines.h"

#include <cmath>

#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"

namespace qw {

engine::Color MountLines::Line::Color() const {
  if (!label) return {};
  return {label->color.r, label->color.g, label->color.b, label->color.a};
}

void MountLines::Line::SetColor(engine::Color c) {
  if (label) label->color = {c.r, c.g, c.b, c.a};
}

void MountLines::Line::Show(const std::string& text) {
  if (!label) return;
  label->SetText(text);
  label->active = !text.empty();
}

std::string MountLines::HealthText(const ShPlayer* local) {
  // The cast gives null for a mount that is not a movable, just as a null player does; the blank
  // text then hides the line in Show.
  const auto* mount = local ? dynamic_cast<const ShMovable*>(local->GetMount()) : nullptr;
  if (!mount) return {};
  // Rounding up keeps a sliver of health visible: 0.2 reads "1 HP", not "0 HP".
  return std::to_string(static_cast<long long>(std::ceil(mount->health))) + " HP";
}

void MountLines::Build(ui::Element& parent) {
  root = parent.Add<ui::Element>("MountLines");
  root->layer = ui::layers::Display;
  // The interface's y runs down: the bottom right corner.
  root->anchorMin = root->anchorMax = {1, 1};
  root->pivot = {1, 1};
  root->anchoredPosition = {-16, -16};
  // Two lines of 30 and the spacing of 4.
  root->sizeDelta = {200, 2 * 30 + 4};
  root->layout.kind = ui::LayoutGroup::Kind::Vertical;
  root->layout.padding = 0;
  root->layout.spacing = 4;
  for (auto [line, name] : {std::pair{&health, "mountHealth"}, std::pair{&ammo, "mountAmmo"}}) {
    auto* label = root->Add<ui::Label>(name);
    label->sizeDelta = {0, 30};
    label->wrap = false;
    label->color = {kTextColor.r, kTextColor.g, kTextColor.b, kTextColor.a};
    label->active = false;
    line->label = label;
  }
}

void MountLines::OnDestroy() {
  if (root) root->Destroy();
  root = nullptr;
  health.label = ammo.label = nullptr;
}

}  // namespace qw
