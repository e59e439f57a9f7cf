// The controls menu: one row per input binding (its function and the name
// of the key or mouse button bound to it), a row's action menu to capture a
// new key or restore the default, Defaults for every binding and Confirm,
// which writes the stored preferences and goes back. The mouse bindings'
// rows show their button but cannot be remapped from here. Capturing is
// done by a small panel that binds the first key pressed, Escape included.
// Opened from the main and pause menus. Main thread only.
#pragma once

#include <memory>

#include "client/InputButton.h"
#include "client/interface/GameMenu.h"
#include "client/interface/Panel.h"
#include "engine/gfx/Input.h"

namespace qw {

class ControlsMenu;

// A row's record: the binding it shows, by its function.
struct ControlInfo : ButtonInfo {
  InputType buttonInput = InputType::Fire;
};

class ClControlButton : public ClButton, public ClientReach {
 public:
  ui::Label* functionLabel = nullptr;
  ui::Label* buttonLabel = nullptr;
  std::shared_ptr<ControlInfo> controlInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  void RemapAction();
  void SetDefaultAction();
  // The row's binding; null when the manager has no such binding.
  InputButton* Binding() const;
};

// Waits for a key: every key pressed while it is open is bound in turn (so
// the last in key order stays), the rows show it and the panel goes. Its
// Cancel control leaves the binding as it was.
class RemapPanel : public Panel, public ClientReach {
 public:
  engine::Handle<ControlsMenu> controlsMenu;
  InputType buttonInput = InputType::Fire;
  ui::Label* prompt = nullptr;

  void BuildTemplate() override;
  void Initialize(ControlsMenu& menu, InputType binding);
  // One key of this frame.
  void GetInput(engine::Key key);
};

class ControlsMenu : public GameListMenu {
 public:
  static constexpr const char* remapPanel = "RemapPanel";
  engine::Handle<qw::RemapPanel> currentRemapPanel;

  void BuildTemplate() override;
  void FillButtons() override;
  // Opens the capture panel for one binding, unless one is open.
  void RemapPanel(InputType binding);
  void Confirm();
  void Defaults();

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

// The text a binding's row shows: the mouse button's or the key's name.
std::string_view BoundName(const InputButton& binding);

}  // namespace qw
