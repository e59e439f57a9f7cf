// The client interface of one game scene: the interface tree (Canvas) and
// its drawing, the menu bookkeeping of the client manager (one current
// menu, one context action menu, one text panel; ShowMenu with typed
// arguments from the template registry), the game- and inventory-message
// boxes, the countdown timer, progress bar and counter, the loading window
// and the pointer. It lives on the client manager's object; the client core
// reaches it as its ClientInterface and the scene manager as its
// InterfaceService. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ClientInterface.h"
#include "client/interface/MainCamera.h"
#include "client/interface/Menu.h"
#include "client/interface/MenuRegistry.h"
#include "client/interface/NotBuiltYet.h"
#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "engine/net/PingProbe.h"
#include "world/InterfaceService.h"

namespace qw {

class ActionMenu;
class TextPanel;
class TimerDisplay;
class ProgressBar;
class CounterDisplay;
class MountLines;

class InterfaceManager : public engine::Component,
                         public UnbuiltInterface,
                         public InterfaceService {
 public:
  static constexpr int messageLimit = 6;
  // Seconds a message line stays (the line template's lifetime).
  static constexpr float messageLifetime = 12;

  // Makes the interface on the manager's object and returns it (the factory
  // of ClManager::platform().makeInterface).
  static ClientInterface* Create(ClManager& clManager);

  ClManager& clManager() const { return *clManager_; }
  ui::Canvas& canvas() const { return *canvas_; }
  MenuRegistry& templates() { return templates_; }
  engine::GameObject* uiObject() const { return uiObject_.Get(); }

  // The probes the server browser pings with; tests replace it.
  std::function<std::unique_ptr<engine::PingProbe>(const std::string&, uint16_t)> pingProbe =
      engine::StartPingProbe;

  engine::Handle<Menu> currentMenu;
  engine::Handle<ActionMenu> currentActionMenu;
  engine::Handle<TextPanel> currentPanel;
  engine::Handle<TimerDisplay> timer;
  engine::Handle<ProgressBar> progressBar;
  engine::Handle<CounterDisplay> counter;
  ui::Element* gameMessageBox = nullptr;
  ui::Element* inventoryMessageBox = nullptr;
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
  // Refills the current menu when it is of kind T.
  template <class T>
  void RefreshListMenu() {
    if (auto* m = dynamic_cast<T*>(currentMenu.Get())) m->Refill();
  }

  // Context action menus.
  void DestroyActionMenu() override;
  ActionMenu* ButtonActionMenu(ClActionable* target);
  ActionMenu* EntityActionMenu(ClActionable* target = nullptr);
  void ClearHighlightEntity();

  // Openers (no arguments unless named).
  void ShowChatGlobalMenu() override;
  void ShowChatLocalMenu() override;
  void ShowChatHistoryMenu() override;
  void ShowMainMenu() override;
  void ShowFeedbackMenu() override;
  void ShowPauseMenu() override;
  void ShowRegisterMenu() override;
  void RegisterFail() override;
  void ShowTextMenu(const TextMenuArgs& args) override;
  void ShowOptionMenu(const OptionMenuArgs& args) override;
  void ShowInputMenu(const InputMenuArgs& args) override;
  void ShowOpenURLMenu(const OpenURLMenuArgs& args) override;
  void ShowTextPanel(const std::string& menuID, const std::string& text,
                     const std::string& options) override;
  void DestroyTextPanel(const std::string& menuID) override;
  void DestroyCurrentMenu(const std::string& menuID) override;
  void ShowTimer(float seconds) override;
  void DestroyTimer() override;
  void Counter(int32_t count) override;
  void StopCounter() override;
  // Starts the local player's progress bar; DestroyProgressBar removes it.
  void StartProgress(float duration) override;
  void DestroyProgressBar() override;
  OpenMenu CurrentMenu() const override;
  // The cancel key: an action menu first, else the current menu (manual),
  // else the pause menu.
  void CancelKey() override;
  // Hides or shows both message boxes (the inventory box follows the game
  // box).
  void ToggleChat() override;

  // The local player and the main camera that follows it.
  MainCamera* mainCamera() const { return camera_.Get(); }
  // The scene's main camera, made when there is none yet (the registration
  // preview needs it before the local player arrives). A new one takes over
  // the window's current view.
  MainCamera* FindOrCreateCamera();
  void StartLocalPlayer(ShPlayer& player) override;
  void ResetCamera() override;
  void CycleCamera() override;
  bool CameraFirstPerson() const override;
  void Screenshot() override;
  bool MenuOpen() const override { return currentMenu.Get() != nullptr; }
  bool ActionMenuOpen() const override;
  bool PointerWanted() const override;
  bool KeysCaptured() const override { return canvas_->KeysCaptured(); }
  bool PointerOverInterface() const override { return canvas_->PointerOverInterface(); }
  void ShowEntityActionMenu(ClActionable* target) override { EntityActionMenu(target); }
  // The main camera's view once it follows a player or shows the
  // registration preview; null before.
  engine::Camera* ViewCamera() const override;
  engine::Camera* OverlayCamera() const override;
  float ZoomFactor() const override;
  std::optional<engine::Vector2> ViewportPoint(engine::Vector3 world) const override;

  // One hit-direction marker for a hit from that world angle (radians).
  void StartDamageMarker(float angle) override;

  void AddGameMessageLine(const std::string& richText) override;
  // A line of the inventory box: "{amount} {name}", red when the amount is
  // 0 or less, else green.
  void ShowInventoryMessage(const std::string& itemName, int amount) override;

  void Draw(int width, int height) override;

  // Items.
  void ShowProcessMenu(ShProcessor& processor) override;
  bool RefreshProcessMenu() override;
  void PlayerConsumeSound(int consumableType) override;
  void PlayerEquipSound() override;
  void PlayerClickSound() override;

  // The mount's lines (health, ammunition) that transport zones highlight.
  engine::Handle<MountLines> mountLines;
  void UpdateMountHealth() override;
  void SetSecondaryAmmo(const std::string& text) override;
  HudText* MountAmmoText() override;
  HudText* MountHealthText() override;

  // InterfaceService.
  std::unique_ptr<LoadingWindow> CreateLoadingWindow(engine::GameObject* uiRect) override;
  void UnlockCursor() override { clientCursor = true; }
  bool IsTextFieldSelected() const override { return canvas_->TextFieldSelected(); }

  // The object a panel or indicator is made on, under the interface's.
  engine::GameObject* MakeObject(const std::string& name);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Menu* Instantiate(const std::string& templateName);
  engine::Routine DamageMarker(float angle);
  MountLines& Lines();
  void AddLine(ui::Element* box, std::unique_ptr<ui::Label> line);
  void RegisterTemplates();

  ClManager* clManager_ = nullptr;
  std::shared_ptr<ui::Canvas> canvas_;
  MenuRegistry templates_;
  engine::Handle<engine::GameObject> uiObject_;
  int lineCount_ = 0;
  engine::Handle<MainCamera> camera_;
};

// Installs the interface's factory for every client manager made later.
void InstallClientInterface();

}  // namespace qw
