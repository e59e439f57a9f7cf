// The client interface of one game scene: the game's menu host (the
// interface tree and its drawing, one current menu with its panels, opened
// by ShowMenu with typed arguments from the template registry), the reach
// to the client manager it gives the game's menus, one context action menu,
// one text panel, the game- and inventory-message boxes, the countdown
// timer, progress bar and counter, the loading window and the pointer. It
// lives on the client manager's object; the client core reaches it as its
// ClientInterface and the scene manager as its InterfaceService. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ClientInterface.h"
#include "client/interface/GameMenu.h"
#include "client/interface/MainCamera.h"
#include "client/interface/MenuHost.h"
#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "engine/net/PingProbe.h"
#include "world/InterfaceService.h"

namespace qw {

class ActionMenu;
class CallPanel;
class TextPanel;
class TimerDisplay;
class ProgressBar;
class CounterDisplay;
class MountLines;
class HUD;
class MobileInput;
class VotePanel;

class InterfaceManager : public engine::Component,
                         public MenuHost,
                         public ClientInterface,
                         public InterfaceService {
 public:
  static constexpr int messageLimit = 6;
  // Seconds a message line stays (the line template's lifetime).
  static constexpr float messageLifetime = 12;

  // Makes the interface on the manager's object and returns it (the factory
  // of ClManager::platform().makeInterface).
  static ClientInterface* Create(ClManager& clManager);

  ClManager& clManager() const { return *clManager_; }
  const engine::InputState* input() const override;

  // The probes the server browser pings with; tests replace it.
  std::function<std::unique_ptr<engine::PingProbe>(const std::string&, uint16_t)> pingProbe =
      engine::StartPingProbe;

  engine::Handle<ActionMenu> currentActionMenu;
  engine::Handle<TextPanel> currentPanel;
  engine::Handle<TimerDisplay> timer;
  engine::Handle<ProgressBar> progressBar;
  engine::Handle<CounterDisplay> counter;
  ui::Element* gameMessageBox = nullptr;
  ui::Element* inventoryMessageBox = nullptr;

  // Refills the current menu when it is of kind T.
  template <class T>
  void RefreshListMenu() {
    if (auto* m = dynamic_cast<T*>(currentMenu.Get())) m->Refill();
  }

  // The host's hooks: the game's action menus, the back step (the pause
  // menu while a game runs, else the main menu) and the reach it gives.
  ActionMenu* ButtonActionMenu(ClActionable* target) override;
  ActionMenu* CurrentActionMenu() const override;
  void ShowBackMenu() override;
  void Adopt(engine::Component& made) override;

  // Context action menus.
  void DestroyActionMenu() override;
  ActionMenu* EntityActionMenu(ClActionable* target = nullptr, bool byLook = false);
  void ClearHighlightEntity();

  // Openers (no arguments unless named).
  void ShowChatGlobalMenu() override;
  void ShowChatLocalMenu() override;
  void ShowChatHistoryMenu() override;
  void ShowMainMenu() override;
  void ShowFeedbackMenu() override;
  void ShowPauseMenu() override;
  void ShowControlsMenu();
  void ShowSettingsMenu();
  void ShowCustomizeMenu();
  void ShowRegisterMenu() override;
  void RegisterFail() override;
  void ShowTextMenu(const TextMenuArgs& args) override;
  void ShowOptionMenu(const OptionMenuArgs& args) override;
  void ShowInputMenu(const InputMenuArgs& args) override;
  void ShowOpenURLMenu(const OpenURLMenuArgs& args) override;
  void ShowTextPanel(const std::string& menuID, const std::string& text,
                     const std::string& options) override;
  void DestroyTextPanel(const std::string& menuID) override;
  void DestroyCurrentMenu(const std::string& menuID) override {
    MenuHost::DestroyCurrentMenu(menuID);
  }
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
  void ShowEntityActionMenu(ClActionable* target, bool byLook) override {
    EntityActionMenu(target, byLook);
  }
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
  // The inventory menus (inventory/InventoryOpeners.cpp).
  void ShowInventoryMenu(InventoryView view) override;
  void ShowFurnitureMenu() override;
  void ShowEquipmentMenu() override;
  InventoryMenuView* CurrentInventoryMenu() override;
  void RefreshInventory() override;
  void RefreshInventoryItem(int32_t itemIndex) override;
  bool UpdateWeightText() override;
  void SetTradeButtons(bool waiting) override;
  // The minigame menus (inventory/MinigameMenus.cpp).
  void ShowHackingMenu(const MinigameArgs& args) override;
  void ShowCrackingMenu(const MinigameArgs& args) override;
  void HackingProbe(engine::Vector2 location, float distance, bool discovered,
                    uint8_t probeID) override;
  void HackingMark(engine::Vector2 location, const std::vector<uint8_t>& revealed) override;
  void CrackingAttempt(float solution, float accuracy) override;
  void MinigameOver(bool won, const std::vector<engine::Vector2>& bugs) override;
  bool RefreshProcessMenu() override;
  void PlayerConsumeSound(int consumableType) override;
  void PlayerEquipSound() override;
  void PlayerClickSound() override;

  // The player list, the administrators' records and the phone
  // (InterfaceManager_Phone.cpp).
  void ShowPlayerList() override;
  void ShowPlayerRecordsMenu() override;
  void ShowBanRecordsMenu() override;
  void ClearBanRecords(const std::string& ip) override;
  void ShowPhoneScreen(PhoneScreen screen, const PhoneArgs& args) override;
  std::string OpenConversation() const override;
  int32_t OpenPhoneEntity() const override;
  void AppendPhoneMessage(const std::string& messageJson) override;
  void RefreshInbox(const std::string& chatName, const std::string& profileURL,
                    const std::string& messageJson) override;
  void UpdateBankBalance() override;
  // At most one call window, beside the game.
  engine::Handle<CallPanel> callPanel;
  void ShowCallPanel(ShPlayer* other, bool incoming) override;
  bool HasCallPanel() const override;
  void CallAccepted() override;
  void CallCanceled() override;

  // The mount's lines (health, ammunition) that transport zones highlight.
  engine::Handle<MountLines> mountLines;
  void UpdateMountHealth() override;
  void SetSecondaryAmmo(const std::string& text) override;
  HudText* MountAmmoText() override;
  HudText* MountHealthText() override;
  // A server's debug line, drawn with the world by the scene's line drawer.
  void DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                float duration) override;

