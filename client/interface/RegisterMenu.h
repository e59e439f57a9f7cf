// Registration and login after the map has loaded: the player logs in to an
// account or registers a character with a skin and one wearable per slot;
// the user name and password are cleaned and checked before anything is
// sent, and the password travels only as its hash. The menu waits for the
// server: RegisterFail unlocks it, admission leaves it until the server or
// another menu closes it. While registering, the chosen skin and wearables
// turn in front of the main camera. The user name is remembered. Main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "client/interface/GameMenu.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;
class Template;

class RegisterMenu : public GameMenu {
 public:
  // The template's wearable dropdowns (one per slot a skin may have).
  // One per wearable slot: the server takes a registration with exactly that many.
  static constexpr int kWearableDropdowns = kWearableSlotCount;
  ui::Button* goButton = nullptr;
  ui::Button* backButton = nullptr;
  ui::TextField* usernameField = nullptr;
  ui::TextField* passwordField = nullptr;
  ui::Dropdown* skinDropdown = nullptr;
  std::vector<ui::Dropdown*> wearableDropdowns;
  ui::Element* baseMenu = nullptr;
  ui::Element* credentialPanel = nullptr;
  ui::Element* registerMenu = nullptr;
  bool login = false;
  bool locked = false;
  // The preview: an instance of the chosen skin under the main camera's
  // view, and the wearables put on it.
  static constexpr float kPreviewTurnSpeed = 25;  // degrees per second
  static constexpr engine::Vector3 kPreviewPosition{-3, -2, 6};
  engine::Handle<ShPlayer> playerModel;
  std::vector<engine::Handle<engine::GameObject>> wearables;

  void BuildTemplate() override;
  void Initialize();
  void OpenLoginMenu();
  void OpenRegisterMenu();
  void OpenBaseMenu();
  void Go();
  void Exit();
  void RefreshSkin() { RefreshView(true); }
  void RefreshWearable() { RefreshView(false); }
  void Fail();
  void DestroyPlayerModel();
  void DestroyMenu(bool manual) override;

  // The wearable names of each slot of a skin template.
  static std::vector<std::vector<std::string>> WearableOptions(const Template& skin);
  // The platform's device identifier: a random one per installation, kept
  // in the stored preferences.
  static std::string DeviceID(ClManager& clManager);

 protected:
  void Update() override;

 private:
  void RefreshView(bool refreshSkin);
  // The preview of a skin; null (logged) when it cannot be shown.
  ShPlayer* BuildPlayerModel(const std::shared_ptr<const Template>& skin);
  void PutOnWearable(const std::shared_ptr<const Template>& wearable);
};

}  // namespace qw
