// What the client core asks of the client interface (client/interface),
// which sits above it: the menus the server's messages and the client's
// start-up open, the message lines, the text panel and the indicators, and
// the frame's drawing. The interface registers its factory in
// ClManager::platform(); without one (a test of the core alone) the core
// keeps its plain status line. Arguments are typed per menu. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw {

class ClActionable;
class ClManager;
class ShPlayer;
namespace engine {
class Camera;
}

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
  // A chat line, shown exactly as given (its tags are text).
  virtual void AddChatLine(const std::string& plainText) = 0;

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
  // A menu (not an action menu) is open.
  virtual bool MenuOpen() const { return false; }
  virtual bool ActionMenuOpen() const { return false; }
  // The action menu of the highlighted entity.
  virtual void ShowEntityActionMenu(ClActionable*) {}
  virtual void DestroyActionMenu() {}
  // The camera the world is drawn through (null: the program's overview).
  virtual engine::Camera* ViewCamera() const { return nullptr; }
  // The camera's zoom (field of view over the default).
  virtual float ZoomFactor() const { return 1; }

  // Draws the interface into the frame's widgets (inside the Gui frame).
  virtual void Draw(int width, int height) = 0;
};

}  // namespace qw
