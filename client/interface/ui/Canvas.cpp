/*
 * Keeps a tree of interface elements and, once a frame in Draw, lays it out, feeds it the mouse,
 * paints it through ImGui, reads the keys, runs the handlers and frees what was destroyed. Mouse,
 * key and widget handlers are posted as events during the frame and run after painting, so they
 * may change the tree without disturbing a walk over it. Finger is the exception: it calls
 * handlers at once and keeps separate state per finger. Rectangles are absolute pixels with y
 * down, so hit tests and painting share them and depend on Layout having run first. Raw element
 * pointers are held for selection, hover, press and drag, and Forget must clear them before an
 * element dies.
 */
#include "client/interface/ui/Canvas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "engine/gfx/Gui.h"

namespace qw::ui {

namespace {

// Pixels the pointer moves with the button held before a drag begins.
constexpr float kDragThreshold = 6;

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

// A size for which Gui has no font falls back to ImGui's current one, so callers get a usable
// pointer.
ImFont* FontFor(float size) {
  if (void* f = engine::Gui::Font(size)) return static_cast<ImFont*>(f);
  return ImGui::GetFont();
}

// The element's rectangle corners (top left, top right, bottom right,
// bottom left), turned about its pivot.
std::array<ImVec2, 4> Corners(const Element& e) {
  const Rect& r = e.rect();
  std::array<ImVec2, 4> c{ImVec2{r.x, r.y}, ImVec2{r.x + r.width, r.y},
                          ImVec2{r.x + r.width, r.y + r.height}, ImVec2{r.x, r.y + r.height}};
  // Unturned elements skip the trigonometry and keep their exact corners.
  if (e.rotation == 0) return c;
  const float px = r.x + e.pivot.x * r.width, py = r.y + e.pivot.y * r.height;
  const float a = e.rotation * std::numbers::pi_v<float> / 180;
  const float cs = std::cos(a), sn = std::sin(a);
  for (ImVec2& p : c) {
    // With y down, a positive angle turns clockwise on the screen: at 90 degrees a corner 10 to
    // the right of the pivot (dx 10, dy 0) lands 10 below it.
    const float dx = p.x - px, dy = p.y - py;
    p = {px + dx * cs - dy * sn, py + dx * sn + dy * cs};
  }
  return c;
}

// A point of the element's own space (pixels from its top left), turned.
ImVec2 Local(const Element& e, engine::Vector2 v) {
  // Uses the same pivot and angle as Corners, so a graphic's points turn together with its
  // element's background.
  const Rect& r = e.rect();
  ImVec2 p{r.x + v.x, r.y + v.y};
  if (e.rotation == 0) return p;
  const float px = r.x + e.pivot.x * r.width, py = r.y + e.pivot.y * r.height;
  const float a = e.rotation * std::numbers::pi_v<float> / 180;
  const float dx = p.x - px, dy = p.y - py;
  return {px + dx * std::cos(a) - dy * std::sin(a), py + dx * std::sin(a) + dy * std::cos(a)};
}

void AddOutlinedText(ImDrawList* dl, ImFont* font, float size, ImVec2 at, ImU32 color,
                     const std::string& text, bool outline, ImU32 outlineColor) {
  // Four copies, each one pixel off, go down first; the text itself must come last to lie on top
  // of them.
  if (outline)
    for (const ImVec2 d : {ImVec2{-1, 0}, ImVec2{1, 0}, ImVec2{0, -1}, ImVec2{0, 1}})
      dl->AddText(font, size, {at.x + d.x, at.y + d.y}, outlineColor, text.data(),
                  text.data() + text.size());
  dl->AddText(font, size, at, color, text.data(), text.data() + text.size());
}

// Draws rich text word by word so that colours and wrapping go together;
// returns the height used.
float DrawRichText(const Label& label, const Rect& r, const Theme& theme) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float size = label.fontSize > 0 ? label.fontSize : theme.bodySize;
  ImFont* font = FontFor(size);
  const float lineHeight = size;
  std::vector<TextRun> runs;
  if (label.rich()) {
    runs = ParseRichText(label.text());
  } else {
    // Plain labels become one uncoloured run, so markup characters in them are shown as they are.
    runs.push_back({false, {}, label.text()});
  }
  const ImU32 base = ToImColor(label.color);
  // Lines of (colour, text, width) pieces, wrapped at the rectangle's width.
  struct Piece {
    ImU32 color;
    std::string text;
    float width;
  };
  // Starts with one empty line so that lines.back() is valid; an empty text therefore still uses
  // one line of height.
  std::vector<std::vector<Piece>> lines(1);
  float x = 0;
  for (const TextRun& run : runs) {
    const ImU32 color = run.colored ? ToImColor(run.color) : base;
    size_t i = 0;
    while (i < run.text.size()) {
      // A newline is consumed here and never reaches the word scan below, which therefore advances
      // by at least one character each round.
      if (run.text[i] == '\n') {
        lines.emplace_back();
        x = 0;
        ++i;
        continue;
      }
      size_t end = i;
      while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
      // A word takes one following space with it, and further spaces become words of their own, so
      // repeated spaces keep their width.
      if (end < run.text.size() && run.text[end] == ' ') ++end;
      std::string word = run.text.substr(i, end - i);
      float w = font->CalcTextSizeA(size, FLT_MAX, 0, word.data(), word.data() + word.size()).x;
      // The x > 0 test keeps a word wider than the rectangle on a line of its own: in a width of
      // 100, a word of 150 at x = 0 stays, and the next word starts a new line.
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
    // A line of 120 in a width of 200 starts 40 in; a line too wide to centre starts at the left
    // edge, so its beginning stays visible.
    float px = label.centered ? r.x + std::max(0.0f, (r.width - width) / 2) : r.x;
    for (const Piece& p : line) {
      AddOutlinedText(dl, font, size, {px, y}, p.color, p.text, label.outline,
                      ToImColor(theme.outline));
      px += p.width;
    }
    y += lineHeight;
  }
  return y - r.y;
}

// A caption centred in a rectangle, clipped to it.
void DrawCaption(ImDrawList* dl, const std::string& text, ImVec2 min, ImVec2 max, ImU32 color,
                 const Theme& theme, bool centre = true) {
  ImFont* font = FontFor(theme.bodySize);
  const float size = theme.bodySize;
  const ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  // Centring keeps at least 2 pixels on the left: in a box from 0 to 100, a text of 60 starts at
  // 20, while a text of 120 starts at 2 and is cut off at the right.
  const float x = centre ? std::max(min.x + 2, (min.x + max.x - s.x) / 2) : min.x;
  const float y = (min.y + max.y - s.y) / 2;
  dl->PushClipRect(min, max, true);
  dl->AddText(font, size, {x, y}, color, text.data(), text.data() + text.size());
  dl->PopClipRect();
}

// A std::string behind an ImGui text box.
int ResizeCallback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    // Resizing may move the string's storage, so ImGui must be given the new address afterwards or
    // it would go on writing to the old one.
    s->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = s->data();
  }
  return 0;
}

