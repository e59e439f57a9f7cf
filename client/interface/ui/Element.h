// The retained interface model: a tree of named elements in sibling order,
// each placed in its parent's rectangle by anchors, a pivot, an offset and a
// size (or by its parent's layout group), with the widget kinds the menus
// are made of. The tree is plain data that menus build and change and
// tests drive without a window; the Canvas draws it each frame with Dear
// ImGui and turns the pointer and keyboard into the same calls a test
// makes (Click, SetText, Submit, SetValue). Coordinates are pixels with y
// down. Elements are destroyed at the end of the canvas's frame, so an
// event may destroy the menu it came from. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/RichText.h"
#include "engine/gfx/Input.h"
#include "engine/math/Vector.h"
#include "engine/render/ImageControl.h"

namespace qw::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

using Color = TextColor;

inline Color operator*(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The top-level layers in drawing order, bottom first. A layer is the
// `layer` of a child of the canvas root; within a layer the sibling order
// holds. The topmost element under the pointer gets it.
namespace layers {
inline constexpr int Display = -10;    // the heads-up display, under the menus opened in play
inline constexpr int Menu = 0;         // full-screen menus
inline constexpr int Hud = 10;         // message boxes, indicators
inline constexpr int Panel = 20;       // panels beside a menu, text panels
inline constexpr int ActionMenu = 30;  // context action menus
inline constexpr int Modal = 40;       // modal panels and windows, loading
inline constexpr int Tooltip = 50;
}  // namespace layers

// One pointer event, passed from the element under the pointer to its
// ancestors until a handler sets used.
struct PointerEvent {
  enum class Type { Down, Up, Click, BeginDrag, Drag, EndDrag, Scroll, Enter, Exit };
  Type type = Type::Down;
  engine::Vector2 position{0, 0};
  engine::Vector2 delta{0, 0};      // drag: pixels moved since the last event
  float wheel = 0;                  // scroll: lines up (positive) or down
  int button = 0;                   // 0 left, 1 right, 2 middle
  class Element* target = nullptr;  // the element first under the pointer
  bool used = false;
};

// How a parent places its children instead of their own anchors.
struct LayoutGroup {
  enum class Kind { None, Vertical, Horizontal, Grid };
  Kind kind = Kind::None;
  float spacing = 4;
  float padding = 6;
  // Grid: cells of this size, constraintCount columns.
  engine::Vector2 cellSize{100, 100};
  int constraintCount = 1;
};

class Element {
 public:
  enum class Kind {
    Panel,
    Label,
    Button,
    TextField,
    Toggle,
    Dropdown,
    ScrollView,
    Image,
    Graphic,
    Raw
  };

  explicit Element(std::string name, Kind kind = Kind::Panel);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  Kind kind() const { return kind_; }
  std::string name;
  bool active = true;
  // Placement in the parent's rectangle (fractions), the pivot (fraction of
  // the own size), offset and size added to the anchored span (pixels).
  engine::Vector2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f};
  engine::Vector2 anchoredPosition{0, 0}, sizeDelta{0, 0};
  // Horizontal and vertical scale of the drawn rectangle (progress bars).
  engine::Vector2 scale{1, 1};
  LayoutGroup layout;
  // Filled behind the children; alpha 0 draws nothing.
  Color background{0, 0, 0, 0};
  // Degrees about the pivot, clockwise on the screen: the element's own
  // fill, picture and graphics turn, and so does its hit area.
  float rotation = 0;
  // A top-level element's layer (layers::...), and whether it is modal:
  // nothing below a modal layer gets the pointer or the Tab key.
  int layer = layers::Menu;
  bool modal = false;
  // False: the pointer passes through this element (not its children).
  bool raycastTarget = true;
  // Takes only fingers (the touch controls in play): the mouse passes
  // through it and its children, and fingers reach nothing else.
  bool fingersOnly = false;
  // Pointer events, raised by the canvas.
  std::function<void()> onPointerEntered, onPointerLeft, onPointerClicked;
  // Every pointer event that reaches this element; set used to stop it.
  std::function<void(PointerEvent&)> onPointer;
  std::function<void()> onSelect, onDeselect;
  // Every key pressed while this element holds the canvas's capture mode.
  std::function<void(engine::Key)> onKey;
  // Enter in a text field below clicks this button (a form's default).
  class Button* defaultButton = nullptr;
  // Takes the pointer at all (a widget, a fill or a pointer handler).
  virtual bool TakesPointer() const;
  // Inside the drawn, turned rectangle.
  bool HitTest(float x, float y) const;
  // Can hold the selection (Tab and Enter).
  virtual bool Selectable() const { return false; }

  // Places the element at a fixed size at (x, y) of its parent's top left.
  void SetFixed(float x, float y, float width, float height);
  // Fills the parent, inset by the margin.
  void SetStretch(float margin = 0);

  // Tree. Children keep their order; the index is the sibling index.
  template <class T, class... A>
  T* Add(A&&... args) {
    return static_cast<T*>(AddChild(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Element* AddChild(std::unique_ptr<Element> child);
  Element* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Element>>& children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0));
  }
  // True when this element is below ancestor (or is it).
  bool IsChildOf(const Element* ancestor) const;
  // A descendant by a path of names ("Body/Go"), or null.
  Element* Find(std::string_view path) const;
  template <class T>
  T* Find(std::string_view path) const {
    return dynamic_cast<T*>(Find(path));
  }
  // Active here and in every ancestor, and not being destroyed.
  bool ActiveInHierarchy() const;

  // Marks the element and its subtree for removal at the end of the frame.
  void Destroy();
  bool destroyed() const { return destroyed_; }
  Canvas* canvas() const;

  // The rectangle computed by the last layout pass, on the screen.
  const Rect& rect() const { return rect_; }
  // The element is hovered (it or a descendant is under the pointer).
  bool hovered() const { return hovered_; }

 protected:
  // The element's own part of an event that reached it (before onPointer).
  virtual void HandlePointer(PointerEvent&) {}
  friend class Canvas;
  Kind kind_;
  Element* parent_ = nullptr;
  Canvas* canvas_ = nullptr;  // set on the root only
  std::vector<std::unique_ptr<Element>> children_;
  bool destroyed_ = false;
  bool hovered_ = false;
  Rect rect_;
};

