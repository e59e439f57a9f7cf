// The touch layout menu: a preview copy of the touch controls whose
// buttons the player drags to other places (snapped to 10 pixels) and
// scales in a small panel (snapped to 0.1); Save stores the layout for this
// screen size, Cancel drops the changes, Default shows the template layout
// again and forgets the stored one. Opened from the main menu. Main thread
// only.
#pragma once

#include "client/interface/GameMenu.h"
#include "client/interface/MobileInput.h"
#include "client/interface/Panel.h"

namespace qw {

class CustomizeMenu;

class CustomizePanel : public Panel, public ClientReach {
 public:
  int button = -1;  // the preview's button being scaled
  engine::Handle<CustomizeMenu> menu;
  ui::RawElement* slider = nullptr;
  float sliderValue = 1;
  // The slider's range.
  static constexpr float kMin = 0.5f, kMax = 2.5f;

  void BuildTemplate() override;
  void Initialize(CustomizeMenu& owner, int buttonIndex);
  // The slider's change: the button takes its value to 0.1.
  void Slider();
};

class CustomizeMenu : public GameMenu {
 public:
  static constexpr const char* customizePanel = "CustomizePanel";
  engine::Handle<MobileInput> mobileInput;
  engine::Handle<qw::CustomizePanel> currentCustomizePanel;

  void BuildTemplate() override;
  void Initialize() override;
  void InitializeMobileInput();
  void CustomizePanel(int buttonIndex);
  void DestroyCustomizePanel();
  void Save();
  void Cancel();
  void Default();
  void CleanUp();
  void DestroyMenu(bool manual) override;

  // A preview button's handlers.
  void DragButtonSelected(int buttonIndex);
  void DragButtonDragged(int buttonIndex, engine::Vector2 pointer);
};

}  // namespace qw