void Shift(Element& e, float dy, Rect& (*rectOf)(Element&)) {
  // Rectangles are absolute, so moving an element means moving its whole subtree. The caller
  // supplies the access to the writable rectangle.
  rectOf(e).y += dy;
  for (auto& c : e.children()) Shift(*c, dy, rectOf);
}

// Hides the pointer from ImGui's widgets while an element above them has it.
class PointerScope {
 public:
  explicit PointerScope(bool sees) {
    ImGuiIO& io = ImGui::GetIO();
    saved_ = io.MousePos;
    // ImGui takes this position as having no mouse, so the widget in this scope neither hovers nor
    // reacts to clicks.
    if (!sees) io.MousePos = {-FLT_MAX, -FLT_MAX};
  }
  // The real position must come back before the next widget is drawn; a copy of the scope would
  // restore it a second time, hence no copying.
  ~PointerScope() { ImGui::GetIO().MousePos = saved_; }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

 private:
  ImVec2 saved_;
};

}  // namespace

Canvas::Canvas() : root_(std::make_unique<Element>("Canvas")) { root_->canvas_ = this; }

Canvas::~Canvas() {
  // The element pointers are cleared while the tree still exists and the tree goes last, so none
  // of them points at a dead element during the teardown.
  selected_ = nullptr;
  hit_ = pressed_ = dragging_ = expandedDropdown_ = keyCapture = nullptr;
  hoverChain_.clear();
  root_.reset();
}

void Canvas::SetSize(float width, float height) {
  width_ = width;
  height_ = height;
  // The theme's sizes follow the height alone; a wider canvas does not enlarge them.
  theme.ScaleFor(height);
}

void Canvas::Forget(Element* element) {
  // Each raw pointer to the element kept in the canvas's state has to be dropped here; a new
  // pointer member needs a line of its own.
  if (selected_ == element) selected_ = nullptr;
  if (hit_ == element) hit_ = nullptr;
  if (pressed_ == element) pressed_ = nullptr;
  if (dragging_ == element) dragging_ = nullptr;
  if (expandedDropdown_ == element) expandedDropdown_ = nullptr;
  if (keyCapture == element) keyCapture = nullptr;
  if (heldFor_ == element) {
    heldFor_ = nullptr;
    held_.clear();
  }
  std::erase(hoverChain_, element);
  // The finger's entry stays with its pointers null: later moves do nothing, and lifting the
  // finger raises no event.
  for (auto& [id, f] : fingers_) {
    if (f.pressed == element) f.pressed = nullptr;
    if (f.dragging == element) f.dragging = nullptr;
  }
}

void Canvas::SetSelected(Element* element) {
  // Selecting the same element again neither ends its edit nor calls its handlers.
  if (element == selected_) return;
  Element* old = selected_;
  // The new selection is in place before the callbacks run, so a handler that asks sees the new
  // element.
  selected_ = element;
  // DrawElement compares this with draws_. A selection made by an event of draw 5 stores 5, so
  // draw 6 is the first to hold back typed characters for the field.
  selectedAt_ = draws_;
  // What waited for a field the selection leaves is dropped.
  heldFor_ = nullptr;
  held_.clear();
  if (old && old->ActiveInHierarchy()) {
    if (auto* f = dynamic_cast<TextField*>(old)) f->EndEdit();
    if (old->onDeselect) old->onDeselect();
  }
  if (element && element->onSelect) element->onSelect();
}

bool Canvas::TextFieldSelected() const {
  // A selected field that is hidden does not count.
  return selected_ && selected_->kind() == Element::Kind::TextField &&
         selected_->ActiveInHierarchy();
}

std::vector<Element*> Canvas::Layers() const {
  std::vector<Element*> layers;
  for (auto& c : root_->children_) layers.push_back(c.get());
  // The last layer is the topmost. The stable sort leaves elements of equal layer in child order,
  // so a later sibling lies above. Inactive layers are included, and callers filter them.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const Element* a, const Element* b) { return a->layer < b->layer; });
  return layers;
}

const Element* Canvas::TopLayer() const {
  // Picks the layer in which Tab moves: the topmost active modal one, then the one holding the
  // selection, then the topmost with something selectable. A modal layer wins even when the
  // selection lies beneath it.
  const std::vector<Element*> layers = Layers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    if ((*it)->modal && (*it)->ActiveInHierarchy()) return *it;
  if (selected_ && selected_->ActiveInHierarchy())
    for (const Element* e = selected_; e; e = e->parent_)
      if (e->parent_ == root_.get()) return e;
  // A std::function, because the lambda has to call itself by name. It looks at the elements' own
  // flags on the way down, so a hidden branch is skipped whole.
  std::function<bool(const Element&)> any = [&any](const Element& e) {
    if (!e.active || e.destroyed_) return false;
    if (e.Selectable()) return true;
    for (auto& c : e.children_)
      if (any(*c)) return true;
    return false;
  };
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    if (any(**it)) return *it;
  return nullptr;
}

