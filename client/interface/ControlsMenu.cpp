/*
 * Lists the input bindings, one row each, and changes them in place in the client manager's
 * buttonInput. A row's remap action goes to the current menu, which opens a capture panel; the
 * panel binds the key it is handed, has the menu refill its rows and closes itself. Rows copy
 * their text when they are initialized, so a changed binding shows only once the rows are made
 * again. Rows and panel keep a binding's index, not a pointer, and look the binding up at each
 * use.
 */
#include "client/interface/ControlsMenu.h"

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MenuFrames.h"
#include "entities/core/ActionInfo.h"

namespace qw {

namespace {

constexpr ui::Color kPanel{0.06f, 0.08f, 0.11f, 0.93f};
// The function's and the key's columns (fractions of a row).
constexpr float kKeyColumn = 0.6f;

}  // namespace

std::string_view BoundName(const InputButton& binding) {
  return binding.mouse ? engine::MouseButtonName(binding.button) : engine::KeyName(binding.button);
}

// The menu.

void ControlsMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->anchorMin = panel->anchorMax = {0.5f, 0.5f};
  panel->sizeDelta = {560, 560};
  panel->background = kPanel;
  AddTitle(*panel, "Title", 10)->SetText("Controls");
  auto* header = panel->Add<ui::Element>("Header");
  header->SetFixed(16, 44, 528, 24);
  // The header's 528 units split at the same fraction as a row does, here at 0.6 * 528 = 316.8, so
  // one constant moves captions and row texts together.
  frames::Column(*header, "Function", 0, kKeyColumn)->SetText("Function");
  frames::Column(*header, "Key", kKeyColumn, 1)->SetText("Key");
  auto* scroll = panel->Add<ui::ScrollView>("List");
  scroll->SetFixed(16, 70, 528, 420);
  scroll->background = {0, 0, 0, 0.25f};
  contentPanel = scroll;
  auto* defaults = panel->Add<ui::Button>("Defaults", "Defaults", [this] { Defaults(); });
  // Three buttons of 160 with gaps of 24 span 16 to 176, 200 to 360 and 384 to 544, which leaves
  // the same margin of 16 at the right of the 560 wide panel.
  defaults->SetFixed(16, 506, 160, 36);
  auto* confirm = panel->Add<ui::Button>("Confirm", "Confirm", [this] { Confirm(); });
  confirm->SetFixed(200, 506, 160, 36);
  // Back keeps the changes in effect, unwritten until a later Confirm.
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->SetFixed(384, 506, 160, 36);
}

ClButton* ControlsMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClControlButton>();
}

void ControlsMenu::FillButtons() {
  for (const InputButton& b : clManager().buttonInput) {
    auto info = std::make_shared<ControlInfo>();
    // Binding() uses this index as a position in the same list, so the entry at position i has to
    // carry index i.
    info->buttonInput = b.index;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void ControlsMenu::RemapPanel(InputType binding) {
  if (currentRemapPanel) return;  // one capture at a time
  // The qualified name is needed because inside this class RemapPanel alone means the method.
  auto* panel = host->ShowPanel<qw::RemapPanel>(this, remapPanel);
  currentRemapPanel = panel;
  panel->Initialize(*this, binding);
}

void ControlsMenu::Confirm() {
  clManager().Prefs().Save();
  ShowMainMenu();
}

// Unlike a single remap, this is written at once, without Confirm. The rows are made again last,
// so that they read the restored bindings.
void ControlsMenu::Defaults() {
  for (InputButton& b : clManager().buttonInput) b.SetDefault();
  clManager().Prefs().Save();
  ClearButtons();
  FillButtons();
}

// A row.

void ClControlButton::BuildTemplate(ui::Element& parent) {
  buttonTransform = frames::Row(parent, "ControlButton", 30, button);
  button->onClick.push_back([this] { ShowActionMenu(); });
  functionLabel = frames::Column(*buttonTransform, "Function", 0, kKeyColumn);
  buttonLabel = frames::Column(*buttonTransform, "Key", kKeyColumn, 1);
}

// The result points into the manager's list: use it at once and don't keep it, since a list that
// grows may move its entries.
InputButton* ClControlButton::Binding() const {
  if (!controlInfo) return nullptr;
  auto& list = ui->clManager().buttonInput;
  const auto i = static_cast<size_t>(controlInfo->buttonInput);
  return i < list.size() ? &list[i] : nullptr;
}

void ClControlButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  controlInfo = std::static_pointer_cast<ControlInfo>(info);
  const InputButton* b = Binding();
  if (!b) return;
  functionLabel->SetText(b->functionName);
  buttonLabel->SetText(std::string(BoundName(*b)));
  // A mouse binding is changed only by Defaults.
  if (b->mouse) button->interactable = false;
}

void ClControlButton::RefreshActions() {
  actions->emplace_back(ButtonIndex::ControlButton, MyCallbackReturnBool{},
                        MyCallback<>([this] { RemapAction(); }));
  actions->emplace_back(ButtonIndex::ControlButton, MyCallbackReturnBool{},
                        MyCallback<>([this] { SetDefaultAction(); }));
}

void ClControlButton::RemapAction() {
  if (!controlInfo) return;
  // With another kind of menu current, the cast gives null and nothing opens.
  if (auto* menu = dynamic_cast<ControlsMenu*>(ui->currentMenu.Get()))
    menu->RemapPanel(controlInfo->buttonInput);
}

void ClControlButton::SetDefaultAction() {
  // The default is set before the refresh, so that the refreshed rows show it.
  if (InputButton* b = Binding()) b->SetDefault();
  ui->RefreshListMenu<ControlsMenu>();
}

// The capture panel.

void RemapPanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {0.5f, 0.5f};
  root->sizeDelta = {380, 150};
  root->background = {0.1f, 0.12f, 0.16f, 0.98f};
  prompt = root->Add<ui::Label>("Prompt");
  prompt->SetFixed(20, 20, 340, 60);
  prompt->centered = true;
  auto* cancel = root->Add<ui::Button>("Cancel", "Cancel", [this] { Cancel(); });
  cancel->SetFixed(120, 96, 140, 34);
}

void RemapPanel::Initialize(ControlsMenu& menu, InputType binding) {
  controlsMenu = &menu;
  buttonInput = binding;
  const auto i = static_cast<size_t>(binding);
  const auto& list = clManager().buttonInput;
  prompt->SetText("Press a key for " + (i < list.size() ? list[i].functionName : std::string()));
  // Every key of the frame comes here first, Escape included.
  root->onKey = [this](engine::Key key) { GetInput(key); };
  if (ui::Canvas* c = root->canvas()) c->keyCapture = root;
}

// The order matters: the key is bound before the refill, so the new rows read it. If the menu is
// already gone, the binding still changes and only the refill is skipped.
void RemapPanel::GetInput(engine::Key key) {
  auto& list = clManager().buttonInput;
  const auto i = static_cast<size_t>(buttonInput);
  if (i < list.size()) list[i].SetKey(static_cast<int>(key));
  if (ControlsMenu* menu = controlsMenu.Get()) menu->Refill();
  Cancel();
}

}  // namespace qw
