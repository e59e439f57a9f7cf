// The builder's inspector panel, at the right of the screen: the name of
// the first selected object and its object editor, rebuilt only when the
// first selected object changes. The toolbar shows and hides it. Main
// thread only.
#pragma once

#include <memory>

#include "builder/inspect/ObjectEditors.h"
#include "client/interface/ui/Element.h"

namespace qw::builder::inspect {

class InspectorPanel : public ui::Element {
 public:
  static constexpr float kWidth = 300;
  static constexpr const char* kName = "Inspector";

  InspectorPanel();
  ~InspectorPanel() override;

  ui::Label* windowTitleText = nullptr;
  ui::ScrollView* scrollContent = nullptr;
  engine::Handle<engine::GameObject> currentSelection;

  // Makes the panel on the interface's root and listens to the editor
  // manager's selection.
  static InspectorPanel* Create(ui::Element& root);
  // The panel under the root, or null.
  static InspectorPanel* Of(const ui::Element& root);

  void Show(bool shown) { active = shown; }
  bool Shown() const { return active; }
  void ToggleShown() { active = !active; }

  void OnSelectionChange();
  void Rebuild(engine::GameObject* object);
  // The shown editor, or null.
  BaseEditor* Editor() const;
  // Each frame before the interface is drawn: the rows' heights, and the
  // transform rows follow a gizmo drag.
  void Frame();

 private:
  int subscription_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qw::builder::inspect
