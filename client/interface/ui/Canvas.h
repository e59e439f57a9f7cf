// The root of the interface tree: the screen's rectangle, the layers, the
// hit testing, the pointer events, the selected element (keyboard focus and
// the Tab order), the submit action's listeners (Enter on a keyboard), the
// layout pass and the frame's drawing with Dear ImGui.
//
// Each frame the canvas lays the tree out, finds the topmost element under
// the pointer (the root's children in layer order, then sibling order; a
// modal layer hides everything below it from the pointer and the Tab key;
// a scroll view clips its content), raises the pointer events on it and its
// ancestors, and draws the tree in the same order into one ImGui window, so
// what is drawn on top is what gets the pointer. Captions are drawn as text,
// never used as ImGui identifiers. Events found while drawing run after the
// tree is drawn, and elements marked for destruction go at the end of the
// frame, so a click may close the menu it came from. Without a window the
// canvas is only laid out; tests call the widgets' own operations or feed
// pointer input through Pointer(). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/interface/ui/Element.h"
#include "client/interface/ui/Theme.h"
#include "engine/gfx/Input.h"

namespace qw::ui {

class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Element& root() { return *root_; }
  Theme theme;
  // Screen size in pixels; the layout uses it.
  void SetSize(float width, float height);
  float width() const { return width_; }
  float height() const { return height_; }

  // The selected element, or null; selecting a text field gives it the
  // keyboard, selecting something else ends the field's edit.
  Element* selected() const { return selected_; }
  void SetSelected(Element* element);
  bool TextFieldSelected() const;
  // Tab: the next selectable element of the top layer in tree order
  // (backwards: the previous), wrapping.
  void MoveFocus(bool backwards = false);

  // The submit action (Enter). With a button selected it clicks it; else
  // the listeners of the selected element's menu (every listener when the
  // selection is in none), in order. A listener keeps its token to remove
  // itself; owner is the root of its menu.
  int AddSubmitListener(std::function<void()> listener, const Element* owner = nullptr);
  void RemoveSubmitListener(int token);
  void Submit();
  // The pointer's last position on the screen.
  engine::Vector2 pointer{0, 0};

  // Capture mode: the element gets every key (Escape included) through
  // onKey before the game's own keys; null ends it.
  Element* keyCapture = nullptr;
  bool KeysCaptured() const { return keyCapture && keyCapture->ActiveInHierarchy(); }

  // The topmost element that takes the pointer at a point, or null.
  Element* HitAt(float x, float y);
  // The element the pointer was last found over, and whether there is one
  // (the game's and the builder's "pointer over the interface").
  Element* hovered() const { return hit_; }
  bool PointerOverInterface() const { return hit_ != nullptr; }

  // One frame of pointer input: position, the three buttons held and the
  // wheel's lines. Draw calls it with ImGui's input; tests may call it
  // before Layout for a frame without a window.
  void Pointer(engine::Vector2 position, const bool down[3], float wheel);
  // One touch: each finger presses, drags and lifts on its own, so two
  // fingers work two controls at once. Only elements marked fingersOnly
  // take fingers (the platform turns a touch elsewhere into the mouse);
  // the events are raised at once, before the frame's input step reads
  // the controls.
  void Finger(const engine::FingerEvent& e);

  // Computes every rectangle from the screen down.
  void Layout();
  // Lays out and draws the tree into the current ImGui frame (nothing is
  // drawn without a back end), then runs the events and removes the
  // destroyed elements.
  void Draw();
  // Removes what was destroyed (Draw calls it).
  void Collect();
  // Runs the events found this frame (Draw calls it).
  void RunEvents();

  // Called by an element's destructor.
  void Forget(Element* element);

  // The root's children in drawing order.
  std::vector<Element*> Layers() const;

 private:
  void LayoutChildren(Element& e);
  void DrawElement(Element& e);
  void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
  void CollectIn(Element& e);
  Element* HitIn(Element& e, float x, float y);
  void Raise(Element* target, PointerEvent e);
  void KeyInput();
  const Element* TopLayer() const;
  bool ImGuiSeesPointer(const Element& e) const;

  std::unique_ptr<Element> root_;
  float width_ = 0, height_ = 0;
  Element* selected_ = nullptr;
  struct Listener {
    int token;
    const Element* owner;
    std::function<void()> call;
  };
  std::vector<Listener> submit_;
  int nextToken_ = 1;
  std::vector<std::function<void()>> events_;
  // Pointer state between frames.
  Element* hit_ = nullptr;
  Element* pressed_ = nullptr;
  Element* dragging_ = nullptr;
  bool dragStarted_ = false;
  std::vector<Element*> hoverChain_;
  struct FingerState {
    Element* pressed = nullptr;
    Element* dragging = nullptr;
    bool dragStarted = false;
    engine::Vector2 pressAt{0, 0}, last{0, 0};
  };
  std::map<int64_t, FingerState> fingers_;
  bool fingerPass_ = false;  // HitIn looks into fingersOnly elements
  Element* RaiseNow(Element* target, PointerEvent e);
  bool down_[3] = {};
  engine::Vector2 pressAt_{0, 0}, last_{0, 0};
  Element* expandedDropdown_ = nullptr;
  // The keyboard reaches a newly selected text field a few frames after the
  // selection; what is typed meanwhile waits here for it (a quick hand
  // types on at once after Tab). Counted in draws: typing read in the draw
  // of the selection's own frame came before it.
  int draws_ = 0, selectedAt_ = 0;
  Element* heldFor_ = nullptr;
  std::vector<uint32_t> held_;
  void FlushHeld();
};

}  // namespace qw::ui
