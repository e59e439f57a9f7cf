/*
 * Fills the dialog with toggles from the current scene manager when it is created, and leaves it
 * empty without one. Each toggle writes its change straight back to the category, so there is
 * nothing to apply on closing.
 */
#include "builder/LayersDialog.h"

#include "world/SceneManager.h"

namespace qw::builder {

void LayersDialogToggle::Initialize(LayerType& layerType, ui::Element& parent) {
  toggle = parent.Add<ui::Toggle>("Layer", layerType.name);
  toggle->sizeDelta = {0, 28};
  // Set before listening, so showing the state reports no change.
  toggle->SetIsOn(layerType.visible);
  // The callback keeps a copy of the name and neither this nor layerType, because OnCreated uses a
  // temporary LayersDialogToggle that is gone after the call.
  const std::string name = layerType.name;
  toggle->onValueChanged = [name](bool on) {
    // Looked up at the change: the scene manager owns the categories.
    if (SceneManager* sm = SceneManager::Current())
      for (LayerType& t : sm->layerTypes)
        if (t.name == name) {
          t.ChangeSetting(on);
          // If two categories share a name, only the first one changes.
          break;
        }
  };
}

void LayersDialog::BuildTemplate() {
  scrollContent = mTransform->Add<ui::ScrollView>("Layers");
  scrollContent->SetStretch();
  scrollContent->background = {0, 0, 0, 0.25f};
}

void LayersDialog::OnCreated() {
  ModalPanel::OnCreated();
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  for (LayerType& t : sm->layerTypes) LayersDialogToggle().Initialize(t, *scrollContent);
}

std::vector<ui::Toggle*> LayersDialog::Toggles() const {
  std::vector<ui::Toggle*> out;
  for (const auto& c : scrollContent->children())
    if (auto* t = dynamic_cast<ui::Toggle*>(c.get()); t && !t->destroyed()) out.push_back(t);
  return out;
}

}  // namespace qw::builder
