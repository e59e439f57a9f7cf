/*
 * Shows the editor of the first selected object and swaps it when the selection changes. The
 * manager's selection event leads to OnSelectionChange, which calls Rebuild; Rebuild clears the
 * scroll view and fills it with the editor that MakeEditor returns. Frame then refreshes and
 * measures that editor.
 */
#include "builder/inspect/InspectorPanel.h"

#include "builder/EditorManager.h"
#include "world/Serialized.h"

namespace qw::builder::inspect {

InspectorPanel::InspectorPanel() : ui::Element(kName) {
  layer = ui::layers::Panel;
  anchorMin = {1, 0};
  anchorMax = {1, 1};
  pivot = {1, 0};
  anchoredPosition = {-4, 48};
  sizeDelta = {kWidth, -96};
  background = {0.12f, 0.12f, 0.14f, 0.92f};
  windowTitleText = Add<ui::Label>("windowTitleText");
  windowTitleText->wrap = false;
  windowTitleText->anchorMin = {0, 0};
  windowTitleText->anchorMax = {1, 0};
  windowTitleText->pivot = {0, 0};
  windowTitleText->anchoredPosition = {6, 4};
  windowTitleText->sizeDelta = {-12, 24};
  scrollContent = Add<ui::ScrollView>("scrollContent");
  scrollContent->anchorMin = {0, 0};
  scrollContent->anchorMax = {1, 1};
  scrollContent->pivot = {0, 0};
  scrollContent->anchoredPosition = {0, 30};
  scrollContent->sizeDelta = {0, -30};
  scrollContent->layout.padding = 2;
}

InspectorPanel::~InspectorPanel() {
  *alive_ = false;
  // The manager may already be gone, and subscription_ is 0 when Create found none to listen to.
  if (EditorManager* m = EditorManager::Current(); m && subscription_)
    m->OnSelectionChange.Remove(subscription_);
}

InspectorPanel* InspectorPanel::Create(ui::Element& root) {
  auto* panel = root.Add<InspectorPanel>();
  if (EditorManager* m = EditorManager::Current()) {
    std::weak_ptr<bool> alive = panel->alive_;
    // The callback holds a bare panel pointer, so it asks the shared flag first; a call that
    // arrives after the panel's destructor has run does nothing.
    panel->subscription_ = m->OnSelectionChange.Add([panel, alive] {
      if (auto a = alive.lock(); a && *a) panel->OnSelectionChange();
    });
  }
  return panel;
}

InspectorPanel* InspectorPanel::Of(const ui::Element& root) {
  for (const auto& c : root.children())
    if (auto* p = dynamic_cast<InspectorPanel*>(c.get()); p && !p->destroyed()) return p;
  return nullptr;
}

void InspectorPanel::OnSelectionChange() {
  EditorManager* m = EditorManager::Current();
  engine::GameObject* first = m ? m->ActiveSceneObject() : nullptr;
  // An unchanged null selection still goes on to Rebuild while an editor is shown, so that the
  // leftover editor is removed.
  if (first == currentSelection.Get() && (first || !Editor())) return;
  currentSelection = first;
  Rebuild(first);
}

BaseEditor* InspectorPanel::Editor() const {
  for (const auto& c : scrollContent->children())
    if (!c->destroyed())
      if (auto* e = dynamic_cast<BaseEditor*>(c.get())) return e;
  return nullptr;
}

void InspectorPanel::Rebuild(engine::GameObject* o) {
  // Destroyed children can stay in the list for a while, which is why Editor() skips them and
  // finds the new one.
  for (const auto& c : scrollContent->children()) c->Destroy();
  if (!o) {
    windowTitleText->SetText("");
    return;
  }
  windowTitleText->SetText(o->name());
  std::string type = "pb_TemplateEditor";
  if (auto* s = o->GetComponent<Serialized>())
    if (auto record = s->Parameters()) type = record->EditorType();
  auto* editor = static_cast<BaseEditor*>(scrollContent->AddChild(MakeEditor(type)));
  // The rows must exist before Fit can add up their heights.
  editor->InitializeGUI(o);
  editor->Fit();
}

void InspectorPanel::Frame() {
  BaseEditor* e = Editor();
  if (!e) return;
  e->OnFrame();
  e->Fit();
}

}  // namespace qw::builder::inspect