// Text with colour tags of the form the colour codes produce
// ("<color=#rrggbbaa>...</color>"); nothing else is read as a tag.
class Label : public Element {
 public:
  explicit Label(std::string name, std::string text = {}) : Element(std::move(name), Kind::Label) {
    SetText(std::move(text));
  }
  // Plain text, shown exactly as given.
  void SetText(std::string text);
  // Text whose colour tags colour it (from Util::ParseColorCodes).
  void SetRichText(std::string text);
  // Server text: colour codes become colours; any tag it carries itself is
  // shown as text.
  void SetColorCoded(std::string_view raw);
  const std::string& text() const { return text_; }
  // What a reader sees, without the colour tags.
  std::string VisibleText() const;
  bool rich() const { return rich_; }
  Color color;
  bool wrap = true;
  bool centered = false;
  // Pixels; 0: the theme's body size.
  float fontSize = 0;
  // A dark outline around the letters, for text over the world.
  bool outline = false;
  bool TakesPointer() const override { return onPointer || onPointerClicked; }
  // The size the text wants, wrapped at maxWidth (0: one line each).
  engine::Vector2 PreferredSize(float maxWidth = 0) const;

 private:
  std::string text_;
  bool rich_ = false;
};

class Button : public Element {
 public:
  explicit Button(std::string name, std::string text = {}, std::function<void()> click = {})
      : Element(std::move(name), Kind::Button), text(std::move(text)) {
    if (click) onClick.push_back(std::move(click));
  }
  std::string text;
  bool interactable = true;
  // Multiplies the theme's colours of the button (a tinted button).
  Color colorMultiplier{1, 1, 1, 1};
  // Listeners in the order they were added; a click runs them all.
  std::vector<std::function<void()>> onClick;
  // What a pointer click or the submit action does; nothing when not
  // interactable.
  void Click();
  bool Selectable() const override { return interactable; }
  bool pressed() const { return pressed_; }

 protected:
  void HandlePointer(PointerEvent& e) override;

 private:
  friend class Canvas;
  bool pressed_ = false;
};

class TextField : public Element {
 public:
  // The platform's content types of a text field.
  enum ContentType {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9
  };
  explicit TextField(std::string name) : Element(std::move(name), Kind::TextField) {}
  int contentType = Standard;
  int characterLimit = 0;  // 0: none
  std::string placeholder;
  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit, kept to the content type's characters);
  // raises onValueChanged when it changed.
  void SetText(std::string text);
  // The submit key in the field: onSubmit, then onEndEdit.
  void Submit();
  // The field lost the keyboard focus.
  void EndEdit();
  std::function<void(const std::string&)> onValueChanged, onSubmit, onEndEdit;
  // Accepted by the field's content type.
  bool Accepts(char32_t c) const;
  bool Selectable() const override { return true; }

