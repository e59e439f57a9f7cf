/*
 * Shows a live copy of the touch controls and lets the player rearrange it. The preview itself
 * holds the layout being edited: dragging and the scale slider change its buttons directly, and
 * Save reads positions and scales back from them into one preference string. Pressing a button
 * opens the scale panel for it, replacing the one that was open. Menu and panel reach the preview
 * through handles and do nothing when it is gone.
 */
#include "client/interface/CustomizeMenu.h"

#include <imgui.h>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "foundation/PrefsKey.h"
#include "foundation/UtilMath.h"

namespace qw {

namespace {

// The screen the layout is made for.
engine::Vector2 ScreenSize(const ui::Canvas& c) {
  // The window's size in pixels is preferred; the canvas size stands in when there is no window.
  // The preview and the saved resolution both come from here, so they describe the same screen.
  if (const engine::Window* w = ClManager::platform().window)
    return {static_cast<float>(w->width()), static_cast<float>(w->height())};
  return {c.width(), c.height()};
}

}  // namespace

void CustomizeMenu::BuildTemplate() {
  auto* bar = root->Add<ui::Element>("Panel");
  bar->anchorMin = bar->anchorMax = {0.5f, 0.5f};
  bar->sizeDelta = {520, 96};
  bar->background = {0.06f, 0.08f, 0.11f, 0.9f};
  AddTitle(*bar, "Title", 6, 24)->SetText("Drag a button to move it; press it to scale it");
  // Each caption is paired with the method it runs. With a width of 150 and a step of 165 the
  // buttons start at 20, 185 and 350 and end at 500, inside the bar's 520.
  const std::pair<const char*, void (CustomizeMenu::*)()> controls[] = {
      {"Save", &CustomizeMenu::Save},
      {"Cancel", &CustomizeMenu::Cancel},
      {"Default", &CustomizeMenu::Default}};
  float x = 20;
  for (auto [name, op] : controls) {
    auto* b = bar->Add<ui::Button>(name, name, [this, op = op] { (this->*op)(); });
    b->SetFixed(x, 44, 150, 36);
    x += 165;
  }
}

void CustomizeMenu::Initialize() {
  Menu::Initialize();
  InitializeMobileInput();
}

void CustomizeMenu::InitializeMobileInput() {
  auto* input = host->MakeObject("MobileInput")->AddComponent<MobileInput>();
  host->Adopt(*input);
  mobileInput = input;
  const engine::Vector2 screen = ScreenSize(canvas());
  input->Initialize(nullptr, static_cast<int>(screen.x), static_cast<int>(screen.y));
  input->RemoveJoysticks();
  // The lambda takes i by value, since it runs long after the loop has ended.
  for (int i = 0; i < kMobileButtonCount; ++i)
    input->Button(i).image->onPointer = [this, i](ui::PointerEvent& e) {
      using Type = ui::PointerEvent::Type;
      // A press selects the button for scaling, and a drag moves it. The begin and end of a drag
      // change nothing but are still marked used; other events are left unused.
      if (e.type == Type::Down)
        DragButtonSelected(i);
      else if (e.type == Type::Drag)
        DragButtonDragged(i, e.position);
      else if (e.type != Type::BeginDrag && e.type != Type::EndDrag)
        return;
      e.used = true;
    };
}

void CustomizeMenu::DragButtonSelected(int buttonIndex) { CustomizePanel(buttonIndex); }

// The button's position becomes the snapped pointer position itself; the offset at which the
// button was grabbed is not kept.
void CustomizeMenu::DragButtonDragged(int buttonIndex, engine::Vector2 pointer) {
  if (MobileInput* input = mobileInput.Get())
    input->Button(buttonIndex).SetPosition({Util::Snap(pointer.x, 10), Util::Snap(pointer.y, 10)});
}

void CustomizeMenu::CustomizePanel(int buttonIndex) {
  DestroyCustomizePanel();
  auto* panel = host->ShowPanel<qw::CustomizePanel>(this, customizePanel);
  currentCustomizePanel = panel;
  panel->Initialize(*this, buttonIndex);
}

void CustomizeMenu::DestroyCustomizePanel() {
  // Cancel closes the panel only; the scale already applied to the preview stays.
  if (qw::CustomizePanel* p = currentCustomizePanel.Get()) p->Cancel();
  currentCustomizePanel = {};
}

void CustomizeMenu::Save() {
  MobileInput* input = mobileInput.Get();
  if (!input) return;
  ButtonCustomizations layout;
  layout.version = std::string(MobileInput::controlsVersion);
  const engine::Vector2 screen = ScreenSize(canvas());
  layout.xResolution = static_cast<int>(screen.x);
  layout.yResolution = static_cast<int>(screen.y);
  // An entry holds x, y and scale but no button name, so its place in the list is what ties it to
  // a button. The order of selectableInput must therefore stay the same between saving and
  // loading.
  for (const MobileButton& b : input->selectableInput)
    layout.customizations.push_back({b.Position().x, b.Position().y, b.Scale()});
  engine::Prefs& prefs = clManager().Prefs();
  prefs.SetString(PrefsKey::buttonCustomizations, layout.ToJsonText());
  prefs.Save();
  ShowMainMenu();
}

void CustomizeMenu::Cancel() { ShowMainMenu(); }

void CustomizeMenu::Default() {
  clManager().Prefs().DeleteKey(PrefsKey::buttonCustomizations);
  // The preview is discarded and built anew, not reset button by button, so the open scale panel
  // goes with it.
  CleanUp();
  InitializeMobileInput();
}

void CustomizeMenu::CleanUp() {
  DestroyCustomizePanel();
  if (MobileInput* input = mobileInput.Get()) {
    // Its elements go now, so the new copy is the only one hit.
    if (input->root) input->root->Destroy();
    // The element is destroyed, so the pointer is cleared before the component itself goes.
    input->root = nullptr;
    gameObject()->scene()->Destroy(input->gameObject());
  }
  mobileInput = {};
}

// The preview is an object of its own, made through the host, so it is removed here before the
// menu goes.
void CustomizeMenu::DestroyMenu(bool manual) {
  CleanUp();
  GameMenu::DestroyMenu(manual);
}

// The scale panel.

void CustomizePanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {0.5f, 0.5f};
  root->sizeDelta = {340, 110};
  root->anchoredPosition = {0, -130};  // above the menu's own controls
  root->background = {0.1f, 0.12f, 0.16f, 0.96f};
  auto* title = root->Add<ui::Label>("Title", "Scale");
  title->SetFixed(14, 8, 200, 24);
  slider = root->Add<ui::RawElement>("Slider", [this](const ui::Rect& r) {
    ImGui::SetCursorScreenPos({r.x, r.y});
    ImGui::SetNextItemWidth(r.width);
    // The slider returns true only in a frame in which its value changed, so an untouched slider
    // leaves the button's scale alone. The ## prefix gives it an identifier without a visible
    // label.
    if (ImGui::SliderFloat("##scale", &sliderValue, kMin, kMax, "%.1f")) Slider();
  });
  slider->SetFixed(14, 40, 312, 26);
  auto* close = root->Add<ui::Button>("Close", "Done", [this] { Cancel(); });
  close->SetFixed(120, 74, 100, 28);
}

void CustomizePanel::Initialize(CustomizeMenu& owner, int buttonIndex) {
  menu = &owner;
  button = buttonIndex;
  // The slider starts from the button's present scale, so opening the panel changes nothing.
  if (MobileInput* input = owner.mobileInput.Get()) sliderValue = input->Button(button).Scale();
}

void CustomizePanel::Slider() {
  CustomizeMenu* owner = menu.Get();
  MobileInput* input = owner ? owner->mobileInput.Get() : nullptr;
  // The index is -1 until Initialize has run, hence the range check.
  if (!input || button < 0 || button >= kMobileButtonCount) return;
  input->Button(button).SetScale(Util::Snap(sliderValue, 0.1f));
}

}  // namespace qw
