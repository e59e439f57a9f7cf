// What a menu, its panels and its list buttons need of the interface they
// live in, with the bookkeeping of one current menu: the interface tree
// (canvas and theme), the keys of the frame, the menu templates, the object
// under which menus and panels are made, the cursor, and the panels open.
// No client manager: the game's interface (InterfaceManager) is one host
// and adds the game's reach (GameMenu.h); a scene without a client manager,
// such as the world builder's, has its own (InterfaceRoot). Main thread
// only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/interface/Menu.h"
#include "client/interface/MenuRegistry.h"
#include "client/interface/Panel.h"
#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Input.h"
#include "engine/log/Log.h"

namespace qw {

class ActionMenu;
class ClActionable;

class MenuHost {
 public:
  MenuHost() = default;
  virtual ~MenuHost() = default;
  MenuHost(const MenuHost&) = delete;
  MenuHost& operator=(const MenuHost&) = delete;

  ui::Canvas& canvas() const { return *canvas_; }
  const std::shared_ptr<ui::Canvas>& sharedCanvas() const { return canvas_; }
  ui::Theme& theme() const { return canvas_->theme; }
  MenuRegistry& templates() { return templates_; }
  engine::GameObject* uiObject() const { return uiObject_.Get(); }
  // The window's keys this frame; null without a window.
  virtual const engine::InputState* input() const { return input_; }
  void SetInput(const engine::InputState* input) { input_ = input; }

  engine::Handle<Menu> currentMenu;
  // Shown while a menu or the loading window exists.
  bool clientCursor = false;

  // Opens a menu from its template with its typed arguments: the current
  // menu closes (not manual), any action menu goes, the cursor shows, the
  // template is made, becomes current and is initialised. Null (logged)
  // when the template is unknown or not of kind M.
  template <class M, class... Args>
  M* ShowMenu(const std::string& templateName, const Args&... args) {
    Menu* made = Instantiate(templateName);
    M* menu = dynamic_cast<M*>(made);
    if (!menu) {
      if (made) made->DestroyMenu(false);
      engine::Log::Error("[CLIENT] No menu template {0}", templateName);
      return nullptr;
    }
    menu->Initialize(args...);
    return menu;
  }
  void CloseCurrentMenu(bool manual);
  // The server's close: only when the menu agrees to the identifier.
  void DestroyCurrentMenu(const std::string& menuID);

  // A panel on an object of its own, its elements on the panel layer above
  // the menus. With an owner it belongs to that menu and closes with it;
  // without one it stays until cancelled.
  template <class P>
  P* ShowPanel(Menu* owner, const std::string& name) {
    P* panel = MakeObject(name, owner)->template AddComponent<P>();
    PlacePanel(*panel, owner, name);
    return panel;
  }
  // A modal panel: built, then (OnCreated) wrapped in a modal window of
  // its own over everything, unless made under a parent element of a
  // larger screen. The window belongs to the owner as its panels do.
  template <class P>
  P* ShowModalPanel(Menu* owner, const std::string& name, ui::Element* parent = nullptr) {
    P* panel = MakeObject(name, owner)->template AddComponent<P>();
    PlaceModalPanel(*panel, owner, name, parent);
    return panel;
  }
  // Any panel open (a menu's, a modal window, one beside the game), but
  // the one excepted.
  bool PanelOpen(const Panel* except = nullptr) const;

  // Hooks the game's interface fills; a host without a game leaves them.
  virtual void DestroyActionMenu() {}
  virtual ActionMenu* ButtonActionMenu(ClActionable*) { return nullptr; }
  virtual ActionMenu* CurrentActionMenu() const { return nullptr; }
  // The back step of the settings-like menus.
  virtual void ShowBackMenu() {}
  // A menu, panel or list button just made: the game's interface gives it
  // its reach to the client manager.
  virtual void Adopt(engine::Component&) {}

  // The object a menu, panel or indicator is made on: under the owner's
  // object, else under the interface's.
  engine::GameObject* MakeObject(const std::string& name, engine::Component* owner = nullptr);

  // Lays out and draws the tree for a screen of that size; the element in
  // capture mode hears every key of the frame first.
  void DrawTree(float width, float height);

 protected:
  // Makes the canvas and the "Interface" object in the scene of `on`.
  void InitHost(engine::GameObject& on);
  Menu* Instantiate(const std::string& templateName);
  std::shared_ptr<ui::Canvas> canvas_;
  MenuRegistry templates_;
  engine::Handle<engine::GameObject> uiObject_;
  engine::Scene* scene_ = nullptr;

 private:
  void PlacePanel(Panel& panel, Menu* owner, const std::string& name);
  void PlaceModalPanel(ModalPanel& panel, Menu* owner, const std::string& name,
                       ui::Element* parent);
  const engine::InputState* input_ = nullptr;
  std::vector<engine::Handle<Panel>> panels_;
};

// A host of its own for a scene without a client manager (the world
// builder): a component whose object carries the menus and panels.
class InterfaceRoot : public engine::Component, public MenuHost {
 protected:
  void Awake() override { InitHost(*gameObject()); }
};

}  // namespace qw
