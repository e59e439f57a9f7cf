// The layers dialog: one on/off row per builder layer category of the scene
// manager (its layerTypes, in order); a change hides or shows that category
// at once, and a reopened dialog shows the current states. A modal panel
// in a window of its own, opened by the toolbar. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/interface/Panel.h"
#include "foundation/LayerType.h"

namespace qw::builder {

class LayersDialogToggle {
 public:
  ui::Toggle* toggle = nullptr;
  // Shows the category's state, then reports every change to it.
  void Initialize(LayerType& layerType, ui::Element& parent);
};

class LayersDialog : public ModalPanel {
 public:
  ui::ScrollView* scrollContent = nullptr;
  void BuildTemplate() override;
  void OnCreated() override;
  void Initialize(const std::string& windowTitle) { SetWindowTitle(windowTitle); }
  // The rows' toggles in order.
  std::vector<ui::Toggle*> Toggles() const;
};

}  // namespace qw::builder