void Canvas::MoveFocus(bool backwards) {
  const Element* layer = TopLayer();
  if (!layer) return;
  std::vector<Element*> order;
  std::function<void(const Element&)> walk = [&](const Element& e) {
    if (!e.active || e.destroyed_) return;
    if (e.Selectable()) order.push_back(const_cast<Element*>(&e));
    for (auto& c : e.children_) walk(*c);
  };
  // Focus order is depth first, parent before children and siblings in child order.
  walk(*layer);
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), selected_);
  // When the selection is not in this layer, the start is chosen so that one step lands on an end:
  // -1 goes forwards to the first, 0 goes backwards to the last.
  int i = at == order.end() ? (backwards ? 0 : -1) : static_cast<int>(at - order.begin());
  const int n = static_cast<int>(order.size());
  // The second modulo handles the negative remainder of C++: with n = 4, stepping back from 0
  // gives -1, then 3; stepping on from 3 gives 4, then 0.
  i = ((backwards ? i - 1 : i + 1) % n + n) % n;
  SetSelected(order[static_cast<size_t>(i)]);
}

int Canvas::AddSubmitListener(std::function<void()> listener, const Element* owner) {
  submit_.push_back({nextToken_, owner, std::move(listener)});
  // The token returned is the one just stored, and it is the handle for RemoveSubmitListener.
  // Tokens are not reused on removal.
  return nextToken_++;
}

void Canvas::RemoveSubmitListener(int token) {
  std::erase_if(submit_, [token](const Listener& l) { return l.token == token; });
}

void Canvas::FlushHeld() {
  auto* f = dynamic_cast<TextField*>(heldFor_);
  // Held characters count only for the field that is still selected.
  if (!f || held_.empty() || f != selected_) return;
  // The field takes the keyboard with its text selected: the typing
  // replaces it.
  std::vector<ImWchar> chars(held_.begin(), held_.end());
  // With no end pointer given, the conversion stops at this zero.
  chars.push_back(0);
  // Three bytes hold the UTF-8 form of any code up to 0xFFFF. For "é1" the buffer has 9 bytes, the
  // conversion writes 3, and the resize cuts it to those.
  std::string text(chars.size() * 3, '\0');
  text.resize(static_cast<size_t>(
      ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), chars.data(), nullptr)));
  // Emptied so that DrawElement does not feed the same characters to the field again.
  held_.clear();
  heldFor_ = nullptr;
  f->SetText(std::move(text));
}

void Canvas::Submit() {
  // Enter typed on before the field had the keyboard submits what was typed.
  FlushHeld();
  Element* sel = selected_ && selected_->ActiveInHierarchy() ? selected_ : nullptr;
  if (auto* b = dynamic_cast<Button*>(sel)) {
    // A selected button takes Enter for itself; the submit listeners do not hear it.
    b->Click();
    return;
  }
  // A form's default button answers Enter in its fields.
  if (sel && sel->kind() == Element::Kind::TextField)
    for (Element* e = sel; e; e = e->parent_)
      if (Button* d = e->defaultButton) {
        // The nearest default button ends the search even when it is hidden, and the listeners
        // below are still called after its click.
        if (d->ActiveInHierarchy()) d->Click();
        break;
      }
  // The selection's menu hears it; with none selected, every menu.
  bool owned = false;
  if (sel)
    for (const Listener& l : submit_)
      if (l.owner && sel->IsChildOf(l.owner)) owned = true;
  // Works on a copy, because a listener may add or remove listeners while it runs. One removed
  // during this round is still called in it.
  auto listeners = submit_;
  for (const Listener& l : listeners) {
    // When no listener's owner contains the selection, nothing is filtered and all are called,
    // those with an owner too.
    if (owned && !(l.owner && sel->IsChildOf(l.owner))) continue;
    if (l.call) l.call();
  }
}

void Canvas::Layout() {
  // The root's rectangle comes first, as each level is placed from its parent's finished
  // rectangle.
  root_->rect_ = {0, 0, width_, height_};
  LayoutChildren(*root_);
}

