/*
 * Holds the behaviour of the interface tree's elements that needs no drawing: tree edits and
 * lookups, hit testing, text filtering and the widgets' reactions to pointer events. Parents own
 * their children through unique_ptr, while the links back up are plain pointers that activity
 * checks and the canvas lookup climb. Pointer handlers end in the same operations code can call
 * directly, such as Click, SetIsOn and SetText. Text, toggle and dropdown setters store the new
 * value before calling their listener and return early when nothing changed, so a listener that
 * sets the same value again does not recurse.
 */
#include "client/interface/ui/Element.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "client/interface/ui/Canvas.h"

namespace qw::ui {

namespace {

// Reads one UTF-8 character at i and moves i past it; i must be below s.size(). The lead byte
// gives the length: E2 82 AC has 0xE2 >> 4 == 14, so three bytes, which combine to 0x20AC.
char32_t DecodeAt(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the string is taken as a single byte, so the loop below never
  // reads past the end.
  if (i + n > s.size()) n = 1;
  char32_t cp = n == 1 ? b : b & (0x7F >> n);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

}  // namespace

Element::Element(std::string n, Kind kind) : name(std::move(n)), kind_(kind) {}

bool Element::TakesPointer() const {
  switch (kind_) {
    case Kind::Button:
    case Kind::TextField:
    case Kind::Toggle:
    case Kind::Dropdown:
    case Kind::ScrollView:
    case Kind::Image:
    case Kind::Raw:
      return true;
    default:
      return background.a > 0 || onPointer || onPointerClicked || onPointerEntered;
  }
}

bool Element::HitTest(float x, float y) const {
  if (rotation != 0) {
    // Into the element's unturned frame about its pivot.
    const float px = rect_.x + pivot.x * rect_.width, py = rect_.y + pivot.y * rect_.height;
    // The angle is negated to undo the turn: with rotation 90 and the pivot at (0, 0), the point
    // (0, 10) is tested as (10, 0).
    const float a = -rotation * std::numbers::pi_v<float> / 180;
    const float dx = x - px, dy = y - py;
    x = px + dx * std::cos(a) - dy * std::sin(a);
    y = py + dx * std::sin(a) + dy * std::cos(a);
  }
  return rect_.Contains(x, y);
}

Element::~Element() {
  // Children go first, while this element's parent link still stands, so each child's canvas() can
  // climb to the root and be forgotten there.
  children_.clear();
  if (Canvas* c = canvas()) c->Forget(this);
}

void Element::SetFixed(float x, float y, float width, float height) {
  anchorMin = anchorMax = {0, 0};
  pivot = {0, 0};
  anchoredPosition = {x, y};
  sizeDelta = {width, height};
}

void Element::SetStretch(float margin) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0, 0};
  anchoredPosition = {margin, margin};
  // The size is added to the full parent span, so a margin of 10 in an 800 by 600 parent gives 780
  // by 580.
  sizeDelta = {-2 * margin, -2 * margin};
}

Element* Element::AddChild(std::unique_ptr<Element> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

int Element::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Element::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  const int from = SiblingIndex();
  // Clamping lets SetAsLastSibling pass the child count itself.
  index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
  if (from == index) return;
  std::unique_ptr<Element> me = std::move(s[from]);
  s.erase(s.begin() + from);
  // The index counts positions after the removal, so it is the final one: moving A to 2 in A B C D
  // gives B C A D.
  s.insert(s.begin() + index, std::move(me));
}

bool Element::IsChildOf(const Element* ancestor) const {
  for (const Element* e = this; e; e = e->parent_)
    if (e == ancestor) return true;
  return false;
}

// Only the last name of a path may lie deeper than a direct child; earlier names must match level
// by level. Direct children win over deeper matches.
Element* Element::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->destroyed_ || c->name != head) continue;
    if (slash == std::string_view::npos) return c.get();
    // When the rest of the path is not below this child, the search goes on to later siblings of
    // the same name.
    if (Element* e = c->Find(path.substr(slash + 1))) return e;
  }
  // Not a direct child: search deeper for a single name.
  if (slash == std::string_view::npos)
    for (const auto& c : children_)
      if (!c->destroyed_)
        if (Element* e = c->Find(path)) return e;
  return nullptr;
}

bool Element::ActiveInHierarchy() const {
  for (const Element* e = this; e; e = e->parent_)
    if (!e->active || e->destroyed_) return false;
  return true;
}

// Only marks; the objects stay in the tree until the canvas collects them, but Find and
// ActiveInHierarchy disregard them at once.
void Element::Destroy() {
  destroyed_ = true;
  for (auto& c : children_) c->Destroy();
}

