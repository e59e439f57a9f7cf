#include "client/interface/ui/Canvas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "engine/gfx/Gui.h"

namespace qw::ui {

namespace {

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

// Draws rich text word by word so that colours and wrapping go together;
// returns the height used.
float DrawRichText(const Label& label, const Rect& r) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float lineHeight = ImGui::GetTextLineHeight();
  std::vector<TextRun> runs;
  if (label.rich()) {
    runs = ParseRichText(label.text());
  } else {
    runs.push_back({false, {}, label.text()});
  }
  const ImU32 base = ToImColor(label.color);
  // Lines of (colour, text, width) pieces, wrapped at the rectangle's width.
  struct Piece {
    ImU32 color;
    std::string text;
    float width;
  };
  std::vector<std::vector<Piece>> lines(1);
  float x = 0;
  for (const TextRun& run : runs) {
    const ImU32 color = run.colored ? ToImColor(run.color) : base;
    size_t i = 0;
    while (i < run.text.size()) {
      if (run.text[i] == '\n') {
        lines.emplace_back();
        x = 0;
        ++i;
        continue;
      }
      size_t end = i;
      while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
      if (end < run.text.size() && run.text[end] == ' ') ++end;
      std::string word = run.text.substr(i, end - i);
      float w = ImGui::CalcTextSize(word.c_str()).x;
      if (label.wrap && x > 0 && x + w > r.width) {
        lines.emplace_back();
        x = 0;
      }
      lines.back().push_back({color, std::move(word), w});
      x += w;
      i = end;
    }
  }
  float y = r.y;
  for (const auto& line : lines) {
    float width = 0;
    for (const Piece& p : line) width += p.width;
    float px = label.centered ? r.x + std::max(0.0f, (r.width - width) / 2) : r.x;
    for (const Piece& p : line) {
      dl->AddText({px, y}, p.color, p.text.c_str());
      px += p.width;
    }
    y += lineHeight;
  }
  return y - r.y;
}

// A std::string behind an ImGui text box.
int ResizeCallback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    s->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = s->data();
  }
  return 0;
}

}  // namespace

Canvas::Canvas() : root_(std::make_unique<Element>("Canvas")) { root_->canvas_ = this; }

Canvas::~Canvas() {
  selected_ = nullptr;
  root_.reset();
}

void Canvas::SetSize(float width, float height) {
  width_ = width;
  height_ = height;
}

void Canvas::Forget(Element* element) {
  if (selected_ == element) selected_ = nullptr;
}

void Canvas::SetSelected(Element* element) {
  if (element == selected_) return;
  Element* old = selected_;
  selected_ = element;
  if (auto* f = dynamic_cast<TextField*>(old); f && f->ActiveInHierarchy()) f->EndEdit();
}

bool Canvas::TextFieldSelected() const {
  return selected_ && selected_->kind() == Element::Kind::TextField &&
         selected_->ActiveInHierarchy();
}