void Canvas::LayoutChildren(Element& e) {
  const Rect& p = e.rect_;
  const LayoutGroup& g = e.layout;
  // The running offset along the stacking direction for vertical and horizontal groups.
  float cursor = g.padding;
  int cell = 0;
  for (auto& cp : e.children_) {
    Element& c = *cp;
    // A hidden child takes no space, so its siblings in a group close up. It keeps its old
    // rectangle.
    if (!c.active || c.destroyed_) continue;
    Rect r;
    switch (g.kind) {
      case LayoutGroup::Kind::None: {
        // Anchors are fractions of the parent and sizeDelta is added to the span between them. In
        // a parent 200 wide at 0, both anchors at 0.5 with sizeDelta 80 and pivot 0.5 give x 60
        // and width 80; anchors 0 and 1 with sizeDelta -20 give x 10 and width 180.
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
        // A stacked child gets the full inner width and its own sizeDelta.y as height; its anchors
        // and anchoredPosition are not read.
        r = {p.x + g.padding, p.y + cursor, std::max(0.0f, p.width - 2 * g.padding), c.sizeDelta.y};
        cursor += c.sizeDelta.y + g.spacing;
        break;
      case LayoutGroup::Kind::Horizontal:
        r = {p.x + cursor, p.y + g.padding, c.sizeDelta.x,
             std::max(0.0f, p.height - 2 * g.padding)};
        cursor += c.sizeDelta.x + g.spacing;
        break;
      case LayoutGroup::Kind::Grid: {
        // At least one column, since the count is a divisor. With 3 columns the fifth visible
        // child is cell 4, which falls in column 1 of row 1.
        const int cols = std::max(1, g.constraintCount);
        const int col = cell % cols, row = cell / cols;
        r = {p.x + g.padding + col * (g.cellSize.x + g.spacing),
             p.y + g.padding + row * (g.cellSize.y + g.spacing), g.cellSize.x, g.cellSize.y};
        ++cell;
        break;
      }
    }
    // Scaling happens after placement: the top left corner stays, and the siblings were spaced by
    // the unscaled size, so a scaled child does not push them.
    r.width *= c.scale.x;
    r.height *= c.scale.y;
    // Must be stored before the recursion, which reads it as the parent rectangle.
    c.rect_ = r;
    LayoutChildren(c);
  }
  if (e.kind_ != Element::Kind::ScrollView) return;
  // The content scrolls under the view: its height against the view's.
  auto& s = static_cast<ScrollView&>(e);
  // Measured from the view's top while the children still stand unscrolled, so the offset must not
  // be applied before this.
  float bottom = 0;
  for (auto& c : e.children_)
    if (c->active && !c->destroyed_) bottom = std::max(bottom, c->rect_.y + c->rect_.height - p.y);
  // Content reaching 500 with padding in a view 300 high can scroll by 200; content that fits
  // gives 0.
  s.maxScroll_ = std::max(0.0f, bottom + g.padding - p.height);
  if (s.pending_) {
    s.pending_ = false;
    // A waiting position runs from 1 at the top to 0 at the bottom and can be turned into pixels
    // only now that the range is known: 0.25 of a range of 200 asks for an offset of 150.
    s.ScrollTo(s.position_ <= 0 ? s.maxScroll_ : (1 - s.position_) * s.maxScroll_);
  } else {
    // The offset goes through ScrollTo again because the range may have changed since the last
    // layout.
    s.ScrollTo(s.offset_);
  }
  // The descendants are already placed, so whole subtrees are shifted. Hit tests and painting then
  // need no scroll offset of their own.
  if (s.offset_ != 0)
    for (auto& c : e.children_) Shift(*c, -s.offset_, [](Element& x) -> Rect& { return x.rect_; });
}

Element* Canvas::HitIn(Element& e, float x, float y) {
  // Elements for fingers only are invisible to the mouse; Finger sets fingerPass_ around its own
  // searches to find them.
  if (!e.active || e.destroyed_ || (e.fingersOnly && !fingerPass_)) return nullptr;
  // A scroll view shows its content only inside itself.
  const bool clips = e.kind_ == Element::Kind::ScrollView;
  // Children are tried in reverse of the painting order and before their parent, so the hit is
  // what is seen on top. Outside a scroll view, a child that overhangs its parent can still be
  // hit.
  if (!clips || e.HitTest(x, y))
    for (auto it = e.children_.rbegin(); it != e.children_.rend(); ++it)
      if (Element* hit = HitIn(**it, x, y)) return hit;
  if (e.raycastTarget && e.TakesPointer() && e.HitTest(x, y)) return &e;
  return nullptr;
}

Element* Canvas::HitAt(float x, float y) {
  // An open option list lies over everything and takes the pointer.
  if (expandedDropdown_ && expandedDropdown_->ActiveInHierarchy()) return expandedDropdown_;
  const std::vector<Element*> layers = Layers();
  // Topmost layer first. The result need not lie under the point, because a modal layer is
  // returned for a miss as well.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (Element* hit = HitIn(**it, x, y)) return hit;
    // Nothing below a modal layer gets the pointer.
    if ((*it)->modal && (*it)->ActiveInHierarchy()) return *it;
  }
  return nullptr;
}

void Canvas::Raise(Element* target, PointerEvent e) {
  e.target = target;
  for (Element* el = target; el && el != root_.get(); el = el->parent_) {
    // Checked at each step, since a handler further in may have hidden the rest of the path.
    if (!el->ActiveInHierarchy()) return;
    // The event climbs from the target outwards until a handler marks it used; target goes on
    // naming the element where it began.
    el->HandlePointer(e);
    if (el->onPointer) el->onPointer(e);
    if (e.type == PointerEvent::Type::Click && e.button == 0 && el->onPointerClicked) {
      el->onPointerClicked();
      e.used = true;
    }
    if (e.used) {
      // Whoever uses the start of a drag becomes its owner and gets the later drag events
      // directly. If no element uses it, dragging_ stays null and none are sent.
      if (e.type == PointerEvent::Type::BeginDrag) dragging_ = el;
      return;
    }
  }
}