 private:
  std::string text_;
};

class Toggle : public Element {
 public:
  explicit Toggle(std::string name, std::string text = {})
      : Element(std::move(name), Kind::Toggle), text(std::move(text)) {}
  std::string text;
  bool isOn() const { return on_; }
  void SetIsOn(bool on);
  std::function<void(bool)> onValueChanged;
  bool Selectable() const override { return true; }

 protected:
  void HandlePointer(PointerEvent& e) override;

 private:
  bool on_ = false;
};

class Dropdown : public Element {
 public:
  explicit Dropdown(std::string name) : Element(std::move(name), Kind::Dropdown) {}
  std::vector<std::string> options;
  int value() const { return value_; }
  // Selects an option (-1 for none); raises onValueChanged when it changed
  // and notify is set.
  void SetValue(int index, bool notify = true);
  void ClearOptions() {
    options.clear();
    value_ = -1;
  }
  void AddOption(std::string text) {
    options.push_back(std::move(text));
    if (value_ < 0) value_ = 0;
  }
  // The option list's open state.
  bool expanded() const { return expanded_; }
  void Show() {
    expanded_ = true;
    closing_ = false;
  }
  // Also closes a list the pointer opened.
  void Hide() {
    expanded_ = false;
    closing_ = true;
  }
  std::function<void(int)> onValueChanged;
  bool Selectable() const override { return true; }

 private:
  friend class Canvas;
  int value_ = -1;
  bool expanded_ = false, closing_ = false;
};

// A vertical list that scrolls; its children are stacked top down.
class ScrollView : public Element {
 public:
  explicit ScrollView(std::string name) : Element(std::move(name), Kind::ScrollView) {
    layout.kind = LayoutGroup::Kind::Vertical;
  }
  // 1 top, 0 bottom; a set value is applied on the next draw.
  float verticalNormalizedPosition() const { return position_; }
  void SetVerticalNormalizedPosition(float v) {
    position_ = v;
    pending_ = true;
  }
  // Pixels the content is scrolled down, and how far it can go.
  float scrollOffset() const { return offset_; }
  float maxScroll() const { return maxScroll_; }
  // Pixels one wheel line scrolls.
  float scrollSensitivity = 40;

 protected:
  void HandlePointer(PointerEvent& e) override;

 private:
  friend class Canvas;
  void ScrollTo(float offset);
  float position_ = 1;
  float offset_ = 0, maxScroll_ = 0;
  bool pending_ = false;
};

// A filled rectangle (progress bars, icons), with its texture, when it has
// one, drawn over the fill and stretched to the rectangle (profile
// pictures). As an ImageControl the client core can hold it weakly.
class Image : public Element, public engine::ImageControl {
 public:
  explicit Image(std::string name, Color c = {})
      : Element(std::move(name), Kind::Image), color(c) {}
  Color color;
  // The part of the texture shown (fractions, y down) and the colour the
  // picture is multiplied by.
  Rect uvRect{0, 0, 1, 1};
  Color tint{1, 1, 1, 1};
  // A picture drawn this frame by the renderer (a camera's target): its
  // texture name in the current context, or 0; drawn upside up.
  std::function<unsigned()> renderTarget;
};

// Line, quad and circle graphics in the parent's space (pixels from the
// element's top left), drawn in tree order.
class Graphic : public Element {
 public:
  enum class Shape { Line, Quad, Circle };
  explicit Graphic(std::string name, Shape s = Shape::Line)
      : Element(std::move(name), Kind::Graphic), shape(s) {
    raycastTarget = false;
  }
  Shape shape;
  // Line: from, to; quad: four corners in order; circle: centre, radius.
  std::vector<engine::Vector2> points;
  float thickness = 2;
  float radius = 10;
  bool filled = true;
  Color color{1, 1, 1, 1};
  bool TakesPointer() const override { return false; }
};

// Runs raw Dear ImGui inside its rectangle (inspectors, dialogs, file
// browsers); it counts as interface under the pointer, and its widgets see
// the pointer only while it is the topmost element there.
class RawElement : public Element {
 public:
  explicit RawElement(std::string name, std::function<void(const Rect&)> draw = {})
      : Element(std::move(name), Kind::Raw), draw(std::move(draw)) {}
  std::function<void(const Rect&)> draw;
  bool TakesPointer() const override { return true; }
};

}  // namespace qw::ui
