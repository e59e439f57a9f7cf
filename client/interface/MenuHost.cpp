/*
 * Makes menus and panels and keeps track of which are open. A menu or panel gets its object first,
 * then its host, canvas and root element, then Adopt, and only then BuildTemplate, which can rely
 * on all of these. Menus replace one another through currentMenu, while panels are held in a list
 * of handles that may go empty when their objects are destroyed.
 */
#include "client/interface/MenuHost.h"

#include "client/interface/ActionMenu.h"
#include "engine/core/Scene.h"

namespace qw {

// Calling it again takes the new scene but keeps a canvas and interface object that still exist.
void MenuHost::InitHost(engine::GameObject& on) {
  scene_ = on.scene();
  if (!canvas_) canvas_ = std::make_shared<ui::Canvas>();
  if (!uiObject_) uiObject_ = scene_->CreateObject("Interface");
}

engine::GameObject* MenuHost::MakeObject(const std::string& name, engine::Component* owner) {
  engine::GameObject* parent = owner ? owner->gameObject() : uiObject_.Get();
  return scene_->CreateObject(name, parent ? parent->transform() : nullptr);
}

Menu* MenuHost::Instantiate(const std::string& templateName) {
  // A menu whose template is not built leaves the open one as it is.
  if (!templates_.Has(templateName)) return nullptr;
  // The old menu closes before the new one exists, so its close code still finds itself in
  // currentMenu.
  CloseCurrentMenu(false);
  DestroyActionMenu();
  clientCursor = true;
  engine::GameObject* o = MakeObject(templateName);
  Menu* menu = templates_.Make(templateName, *o);
  menu->host = this;
  menu->AttachCanvas(canvas_);
  menu->root = canvas_->root().Add<ui::Element>(templateName);
  menu->root->layer = ui::layers::Menu;
  Adopt(*menu);
  menu->BuildTemplate();
  // Set after BuildTemplate but before ShowMenu calls Initialize, so a menu is already current
  // when its arguments arrive.
  currentMenu = menu;
  return menu;
}

void MenuHost::CloseCurrentMenu(bool manual) {
  if (Menu* m = currentMenu.Get()) m->CloseMenu(manual);
}

void MenuHost::DestroyCurrentMenu(const std::string& menuID) {
  // Closes through DestroyMenu with manual false, and does nothing when no menu is open or
  // CanDestroy refuses the identifier.
  if (Menu* m = currentMenu.Get(); m && m->CanDestroy(menuID)) m->DestroyMenu(false);
}

void MenuHost::PlacePanel(Panel& panel, Menu* owner, const std::string& name) {
  panel.host = this;
  panel.owner = engine::Handle<Menu>(owner);
  panel.canvas_ = canvas_;
  panel.root = canvas_->root().Add<ui::Element>(name);
  panel.root->layer = ui::layers::Panel;
  Adopt(panel);
  panel.BuildTemplate();
  if (owner) owner->panels.emplace_back(&panel);
  // Handles of destroyed panels are dropped here, whenever another panel is placed, so the list
  // does not grow with each panel ever shown.
  std::erase_if(panels_, [](const engine::Handle<Panel>& p) { return !p.Get(); });
  panels_.emplace_back(&panel);
}

void MenuHost::PlaceModalPanel(ModalPanel& panel, Menu* owner, const std::string& name,
                               ui::Element* parent) {
  panel.host = this;
  panel.owner = engine::Handle<Menu>(owner);
  panel.canvas_ = canvas_;
  if (parent) {
    panel.mTransform = parent->Add<ui::Element>(name);
  } else {
    // Without a parent the element belongs to the panel itself until OnCreated runs, so mTransform
    // is valid during BuildTemplate in both cases.
    panel.detached_ = std::make_unique<ui::Element>(name);
    panel.mTransform = panel.detached_.get();
  }
  Adopt(panel);
  panel.BuildTemplate();
  panel.OnCreated();
}

bool MenuHost::PanelOpen(const Panel* except) const {
  // A panel counts as open only while its object lives and its root is set; stale handles are
  // passed over.
  for (const auto& p : panels_)
    if (const Panel* panel = p.Get(); panel && panel->root && panel != except) return true;
  return false;
}

void MenuHost::DrawTree(float width, float height) {
  canvas_->SetSize(width, height);
  // Capture mode: the capturing panel hears every key pressed this frame.
  if (const engine::InputState* in = input(); in && canvas_->KeysCaptured())
    for (int k = 1; k < engine::kKeyCount; ++k)
      if (in->GetKeyDown(static_cast<engine::Key>(k)) && canvas_->keyCapture->onKey)
        canvas_->keyCapture->onKey(static_cast<engine::Key>(k));
  canvas_->Draw();
}

}  // namespace qw