Canvas* Element::canvas() const {
  const Element* e = this;
  while (e->parent_) e = e->parent_;
  // Null for a tree that is not attached to a canvas.
  return e->canvas_;
}

void Label::SetText(std::string text) {
  text_ = std::move(text);
  rich_ = false;
}

void Label::SetRichText(std::string text) {
  text_ = std::move(text);
  rich_ = true;
}

void Label::SetColorCoded(std::string_view raw) { SetRichText(ColorCoded(raw)); }

std::string Label::VisibleText() const { return rich_ ? qw::VisibleText(text_) : text_; }

void Button::HandlePointer(PointerEvent& e) {
  if (e.type == PointerEvent::Type::Click && e.button == 0) {
    e.used = true;
    Click();
  } else if (e.type == PointerEvent::Type::Down || e.type == PointerEvent::Type::Up) {
    // Drags and the wheel stay unused, so a scroll view around the button still receives them.
    e.used = e.button == 0;
  }
}

void Toggle::HandlePointer(PointerEvent& e) {
  if (e.type == PointerEvent::Type::Click && e.button == 0) {
    e.used = true;
    SetIsOn(!on_);
  }
}

void ScrollView::ScrollTo(float offset) {
  offset_ = std::clamp(offset, 0.0f, maxScroll_);
  // Content that fits keeps the position asked for.
  if (maxScroll_ > 0) position_ = 1 - offset_ / maxScroll_;
}

void ScrollView::HandlePointer(PointerEvent& e) {
  if (e.type == PointerEvent::Type::Scroll) {
    e.used = true;
    // Wheel up is positive and lowers the offset: from 100, one line at the default sensitivity
    // leads to 60.
    ScrollTo(offset_ - e.wheel * scrollSensitivity);
  } else if (e.type == PointerEvent::Type::BeginDrag || e.type == PointerEvent::Type::Drag ||
             e.type == PointerEvent::Type::EndDrag) {
    e.used = true;
    ScrollTo(offset_ - e.delta.y);
  }
}

engine::Vector2 Label::PreferredSize(float maxWidth) const {
  // Without an ImGui context there is no font to measure with, so the size is zero.
  if (!ImGui::GetCurrentContext()) return {0, 0};
  const std::string shown = VisibleText();
  ImFont* font = ImGui::GetFont();
  const float size = fontSize > 0 ? fontSize : ImGui::GetFontSize();
  const ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, wrap ? maxWidth : 0, shown.c_str());
  return {s.x, s.y};
}

void Button::Click() {
  if (!interactable || !ActiveInHierarchy()) return;
  // A listener may add others or destroy the button; run a copy.
  auto listeners = onClick;
  // Activity was checked once above, so the remaining listeners still run after one destroys the
  // button.
  for (auto& l : listeners)
    if (l) l();
}

bool TextField::Accepts(char32_t c) const {
  auto digit = c >= '0' && c <= '9';
  auto letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (contentType) {
    case IntegerNumber:
    case Pin:
      return digit || c == '-';
    case DecimalNumber:
      return digit || c == '-' || c == '.';
    case Alphanumeric:
      return digit || letter;
    default:
      // Line breaks, tabs and other ASCII control characters are refused.
      return c >= 0x20 && c != 0x7F;
  }
}

void TextField::SetText(std::string text) {
  std::string kept;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    char32_t c = DecodeAt(text, i);
    // Refused characters do not count towards the limit: "1a23" in an IntegerNumber field limited
    // to 2 becomes "12". The limit counts decoded characters, not bytes.
    if (!Accepts(c)) continue;
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    kept.append(text, start, i - start);
    ++count;
  }
  if (kept == text_) return;
  text_ = std::move(kept);
  if (onValueChanged) onValueChanged(text_);
}

void TextField::Submit() {
  if (onSubmit) onSubmit(text_);
  // Reads text_ afresh, so a change made by onSubmit is what onEndEdit receives.
  if (onEndEdit) onEndEdit(text_);
}

void TextField::EndEdit() {
  if (onEndEdit) onEndEdit(text_);
}

void Toggle::SetIsOn(bool on) {
  if (on == on_) return;
  on_ = on;
  if (onValueChanged) onValueChanged(on_);
}

void Dropdown::SetValue(int index, bool notify) {
  // Without options the value can only be -1; with three, an index of 7 selects 2.
  index = options.empty() ? -1 : std::clamp(index, -1, static_cast<int>(options.size()) - 1);
  if (index == value_) return;
  value_ = index;
  if (notify && onValueChanged) onValueChanged(value_);
}

}  // namespace qw::ui