int Canvas::AddSubmitListener(std::function<void()> listener) {
  submit_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void Canvas::RemoveSubmitListener(int token) {
  std::erase_if(submit_, [token](const auto& p) { return p.first == token; });
}

void Canvas::Submit() {
  auto listeners = submit_;
  for (auto& [token, l] : listeners)
    if (l) l();
}

void Canvas::Layout() {
  root_->rect_ = {0, 0, width_, height_};
  LayoutChildren(*root_);
}

void Canvas::LayoutChildren(Element& e) {
  const Rect& p = e.rect_;
  const LayoutGroup& g = e.layout;
  float cursor = g.padding;
  int cell = 0;
  for (auto& cp : e.children_) {
    Element& c = *cp;
    if (!c.active || c.destroyed_) continue;
    Rect r;
    switch (g.kind) {
      case LayoutGroup::Kind::None: {
        const float x0 = p.x + c.anchorMin.x * p.width, x1 = p.x + c.anchorMax.x * p.width;
        const float y0 = p.y + c.anchorMin.y * p.height, y1 = p.y + c.anchorMax.y * p.height;
        r.width = std::max(0.0f, x1 - x0 + c.sizeDelta.x);
        r.height = std::max(0.0f, y1 - y0 + c.sizeDelta.y);
        const float refX = x0 + (x1 - x0) * c.pivot.x, refY = y0 + (y1 - y0) * c.pivot.y;
        r.x = refX + c.anchoredPosition.x - c.pivot.x * r.width;
        r.y = refY + c.anchoredPosition.y - c.pivot.y * r.height;
        break;
      }
      case LayoutGroup::Kind::Vertical:
        r = {p.x + g.padding, p.y + cursor, std::max(0.0f, p.width - 2 * g.padding), c.sizeDelta.y};
        cursor += c.sizeDelta.y + g.spacing;
        break;
      case LayoutGroup::Kind::Horizontal:
        r = {p.x + cursor, p.y + g.padding, c.sizeDelta.x,
             std::max(0.0f, p.height - 2 * g.padding)};
        cursor += c.sizeDelta.x + g.spacing;
        break;
      case LayoutGroup::Kind::Grid: {
        const int cols = std::max(1, g.constraintCount);
        const int col = cell % cols, row = cell / cols;
        r = {p.x + g.padding + col * (g.cellSize.x + g.spacing),
             p.y + g.padding + row * (g.cellSize.y + g.spacing), g.cellSize.x, g.cellSize.y};
        ++cell;
        break;
      }
    }
    r.width *= c.scale.x;
    r.height *= c.scale.y;
    c.rect_ = r;
    LayoutChildren(c);
  }
}

void Canvas::Draw() {
  Layout();
  if (ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({width_, height_});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##interface", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    pointer = {mouse.x, mouse.y};
    for (auto& c : root_->children_)
      if (c->active && !c->destroyed_) DrawElement(*c, 0, 0);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))
      Post([this] { Submit(); });
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  auto events = std::move(events_);
  events_.clear();
  for (auto& e : events) e();
  Collect();
}