  // The heads-up display of the local player, made when it arrives.
  engine::Handle<HUD> hud;
  void StartHUD() override;
  void ToggleMap() override;
  void UpdateStat(int index, float value) override;
  void UpdateHealth() override;
  void RefreshInjuries() override;
  void RefreshCrimes(float wantedNormalized) override;
  void SetCrosshairs() override;
  void RefreshJob() override;
  void RefreshExperience() override;
  void UpdateMessages(int32_t count, bool alert) override;
  void SetPrimaryAmmo(const std::string& text) override;
  void ScaleCrosshairs(float scale) override;
  void RenderTargets(engine::SceneRenderer& renderer) override;

  // The touch controls of play (none on a desktop until a finger comes).
  engine::Handle<MobileInput> mobileInput;
  void Fingers(const std::vector<engine::FingerEvent>& fingers) override;
  bool TouchButton(int mobileButtonIndex, bool thisFrame) const override;
  std::optional<engine::Vector2> TouchMove() const override;
  std::optional<engine::Vector2> TouchLook() const override;
  void ResetTouchInput() override;
  void RefreshEquipmentBar() override;
  void SetTouchVisible(bool shown) override;

  // A player's record.
  void ShowCrimeMenu(ShPlayer& player) override;
  void ShowHealthMenu(ShPlayer& player) override;

  // The one vote panel; a server index outside the vote table is refused.
  engine::Handle<VotePanel> votePanel;
  void ShowVotePanel(int voteIndex, int32_t id) override;
  bool HasVotePanel() const override;
  void UpdateVote(int32_t yes, int32_t no) override;

  // InterfaceService.
  std::unique_ptr<LoadingWindow> CreateLoadingWindow(engine::GameObject* uiRect) override;
  void UnlockCursor() override { clientCursor = true; }
  bool IsTextFieldSelected() const override { return canvas_->TextFieldSelected(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine DamageMarker(float angle);
  MobileInput* StartMobileInput();
  MountLines& Lines();
  void AddLine(ui::Element* box, std::unique_ptr<ui::Label> line);
  void RegisterTemplates();
  void RegisterPhoneTemplates();
  // The phone's and the administrators' open menus (OpenMenu::Other else).
  OpenMenu PhoneMenuKind(Menu* menu) const;

  ClManager* clManager_ = nullptr;
  int lineCount_ = 0;
  engine::Handle<MainCamera> camera_;
};

// Installs the interface's factory for every client manager made later.
void InstallClientInterface();

}  // namespace qw