void Canvas::Pointer(engine::Vector2 position, const bool down[3], float wheel) {
  using T = PointerEvent::Type;
  pointer = position;
  // The state here changes at once, while the handlers are posted for after painting.
  hit_ = HitAt(position.x, position.y);
  // Enter and leave along the hovered element and its ancestors.
  std::vector<Element*> chain;
  for (Element* e = hit_; e && e != root_.get(); e = e->parent_) chain.push_back(e);
  for (Element* old : hoverChain_)
    if (std::find(chain.begin(), chain.end(), old) == chain.end()) {
      // Only the difference between the chains is reported: moving from one button to another in
      // the same panel sends Exit to the first and Enter to the second, and the panel hears
      // nothing.
      old->hovered_ = false;
      Post([this, old] {
        if (!old->ActiveInHierarchy()) return;
        PointerEvent e{T::Exit, pointer};
        e.target = old;
        if (old->onPointer) old->onPointer(e);
        if (old->onPointerLeft) old->onPointerLeft();
      });
    }
  // Entering runs from the outermost element in.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (Element* now = *it;
        std::find(hoverChain_.begin(), hoverChain_.end(), now) == hoverChain_.end()) {
      now->hovered_ = true;
      Post([this, now] {
        if (!now->ActiveInHierarchy()) return;
        PointerEvent e{T::Enter, pointer};
        e.target = now;
        if (now->onPointer) now->onPointer(e);
        if (now->onPointerEntered) now->onPointerEntered();
      });
    }
  hoverChain_ = std::move(chain);

  for (int b = 0; b < 3; ++b) {
    // Only a change since the last frame counts as a press or release.
    if (down[b] == down_[b]) continue;
    Element* target = hit_;
    if (down[b]) {
      if (b == 0) {
        pressed_ = hit_;
        pressAt_ = position;
        last_ = position;
        // The press selects what it lands on, and a press elsewhere ends
        // the selection.
        Element* sel = hit_;
        while (sel && !sel->Selectable()) sel = sel->parent_;
        // A press in an open option list leaves the selection alone. The second test matters when
        // both pointers are null: a press on empty space must still clear the selection.
        if (hit_ != expandedDropdown_ || !hit_) Post([this, sel] { SetSelected(sel); });
      }
      if (target)
        Post([this, target, b, position] { Raise(target, {T::Down, position, {}, 0, b}); });
    } else if (b == 0) {
      // Copied before the members are reset, because the posted handlers run later and need the
      // old values.
      Element* pressed = pressed_;
      Element* dragged = dragging_;
      const bool wasDrag = dragStarted_;
      pressed_ = dragging_ = nullptr;
      dragStarted_ = false;
      // The release goes to the element that was pressed, wherever the pointer is by now.
      if (pressed) Post([this, pressed, position] { Raise(pressed, {T::Up, position}); });
      // A press that became a drag ends without a Click, even if no element took the drag.
      if (wasDrag) {
        if (dragged)
          Post([dragged, position] {
            if (!dragged->ActiveInHierarchy()) return;
            PointerEvent e{T::EndDrag, position};
            e.target = dragged;
            dragged->HandlePointer(e);
            if (dragged->onPointer) dragged->onPointer(e);
          });
      } else if (pressed && hit_ && hit_->IsChildOf(pressed)) {
        // A click needs the release over the pressed element or something inside it; sliding off
        // first cancels it.
        Post([this, pressed, position] { Raise(pressed, {T::Click, position}); });
      }
    } else if (target) {
      // The other buttons keep no press state: they click whatever lies under the release.
      Post([this, target, b, position] { Raise(target, {T::Up, position, {}, 0, b}); });
      Post([this, target, b, position] { Raise(target, {T::Click, position, {}, 0, b}); });
    }
  }
  if (down[0] && down_[0] && pressed_) {
    const engine::Vector2 delta{position.x - last_.x, position.y - last_.y};
    if (!dragStarted_ &&
        std::hypot(position.x - pressAt_.x, position.y - pressAt_.y) > kDragThreshold) {
      // The drag begins where the press was; whoever takes it gets the rest.
      Element* from = pressed_;
      // The first delta covers the whole way from the press, so the movement below the threshold
      // is not lost: pressed at x 100 and now at 108, it is 8. Exactly 6 does not start a drag
      // yet.
      const engine::Vector2 moved{position.x - pressAt_.x, position.y - pressAt_.y};
      // Stays null until the posted BeginDrag finds a taker, so Drag events start in a later frame
      // at the earliest.
      dragging_ = nullptr;
      dragStarted_ = true;
      Post([this, from, position, moved] { Raise(from, {T::BeginDrag, position, moved}); });
      last_ = position;
    } else if (dragging_ && (delta.x != 0 || delta.y != 0)) {
      // Sent straight to the drag's owner without climbing, also when the pointer has left it.
      Element* to = dragging_;
      Post([to, position, delta] {
        if (!to->ActiveInHierarchy()) return;
        PointerEvent e{T::Drag, position, delta};
        e.target = to;
        to->HandlePointer(e);
        if (to->onPointer) to->onPointer(e);
      });
      last_ = position;
    }
  }
  if (wheel != 0 && hit_) {
    Element* target = hit_;
    // Climbs like any event, so an ancestor of the element under the pointer may use the wheel.
    Post([this, target, position, wheel] { Raise(target, {T::Scroll, position, {}, wheel}); });
  }
  // Last, as all the comparisons above need the previous frame's buttons.
  for (int b = 0; b < 3; ++b) down_[b] = down[b];
}

Element* Canvas::RaiseNow(Element* target, PointerEvent e) {
  // The same climb as Raise, but the user of the event is returned instead of being stored in
  // dragging_, so each finger can have a drag of its own.
  e.target = target;
  for (Element* el = target; el && el != root_.get(); el = el->parent_) {
    if (!el->ActiveInHierarchy()) return nullptr;
    el->HandlePointer(e);
    if (el->onPointer) el->onPointer(e);
    if (e.type == PointerEvent::Type::Click && e.button == 0 && el->onPointerClicked) {
      el->onPointerClicked();
      e.used = true;
    }
    if (e.used) return el;
  }
  return nullptr;
}