void Canvas::DrawElement(Element& e, float ox, float oy) {
  // Inside a scroll view the rectangles move with the scrolled content.
  const ImVec2 offset{ox, oy};
  const Rect& r = e.rect_;
  const ImVec2 min{r.x + offset.x, r.y + offset.y}, max{min.x + r.width, min.y + r.height};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::PushID(&e);
  if (e.background.a > 0) dl->AddRectFilled(min, max, ToImColor(e.background), 4);
  bool hovered = false;
  switch (e.kind_) {
    case Element::Kind::Label: {
      Rect shown = r;
      shown.x = min.x;
      shown.y = min.y;
      // A label never draws over its neighbours.
      ImGui::PushClipRect(min, max, true);
      DrawRichText(static_cast<Label&>(e), shown);
      ImGui::PopClipRect();
      break;
    }
    case Element::Kind::Image: {
      auto& image = static_cast<Image&>(e);
      dl->AddRectFilled(min, max, ToImColor(image.color));
      if (void* id = engine::Gui::TextureId(image.texture)) dl->AddImage(id, min, max);
      break;
    }
    case Element::Kind::Button: {
      auto& b = static_cast<Button&>(e);
      ImGui::SetCursorScreenPos(min);
      ImGui::BeginDisabled(!b.interactable);
      if (ImGui::Button(b.text.c_str(), {r.width, r.height}))
        Post([this, &b] {
          SetSelected(&b);
          b.Click();
        });
      ImGui::EndDisabled();
      hovered = ImGui::IsItemHovered();
      break;
    }
    case Element::Kind::Toggle: {
      auto& t = static_cast<Toggle&>(e);
      ImGui::SetCursorScreenPos(min);
      bool on = t.isOn();
      if (ImGui::Checkbox(t.text.c_str(), &on)) Post([&t, on] { t.SetIsOn(on); });
      hovered = ImGui::IsItemHovered();
      break;
    }
    case Element::Kind::TextField: {
      auto& f = static_cast<TextField&>(e);
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(r.width);
      if (selected_ == &f && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
      std::string buffer = f.text();
      ImGuiInputTextFlags flags =
          ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_EnterReturnsTrue;
      if (f.contentType == TextField::Password || f.contentType == TextField::Pin)
        flags |= ImGuiInputTextFlags_Password;
      buffer.reserve(buffer.size() + 1);
      const bool entered =
          ImGui::InputTextWithHint("##field", f.placeholder.c_str(), buffer.data(),
                                   buffer.capacity() + 1, flags, ResizeCallback, &buffer);
      if (buffer != f.text()) Post([&f, buffer] { f.SetText(buffer); });
      if (ImGui::IsItemActivated()) Post([this, &f] { SetSelected(&f); });
      if (entered) Post([&f] { f.Submit(); });
      hovered = ImGui::IsItemHovered();
      break;
    }
    case Element::Kind::Dropdown: {
      auto& d = static_cast<Dropdown&>(e);
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(r.width);
      const char* preview = d.value_ >= 0 && d.value_ < static_cast<int>(d.options.size())
                                ? d.options[d.value_].c_str()
                                : "";
      const ImGuiID popup = ImHashStr("##ComboPopup", 0, ImGui::GetID("##dropdown"));
      if (d.expanded_ && !ImGui::IsPopupOpen(popup, 0)) ImGui::OpenPopupEx(popup);
      if (ImGui::BeginCombo("##dropdown", preview)) {
        if (!d.expanded_) Post([&d] { d.expanded_ = true; });
        for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
          ImGui::PushID(i);
          if (ImGui::Selectable(d.options[i].c_str(), i == d.value_))
            Post([&d, i] {
              d.expanded_ = false;
              d.SetValue(i);
            });
          ImGui::PopID();
        }
        ImGui::EndCombo();
      } else if (d.expanded_) {
        Post([&d] { d.expanded_ = false; });
      }
      hovered = ImGui::IsItemHovered();
      break;
    }
    case Element::Kind::ScrollView: {
      auto& s = static_cast<ScrollView&>(e);
      ImGui::SetCursorScreenPos(min);
      ImGui::BeginChild("##scroll", {r.width, r.height}, false);
      float bottom = 0;
      const ImVec2 origin = ImGui::GetWindowPos();
      const float sx = origin.x - r.x - ImGui::GetScrollX(),
                  sy = origin.y - r.y - ImGui::GetScrollY();
      for (auto& c : e.children_)
        if (c->active && !c->destroyed_) {
          DrawElement(*c, sx, sy);
          bottom = std::max(bottom, c->rect_.y + c->rect_.height - r.y);
        }
      ImGui::SetCursorPos({0, bottom + e.layout.padding});
      ImGui::Dummy({1, 1});
      if (s.pending_) {
        ImGui::SetScrollY(s.position_ <= 0 ? FLT_MAX : (1 - s.position_) * ImGui::GetScrollMaxY());
        s.pending_ = false;
      }
      ImGui::EndChild();
      ImGui::PopID();
      return;
    }
    case Element::Kind::Panel:
      break;
  }
  if (e.kind_ == Element::Kind::Panel || e.kind_ == Element::Kind::Label ||
      e.kind_ == Element::Kind::Image)
    hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
              ImGui::IsMouseHoveringRect(min, max, false);
  if (hovered != e.hovered_) {
    e.hovered_ = hovered;
    if (hovered && e.onPointerEntered) Post(e.onPointerEntered);
    if (!hovered && e.onPointerLeft) Post(e.onPointerLeft);
  }
  if (hovered && e.onPointerClicked && ImGui::IsMouseClicked(0)) Post(e.onPointerClicked);
  for (auto& c : e.children_)
    if (c->active && !c->destroyed_) DrawElement(*c, ox, oy);
  ImGui::PopID();
}

void Canvas::Collect() { CollectIn(*root_); }

void Canvas::CollectIn(Element& e) {
  std::erase_if(e.children_, [](const std::unique_ptr<Element>& c) { return c->destroyed_; });
  for (auto& c : e.children_) CollectIn(*c);
}

}  // namespace qw::ui
