/*
 * Shows one posed character at a time and plays the chosen grip on it. Both paths end in
 * UpdateGripAnimation: a new character first switches the active objects, then gets the current
 * grip. No choice is stored here, as the dropdowns are looked up by name and read again on each
 * call.
 */
#include "builder/EquipablePoser.h"

#include "engine/core/GameObject.h"

namespace qw::builder {

namespace {
ui::Dropdown* FindDropdown(const engine::Handle<InterfaceRoot>& ui, const char* name) {
  InterfaceRoot* root = ui.Get();
  return root ? root->canvas().root().Find<ui::Dropdown>(name) : nullptr;
}
}  // namespace

ui::Dropdown* EquipablePoser::poserDropdown() const { return FindDropdown(ui, kPoserDropdown); }
ui::Dropdown* EquipablePoser::gripDropdown() const { return FindDropdown(ui, kGripDropdown); }

void EquipablePoser::Start() {
  if (ui::Dropdown* d = poserDropdown()) {
    d->ClearOptions();
    // An empty handle still adds a blank option, so option i keeps matching entry i.
    for (const auto& a : poserAnimators)
      d->AddOption(a.Get() ? a.Get()->gameObject()->name() : std::string());
  }
  if (ui::Dropdown* d = gripDropdown()) {
    d->ClearOptions();
    for (const char* name : kGripNames) d->AddOption(name);
  }
}

engine::Animator* EquipablePoser::Chosen() const {
  const ui::Dropdown* d = poserDropdown();
  const int i = d ? d->value() : -1;
  if (i < 0 || i >= static_cast<int>(poserAnimators.size())) return nullptr;
  return poserAnimators[static_cast<size_t>(i)].Get();
}

void EquipablePoser::UpdatePoser() {
  engine::Animator* chosen = Chosen();
  // Without a valid choice chosen is null, which deactivates every character.
  for (const auto& h : poserAnimators)
    if (engine::Animator* a = h.Get()) a->gameObject()->SetActive(a == chosen);
  UpdateGripAnimation();
}

void EquipablePoser::UpdateGripAnimation() {
  engine::Animator* a = Chosen();
  const ui::Dropdown* d = gripDropdown();
  const int grip = d ? d->value() : -1;
  if (!a || grip < 0 || grip >= static_cast<int>(kGripNames.size())) return;
  // The value is set before the trigger, so the switch starts with the new grip.
  a->SetInteger("grip", grip);
  a->SetTrigger("startSwitch");
}

}  // namespace qw::builder