void Canvas::Finger(const engine::FingerEvent& f) {
  using T = PointerEvent::Type;
  using Phase = engine::FingerEvent::Phase;
  const engine::Vector2 p = f.position;
  if (f.phase == Phase::Down) {
    fingerPass_ = true;
    Element* hit = HitAt(p.x, p.y);
    fingerPass_ = false;
    // A touch on anything else is the platform's mouse.
    bool mine = false;
    for (Element* e = hit; e && !mine; e = e->parent_) mine = e->fingersOnly;
    if (!mine) {
      // A state left under this finger's id is dropped, so the moves and release of a touch that
      // is not ours are ignored.
      fingers_.erase(f.finger);
      return;
    }
    // Stored before the handlers run, so that Forget can clear the pointers if one of them removes
    // the element.
    fingers_[f.finger] = FingerState{hit, nullptr, false, p, p};
    RaiseNow(hit, {T::Down, p});
    return;
  }
  auto it = fingers_.find(f.finger);
  if (it == fingers_.end()) return;
  FingerState& s = it->second;
  if (f.phase == Phase::Move) {
    if (!s.pressed) return;
    if (!s.dragStarted && std::hypot(p.x - s.pressAt.x, p.y - s.pressAt.y) > kDragThreshold) {
      s.dragStarted = true;
      s.dragging = RaiseNow(s.pressed, {T::BeginDrag, p, {p.x - s.pressAt.x, p.y - s.pressAt.y}});
      s.last = p;
    } else if (s.dragging && (p.x != s.last.x || p.y != s.last.y)) {
      Element* to = s.dragging;
      PointerEvent e{T::Drag, p, {p.x - s.last.x, p.y - s.last.y}};
      e.target = to;
      s.last = p;
      if (to->ActiveInHierarchy()) {
        to->HandlePointer(e);
        if (to->onPointer) to->onPointer(e);
      }
    }
    return;
  }
  // A copy, because s refers into the map and the entry is erased before the handlers are called.
  const FingerState done = s;
  fingers_.erase(it);
  if (done.pressed) RaiseNow(done.pressed, {T::Up, p});
  // As with the mouse, a started drag excludes the click, whether or not it had a taker.
  if (done.dragStarted) {
    if (Element* d = done.dragging; d && d->ActiveInHierarchy()) {
      PointerEvent e{T::EndDrag, p};
      e.target = d;
      d->HandlePointer(e);
      if (d->onPointer) d->onPointer(e);
    }
  } else if (done.pressed) {
    fingerPass_ = true;
    Element* over = HitAt(p.x, p.y);
    fingerPass_ = false;
    if (over && over->IsChildOf(done.pressed)) RaiseNow(done.pressed, {T::Click, p});
  }
}

bool Canvas::ImGuiSeesPointer(const Element& e) const {
  // The pressed element keeps the pointer after it moves off, so a drag begun inside the widget
  // goes on.
  return (hit_ && hit_->IsChildOf(&e)) || pressed_ == &e;
}

void Canvas::KeyInput() {
  const ImGuiIO& io = ImGui::GetIO();
  // Tab repeats while held, whereas Enter below is read without repeat, so one press submits once.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab)))
    Post([this, back = io.KeyShift] { MoveFocus(back); });
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))
    Post([this] { Submit(); });
}

