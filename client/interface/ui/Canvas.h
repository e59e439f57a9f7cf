// The root of the interface tree: the screen's rectangle, the selected
// element (keyboard focus), the submit action's listeners (Enter on a
// keyboard), the layout pass and the frame's drawing with Dear ImGui.
// Events found while drawing run after the tree is drawn, and elements
// marked for destruction go at the end of the frame, so a click may close
// the menu it came from. Without a window the canvas is only laid out; tests
// call the widgets' own operations instead of pointing. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/interface/ui/Element.h"

namespace qw::ui {

class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Element& root() { return *root_; }
  // Screen size in pixels; the layout uses it.
  void SetSize(float width, float height);
  float width() const { return width_; }
  float height() const { return height_; }

  // The selected element, or null; selecting a text field gives it the
  // keyboard, selecting something else ends the field's edit.
  Element* selected() const { return selected_; }
  void SetSelected(Element* element);
  bool TextFieldSelected() const;

  // The submit action (Enter): every listener, in order. A listener keeps
  // its token to remove itself.
  int AddSubmitListener(std::function<void()> listener);
  void RemoveSubmitListener(int token);
  void Submit();
  // The pointer's last position on the screen.
  engine::Vector2 pointer{0, 0};

  // Computes every rectangle from the screen down.
  void Layout();
  // Lays out and draws the tree into the current ImGui frame (nothing is
  // drawn without a back end), then runs the events and removes the
  // destroyed elements.
  void Draw();
  // Removes what was destroyed (Draw calls it).
  void Collect();

  // Called by an element's destructor.
  void Forget(Element* element);

 private:
  void LayoutChildren(Element& e);
  void DrawElement(Element& e, float ox, float oy);
  void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
  void CollectIn(Element& e);

  std::unique_ptr<Element> root_;
  float width_ = 0, height_ = 0;
  Element* selected_ = nullptr;
  std::vector<std::pair<int, std::function<void()>>> submit_;
  int nextToken_ = 1;
  std::vector<std::function<void()>> events_;
};

}  // namespace qw::ui
