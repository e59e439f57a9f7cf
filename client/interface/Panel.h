// The windows that are not menus. A Panel is a window component on an
// object of its own, its elements on the panel layer above the menus; one
// that belongs to a menu closes with it (MenuHost::ShowPanel). A
// ModalWindow is a panel on the modal layer, with a title, a close control
// and a content area, that takes the pointer and Tab from everything below
// it. A ModalPanel made without a parent element wraps itself in a modal
// window of its own (the builder's file, layers and template dialogs);
// made under a parent it is part of a larger screen. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace qw {

class Menu;
class MenuHost;

class Panel : public engine::Component {
 public:
  MenuHost* host = nullptr;
  // The menu the panel belongs to; none for a panel beside the game.
  engine::Handle<Menu> owner;
  // The panel's rectangle, a top-level element of the tree.
  ui::Element* root = nullptr;

  // Builds the panel's elements under root (its template).
  virtual void BuildTemplate() {}
  // Destroys the panel: its object and its elements.
  void Cancel();

 protected:
  void OnDestroy() override;

 private:
  friend class MenuHost;
  // The tree its elements live in, kept as long as they are.
  std::shared_ptr<ui::Canvas> canvas_;
};

class ModalWindow : public Panel {
 public:
  ui::Element* contentT = nullptr;
  ui::Label* windowTitle = nullptr;
  ui::Button* closeButton = nullptr;
  void BuildTemplate() override;
  void SetTitle(const std::string& title);
};

class ModalPanel : public engine::Component {
 public:
  MenuHost* host = nullptr;
  engine::Handle<Menu> owner;
  // The panel's own rectangle.
  ui::Element* mTransform = nullptr;
  // The window made for it, when it was made without a parent.
  engine::Handle<ModalWindow> modalWindow;

  // Builds the panel's elements under mTransform.
  virtual void BuildTemplate() {}
  // The creation hook: without a parent the panel moves into the content
  // area of a modal window of its own, taking its layout.
  virtual void OnCreated();
  // Closes the window with the panel in it (or the panel alone).
  void Close();
  // The window's title (nothing without a window).
  void SetWindowTitle(const std::string& title);

 protected:
  void OnDestroy() override;

 private:
  friend class MenuHost;
  std::shared_ptr<ui::Canvas> canvas_;
  // The rectangle while it has no parent yet.
  std::unique_ptr<ui::Element> detached_;
};

}  // namespace qw
