// What the client core asks of the client interface (client/interface),
// which sits above it: the menus the server's messages and the client's
// start-up open, the message lines, the text panel and the indicators, and
// the frame's drawing. The interface registers its factory in
// ClManager::platform(); without one (a test of the core alone) the core
// keeps its plain status line. Arguments are typed per menu. Main thread
// only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace qw {

class ClActionable;
class HudText;
class ClManager;
class InventoryMenuView;
class ShProcessor;
class ShEntity;
class ShPlayer;
namespace engine {
class Camera;
class SceneRenderer;
struct FingerEvent;
}  // namespace engine

// The anchor rectangle (fractions of the interface root) and the identifier
// that every server-opened dialog carries first.
struct SizedMenuArgs {
  float xMin = 0, yMin = 0, xMax = 1, yMax = 1;
  std::string menuID;
};

struct TextMenuArgs : SizedMenuArgs {
  std::string title, text;
};

struct OptionMenuArgs : SizedMenuArgs {
  std::string title;
  int32_t targetID = 0;
  std::string options, actions;  // JSON arrays of {"label", "ID"}
};

struct InputMenuArgs : SizedMenuArgs {
  std::string title;
  int32_t targetID = 0;
  int32_t contentType = 0;
  int32_t characterLimit = 0;
};

struct OpenURLMenuArgs {
  std::string url, title;
};

// The server-opened menus and panels a message acts on only while it is the
// open one.
enum class OpenMenu {
  None,
  Other,
  Register,
  Trade,
  Hacking,
  Cracking,
  BanRecords,
  AppMessage,
  AppInbox,
};

// The inventory views the server opens.
enum class InventoryView { View, Searching, Shopping, Trade, Searched };

// The phone screens, each opened with the entity whose apps are used (0:
// the phone held), the server's clock text and the screen's records (JSON
// values already decoded and checked; an empty list when they did not).
enum class PhoneScreen {
  Apps,
  Contacts,
  Blocked,
  Calls,
  Inbox,
  Services,
  Deposit,
  Withdraw,
  Message,
};

struct PhoneArgs {
  int32_t entityID = 0;
  std::string time;
  std::string records;  // a JSON array (or object for Message), "" for none
  int32_t balance = 0;  // Deposit and Withdraw
};

struct MinigameArgs {
  std::string title;
  int32_t targetID = 0;
  std::string menuData, optionID;
  float difficulty = 0;
};

class ClientInterface {
 public:
  virtual ~ClientInterface() = default;

  // The main menu (after start-up and every disconnection) and the feedback
  // prompt.
  virtual void ShowMainMenu() = 0;
  virtual void ShowFeedbackMenu() = 0;
  virtual void ShowPauseMenu() = 0;
  // A line of the game-message box, already colour-parsed rich text.
  virtual void AddGameMessageLine(const std::string& richText) = 0;

  // Registration (the skin list is in the shared manager first).
  virtual void ShowRegisterMenu() = 0;
  // The server refused the registration or login.
  virtual void RegisterFail() = 0;

  virtual void ShowTextMenu(const TextMenuArgs& args) = 0;
  virtual void ShowOptionMenu(const OptionMenuArgs& args) = 0;
  virtual void ShowInputMenu(const InputMenuArgs& args) = 0;
  virtual void ShowOpenURLMenu(const OpenURLMenuArgs& args) = 0;
  virtual void ShowTextPanel(const std::string& menuID, const std::string& text,
                             const std::string& options) = 0;
  virtual void DestroyTextPanel(const std::string& menuID) = 0;
  // Closes the current menu when it agrees for that id ("": any).
  virtual void DestroyCurrentMenu(const std::string& menuID) = 0;

  virtual void ShowTimer(float seconds) = 0;
  virtual void DestroyTimer() = 0;
  virtual void Counter(int32_t count) = 0;
  virtual void StopCounter() = 0;

  // The keys of the input step: chat, the chat history, the cancel key.
  virtual void ShowChatGlobalMenu() = 0;
  virtual void ShowChatLocalMenu() = 0;
  virtual void ShowChatHistoryMenu() = 0;
  virtual void CancelKey() = 0;