void Canvas::Draw() {
  // Before the pointer is handled, as hit tests read the rectangles. Layout, events and collection
  // also run when there is no ImGui frame to draw in.
  Layout();
  if (ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool down[3] = {io.MouseDown[0], io.MouseDown[1], io.MouseDown[2]};
    // Without a valid mouse position the pointer is put far outside, which ends the hover in the
    // usual way.
    if (ImGui::IsMousePosValid())
      Pointer({io.MousePos.x, io.MousePos.y}, down, io.MouseWheel);
    else
      Pointer({-1e9f, -1e9f}, down, 0);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({width_, height_});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##interface", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
    ImGui::PushFont(FontFor(theme.bodySize));
    // Our Tab order, not ImGui's.
    ImGui::PushAllowKeyboardFocus(false);
    // Set again by a dropdown that draws its list below. Pointer has already run by now and used
    // the previous frame's value.
    expandedDropdown_ = nullptr;
    for (Element* layer : Layers())
      if (layer->active && !layer->destroyed_) DrawElement(*layer);
    ImGui::PopAllowKeyboardFocus();
    ImGui::PopFont();
    // After the fields are drawn, so that a field's new text is posted ahead of the Submit that
    // Enter posts.
    KeyInput();
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  // Must come after painting and before Collect: events carry raw element pointers, and elements
  // marked destroyed are still there until they are collected.
  RunEvents();
  Collect();
  ++draws_;
}

void Canvas::RunEvents() {
  while (!events_.empty()) {
    // The batch is moved out because a handler may post more events, which would change the vector
    // under the loop. Those run in the next round, still in this frame; an event that keeps
    // posting itself would not let this end.
    auto events = std::move(events_);
    events_.clear();
    for (auto& e : events) e();
  }
}

void Canvas::DrawElement(Element& e) {
  const Rect& r = e.rect_;
  // ImGui's shapes read a place that is no number far out of bounds.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return;
  const ImVec2 min{r.x, r.y}, max{r.x + r.width, r.y + r.height};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The element's address keeps fixed labels such as "##field" apart between elements. Both exits
  // below, the scroll view's early return and the end, must pop it.
  ImGui::PushID(&e);
  if (e.background.a > 0) {
    if (e.rotation == 0) {
      dl->AddRectFilled(min, max, ToImColor(e.background), theme.rounding);
    } else {
      // A rectangle call cannot turn, so a rotated background is drawn as a quad and has no
      // rounded corners.
      const auto c = Corners(e);
      dl->AddQuadFilled(c[0], c[1], c[2], c[3], ToImColor(e.background));
    }
  }
  // True as well when the pointer is on a descendant.
  const bool under = hit_ && hit_->IsChildOf(&e);
  switch (e.kind_) {
    case Element::Kind::Label: {
      // A label never draws over its neighbours.
      ImGui::PushClipRect(min, max, true);
      DrawRichText(static_cast<Label&>(e), r, theme);
      ImGui::PopClipRect();
      break;
    }
    case Element::Kind::Image: {
      auto& image = static_cast<Image&>(e);
      const auto c = Corners(e);
      if (image.color.a > 0) dl->AddQuadFilled(c[0], c[1], c[2], c[3], ToImColor(image.color));
      const Rect& uv = image.uvRect;
      void* id = nullptr;
      bool flipped = false;
      if (image.renderTarget) {
        if (unsigned name = image.renderTarget())
          id = reinterpret_cast<void*>(static_cast<intptr_t>(name));
        flipped = true;  // a render target's rows run bottom up
      } else {
        id = engine::Gui::TextureId(image.texture);
      }
      if (id) {
        // Flipping swaps top and bottom of the chosen part: with uv.y 0.25 and height 0.5, v0 is
        // 0.75 and v1 is 0.25.
        const float v0 = flipped ? 1 - uv.y : uv.y;
        const float v1 = flipped ? 1 - (uv.y + uv.height) : uv.y + uv.height;
        dl->AddImageQuad(id, c[0], c[1], c[2], c[3], {uv.x, v0}, {uv.x + uv.width, v0},
                         {uv.x + uv.width, v1}, {uv.x, v1}, ToImColor(image.tint));
      }
      break;
    }
    case Element::Kind::Graphic: {
      auto& g = static_cast<Graphic&>(e);
      const ImU32 col = ToImColor(g.color);
      if (g.shape == Graphic::Shape::Line) {
        // Fewer than two points draw nothing.
        for (size_t i = 1; i < g.points.size(); ++i)
          dl->AddLine(Local(e, g.points[i - 1]), Local(e, g.points[i]), col, g.thickness);
      } else if (g.shape == Graphic::Shape::Quad && g.points.size() >= 4) {
        const ImVec2 a = Local(e, g.points[0]), b = Local(e, g.points[1]),
                     c = Local(e, g.points[2]), d = Local(e, g.points[3]);
        if (g.filled)
          dl->AddQuadFilled(a, b, c, d, col);
        else
          dl->AddQuad(a, b, c, d, col, g.thickness);
      } else if (g.shape == Graphic::Shape::Circle && !g.points.empty()) {
        if (g.filled)
          dl->AddCircleFilled(Local(e, g.points[0]), g.radius, col, 32);
        else
          dl->AddCircle(Local(e, g.points[0]), g.radius, col, 32, g.thickness);
      }
      break;
    }
    case Element::Kind::Button: {
      auto& b = static_cast<Button&>(e);
      // The pressed look goes away while the held pointer is off the button and returns when it
      // comes back.
      b.pressed_ = pressed_ && pressed_ == &b && under && down_[0];
      // Disabled is tested first, so such a button shows neither hover nor press.
      Color c = !b.interactable ? theme.button * Color{0.6f, 0.6f, 0.6f, 0.6f}
                : b.pressed_    ? theme.buttonPressed
                : under         ? theme.buttonHovered
                                : theme.button;
      c = c * b.colorMultiplier;
      if (e.rotation == 0) {
        dl->AddRectFilled(min, max, ToImColor(c), theme.rounding);
      } else {
        const auto q = Corners(e);
        dl->AddQuadFilled(q[0], q[1], q[2], q[3], ToImColor(c));
      }
      if (selected_ == &b) dl->AddRect(min, max, ToImColor(theme.selectedFrame), theme.rounding);
      DrawCaption(dl, b.text, min, max, ToImColor(b.interactable ? theme.text : theme.textDisabled),
                  theme);
      break;
    }
    case Element::Kind::Toggle: {
      auto& t = static_cast<Toggle&>(e);
      // The box is at most 22 pixels: in a row 30 high it sits 4 below the top.
      const float side = std::min(r.height, 22.0f);
      const ImVec2 box{min.x, min.y + (r.height - side) / 2};
      const ImVec2 boxMax{box.x + side, box.y + side};
      dl->AddRectFilled(box, boxMax, ToImColor(under ? theme.buttonHovered : theme.field),
                        theme.rounding);
      if (t.isOn())
        dl->AddRectFilled({box.x + 5, box.y + 5}, {boxMax.x - 5, boxMax.y - 5},
                          ToImColor(theme.check), 2);
      if (selected_ == &t) dl->AddRect(box, boxMax, ToImColor(theme.selectedFrame), theme.rounding);
      DrawCaption(dl, t.text, {boxMax.x + theme.framePadding, min.y}, max, ToImColor(theme.text),
                  theme, false);
      break;
    }
    case Element::Kind::TextField: {
      auto& f = static_cast<TextField&>(e);
      PointerScope scope(ImGuiSeesPointer(f));
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(r.width);
      // Has to be the same label, under the same pushed id, as the input box below, or the active
      // test would miss it.
      const ImGuiID id = ImGui::GetID("##field");
      // The canvas's selection owns the keyboard.
      if (selected_ != &f && ImGui::GetActiveID() == id) ImGui::ClearActiveID();
      if (selected_ == &f) {
        ImGuiIO& io = ImGui::GetIO();
        if (ImGui::GetActiveID() != id) {
          // ImGui drops what is typed before the field is active and on the
          // frame it becomes so: it waits for the frame after.
          if (draws_ > selectedAt_) {
            heldFor_ = &f;
            for (ImWchar c : io.InputQueueCharacters) held_.push_back(c);
            // Taken out of ImGui's queue, so each character lives in one place and is not entered
            // twice.
            io.InputQueueCharacters.resize(0);
          }
          ImGui::SetKeyboardFocusHere();
        } else if (heldFor_ == &f) {
          // The held characters go before this frame's, which keeps the typing order: "ab" held
          // and "c" new arrive as "abc".
          ImVector<ImWchar> queue;
          for (uint32_t c : held_) queue.push_back(static_cast<ImWchar>(c));
          for (ImWchar c : io.InputQueueCharacters) queue.push_back(c);
          io.InputQueueCharacters.swap(queue);
          held_.clear();
          heldFor_ = nullptr;
        }
      }
      // ImGui edits a copy; the element's own text changes only through the posted SetText.
      std::string buffer = f.text();
      ImGuiInputTextFlags flags =
          ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_EnterReturnsTrue;
      if (f.contentType == TextField::Password || f.contentType == TextField::Pin)
        flags |= ImGuiInputTextFlags_Password;
      // The size passed to ImGui is capacity() + 1, as a std::string has room for its terminating
      // zero beyond its capacity.
      buffer.reserve(buffer.size() + 1);
      const bool entered =
          ImGui::InputTextWithHint("##field", f.placeholder.c_str(), buffer.data(),
                                   buffer.capacity() + 1, flags, ResizeCallback, &buffer);
      // The box returns true on Enter, not on a change, so changes are found by comparing.
      if (buffer != f.text()) Post([&f, buffer] { f.SetText(buffer); });
      // When ImGui activates the box by itself, the canvas's selection follows.
      if (ImGui::IsItemActivated()) Post([this, &f] { SetSelected(&f); });
      if (entered) Post([&f] { f.Submit(); });
      break;
    }
    case Element::Kind::Dropdown: {
      auto& d = static_cast<Dropdown&>(e);
      // An expanded dropdown sees the pointer everywhere, because its option list reaches outside
      // its rectangle.
      PointerScope scope(ImGuiSeesPointer(d) || d.expanded_);
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(r.width);
      // A value outside the options shows an empty caption.
      const std::string preview = d.value_ >= 0 && d.value_ < static_cast<int>(d.options.size())
                                      ? d.options[static_cast<size_t>(d.value_)]
                                      : std::string();
      // Must be computed just as BeginCombo derives its popup's id, otherwise the list opened here
      // would not be the one it shows.
      const ImGuiID popup = ImHashStr("##ComboPopup", 0, ImGui::GetID("##dropdown"));
      if (d.expanded_ && !ImGui::IsPopupOpen(popup, 0)) ImGui::OpenPopupEx(popup);
      // The captions are drawn as text: ImGui would read "##" in them.
      const bool closing = std::exchange(d.closing_, false);
      if (ImGui::BeginCombo("##dropdown", "")) {
        expandedDropdown_ = &d;
        if (closing) ImGui::CloseCurrentPopup();
        DrawCaption(dl, preview, {min.x + theme.framePadding, min.y}, {max.x - r.height, max.y},
                    ToImColor(theme.text), theme, false);
        // Follows a list opened by the user's click, but not in the closing frame, where it would
        // mark the list as expanded again.
        if (!d.expanded_ && !closing) Post([&d] { d.expanded_ = true; });
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
          ImGui::PushID(i);
          const ImVec2 at = ImGui::GetCursorScreenPos();
          if (ImGui::Selectable("##option", i == d.value_, 0, {0, ImGui::GetTextLineHeight()}))
            Post([&d, i] {
              d.expanded_ = false;
              d.SetValue(i);
            });
          const std::string& text = d.options[static_cast<size_t>(i)];
          list->AddText(at, ToImColor(theme.text), text.data(), text.data() + text.size());
          ImGui::PopID();
        }
        ImGui::EndCombo();
      } else {
        DrawCaption(dl, preview, {min.x + theme.framePadding, min.y}, {max.x - r.height, max.y},
                    ToImColor(theme.text), theme, false);
        // ImGui may close the list itself, for instance on a click outside; the flag follows, or
        // the list would be opened again next frame.
        if (d.expanded_) Post([&d] { d.expanded_ = false; });
      }
      break;
    }
    case Element::Kind::ScrollView: {
      auto& s = static_cast<ScrollView&>(e);
      ImGui::PushClipRect(min, max, true);
      // Drawn inside the clip and followed by a return, so the common loop at the end does not
      // paint the children a second time.
      for (auto& c : e.children_)
        if (c->active && !c->destroyed_) DrawElement(*c);
      ImGui::PopClipRect();
      if (s.maxScroll_ > 0 && r.height > 0) {
        const float content = r.height + s.maxScroll_;
        // The thumb's share of the track is the view's share of the content: a view of 300 with
        // maxScroll_ 200 gives 300 * 300 / 500 = 180. At offset 100 it stands 60 down, half of the
        // free 120.
        const float thumb = std::max(16.0f, r.height * r.height / content);
        const float y = min.y + (r.height - thumb) * (s.offset_ / s.maxScroll_);
        dl->AddRectFilled({max.x - 6, y}, {max.x - 2, y + thumb}, ToImColor(theme.scrollbar), 2);
      }
      ImGui::PopID();
      return;
    }
    case Element::Kind::Raw: {
      auto& raw = static_cast<RawElement&>(e);
      PointerScope scope(ImGuiSeesPointer(raw));
      ImGui::PushClipRect(min, max, true);
      ImGui::SetCursorScreenPos(min);
      ImGui::BeginGroup();
      // The callback draws its own ImGui widgets from the rectangle's top left, clipped to it.
      if (raw.draw) raw.draw(r);
      ImGui::EndGroup();
      ImGui::PopClipRect();
      break;
    }
    case Element::Kind::Panel:
      break;
  }
  for (auto& c : e.children_)
    if (c->active && !c->destroyed_) DrawElement(*c);
  ImGui::PopID();
}

void Canvas::Collect() { CollectIn(*root_); }

void Canvas::CollectIn(Element& e) {
  // Freed children take their subtrees with them, so only the survivors are searched further. The
  // root itself is not tested.
  std::erase_if(e.children_, [](const std::unique_ptr<Element>& c) { return c->destroyed_; });
  for (auto& c : e.children_) CollectIn(*c);
}

}  // namespace qw::ui