  // The local player. The main camera targets it (and the HUD starts).
  virtual void StartLocalPlayer(ShPlayer&) {}
  // The camera goes back onto the watched player.
  virtual void ResetCamera() {}
  virtual void CycleCamera() {}
  virtual bool CameraFirstPerson() const { return false; }
  virtual void Screenshot() {}
  virtual void ToggleChat() {}
  virtual void ShowPlayerList() {}
  // The heads-up display between its minimap and the full map.
  virtual void ToggleMap() {}
  // A menu (not an action menu) is open.
  virtual bool MenuOpen() const { return false; }
  virtual bool ActionMenuOpen() const { return false; }
  // Input routing, asked once a frame before the game's input step: the
  // interface wants the pointer shown and free (a menu, panel, an action
  // menu the player asked for, or the loading window is open); a panel
  // takes every key, Escape included; the pointer is over an element that
  // takes it.
  virtual bool PointerWanted() const { return MenuOpen() || ActionMenuOpen(); }
  virtual bool KeysCaptured() const { return false; }
  virtual bool PointerOverInterface() const { return false; }
  // The touch controls of play, made with the heads-up display where a
  // touch screen is attached (else at the first touch): this frame's
  // touches, before the input step reads them; a touch button's state
  // (pressed in this frame, or on) by its number; the sticks' deflection
  // (none without the controls); every button let go; the two equipment
  // buttons' pictures; the buttons hidden with the interface.
  virtual void Fingers(const std::vector<engine::FingerEvent>&) {}
  virtual bool TouchButton(int /*mobileButtonIndex*/, bool /*thisFrame*/) const { return false; }
  virtual std::optional<engine::Vector2> TouchMove() const { return std::nullopt; }
  virtual std::optional<engine::Vector2> TouchLook() const { return std::nullopt; }
  virtual void ResetTouchInput() {}
  virtual void RefreshEquipmentBar() {}
  virtual void SetTouchVisible(bool /*shown*/) {}
  // The action menu of the highlighted entity. One opened by looking at it
  // leaves the pointer captured and the move keys to the game: the player
  // walks on past what he looks at.
  virtual void ShowEntityActionMenu(ClActionable*, bool byLook) { (void)byLook; }
  virtual void DestroyActionMenu() {}
  // The camera the world is drawn through (null: the program's overview).
  virtual engine::Camera* ViewCamera() const { return nullptr; }
  // The camera drawn over that view (held items in first person), or null.
  virtual engine::Camera* OverlayCamera() const { return nullptr; }
  // The camera's zoom (field of view over the default).
  virtual float ZoomFactor() const { return 1; }
  // Where a world point shows in the view, 0..1 across from the bottom left;
  // none when it is not in front of the view.
  virtual std::optional<engine::Vector2> ViewportPoint(engine::Vector3) const {
    return std::nullopt;
  }
  // ---- what the server-message handlers ask; every one has a neutral
  // default where the interface has no such menu yet ----
  virtual OpenMenu CurrentMenu() const { return OpenMenu::None; }
  // The local player's progress bar.
  virtual void StartProgress(float /*duration*/) {}
  virtual void DestroyProgressBar() {}
  // The heads-up display of the local player: a stat's bar, the job line
  // (job and rank), the experience, the mount's health, the unread badge.
  virtual void UpdateStat(int /*index*/, float /*value*/) {}
  virtual void RefreshJob() {}
  virtual void RefreshExperience() {}
  virtual void UpdateMessages(int32_t /*count*/, bool /*alert*/) {}
  virtual void UpdateMountHealth() {}
  // The heads-up display starts for the local player (after
  // StartLocalPlayer); its health bar, body picture and wanted stars after
  // a change, and its crosshairs after a move-mode change.
  virtual void StartHUD() {}
  virtual void UpdateHealth() {}
  virtual void RefreshInjuries() {}
  virtual void RefreshCrimes(float /*wantedNormalized*/) {}
  virtual void SetCrosshairs() {}
  // The hit-direction marker along the world direction (cos, 0, sin).
  virtual void StartDamageMarker(float /*angle*/) {}
  // A line of the inventory box: amount and item name.
  virtual void ShowInventoryMessage(const std::string& /*itemName*/, int /*amount*/) {}
  // The open inventory menu's rows after a change.
  virtual void RefreshInventory() {}
  // Only the rows of one item template (an item move, a shop value).
  virtual void RefreshInventoryItem(int32_t /*itemIndex*/) { RefreshInventory(); }
  virtual void ShowInventoryMenu(InventoryView /*view*/) {}
  // The trade menu's confirm button: waiting (disabled), or "Confirm".
  virtual void SetTradeButtons(bool /*waiting*/) {}
  // The local player's furniture and equipment inventories.
  virtual void ShowFurnitureMenu() {}
  virtual void ShowEquipmentMenu() {}
  virtual void ShowCrimeMenu(ShPlayer& /*player*/) {}
  virtual void ShowHealthMenu(ShPlayer& /*player*/) {}
  // Minigames; the messages for them reach the open one only.
  virtual void ShowHackingMenu(const MinigameArgs&) {}
  virtual void ShowCrackingMenu(const MinigameArgs&) {}
  virtual void HackingProbe(engine::Vector2 /*location*/, float /*distance*/, bool /*discovered*/,
                            uint8_t /*probeID*/) {}
  virtual void HackingMark(engine::Vector2 /*location*/, const std::vector<uint8_t>& /*revealed*/) {
  }
  virtual void CrackingAttempt(float /*solution*/, float /*accuracy*/) {}
  // The end; after a lost hacking game, where its undiscovered bugs were.
  virtual void MinigameOver(bool /*won*/, const std::vector<engine::Vector2>& /*bugs*/) {}
  // The vote panel of a vote of the shared manager's table.
  virtual void ShowVotePanel(int /*voteIndex*/, int32_t /*id*/) {}
  virtual bool HasVotePanel() const { return false; }
  virtual void UpdateVote(int32_t /*yes*/, int32_t /*no*/) {}
  // Administrators' records (the lists are the client manager's).
  virtual void ShowPlayerRecordsMenu() {}
  virtual void ShowBanRecordsMenu() {}
  virtual void ClearBanRecords(const std::string& /*ip*/) {}
  // The phone.
  virtual void ShowPhoneScreen(PhoneScreen, const PhoneArgs&) {}
  // The open conversation's partner and the screen's entity, for the
  // message screen.
  virtual std::string OpenConversation() const { return {}; }
  virtual int32_t OpenPhoneEntity() const { return 0; }
  virtual void AppendPhoneMessage(const std::string& /*messageJson*/) {}
  virtual void RefreshInbox(const std::string& /*chatName*/, const std::string& /*profileURL*/,
                            const std::string& /*messageJson*/) {}
  virtual void ShowCallPanel(ShPlayer* /*other*/, bool /*incoming*/) {}
  virtual bool HasCallPanel() const { return false; }
  virtual void CallAccepted() {}
  virtual void CallCanceled() {}
  // A debug line for a while.
  virtual void DrawLine(engine::Vector3 /*start*/, engine::Vector3 /*end*/,
                        engine::Color /*colour*/, float /*duration*/) {}

  // ---- items: what their presentation asks of the menus and the
  // heads-up display ----
  // The open menu when it is an inventory menu, else null.
  virtual InventoryMenuView* CurrentInventoryMenu() { return nullptr; }
  // The open inventory menu's weight text; false when none is open.
  virtual bool UpdateWeightText() { return false; }
  // The open processing menu refilled; false when none is open.
  virtual bool RefreshProcessMenu() { return false; }
  // The banking app's money shown again when it is open.
  virtual void UpdateBankBalance() {}
  // The processing menu of a processor.
  virtual void ShowProcessMenu(ShProcessor& /*processor*/) {}
  // The ammunition texts (blank: hidden) and the crosshairs' scale (1 at rest).
  virtual void SetPrimaryAmmo(const std::string& /*text*/) {}
  virtual void SetSecondaryAmmo(const std::string& /*text*/) {}
  virtual void ScaleCrosshairs(float /*scale*/) {}
  // The own player's sounds on the global source.
  virtual void PlayerConsumeSound(int /*consumableType*/) {}
  virtual void PlayerEquipSound() {}
  virtual void PlayerClickSound() {}

  // ---- transport zones: the mount's ammunition and health lines they
  // paint for a while (null: the interface has none) ----
  virtual HudText* MountAmmoText() { return nullptr; }
  virtual HudText* MountHealthText() { return nullptr; }

  // Draws the cameras that have targets of their own (the map), once a
  // frame before the frame's view.
  virtual void RenderTargets(engine::SceneRenderer&) {}
  // Draws the interface into the frame's widgets (inside the Gui frame).
  virtual void Draw(int width, int height) = 0;
};

}  // namespace qw
