// The settings menu: the client-wide choices the client manager holds
// (profile picture link, frame-rate limit, look sensitivities, the three
// volumes, profile pictures and videos, aim assistance, fog, shader level
// and language) and a list of the display's modes, two rows each (full
// screen, then windowed), the current one disabled. The fields and toggles
// take effect and are stored only by Confirm; a mode row switches the
// window at once. Opened from the main and pause menus. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "client/interface/GameMenu.h"
#include "engine/time/Routine.h"

namespace qw {

struct ResolutionInfo : ButtonInfo {
  int32_t width = 0, height = 0, refreshRate = 0;
  bool fullscreen = false;
};

class ClResolutionButton : public ClButton, public ClientReach {
 public:
  ui::Label* widthLabel = nullptr;
  ui::Label* heightLabel = nullptr;
  ui::Label* refreshLabel = nullptr;
  ui::Label* fullscreenLabel = nullptr;
  std::shared_ptr<ResolutionInfo> resolutionInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void SetResolution();
};

class SettingsMenu : public GameListMenu {
 public:
  ui::Image* profileImage = nullptr;
  ui::TextField* profileField = nullptr;
  ui::TextField* framerateLimitField = nullptr;
  ui::TextField* xSensitivityField = nullptr;
  ui::TextField* ySensitivityField = nullptr;
  ui::TextField* masterVolumeField = nullptr;
  ui::TextField* musicVolumeField = nullptr;
  ui::TextField* voiceVolumeField = nullptr;
  ui::Toggle* customProfilesVideosToggle = nullptr;
  // The embedded-browser and server-window rows are removed when the menu
  // opens; their template states are kept here, and Confirm stores them.
  ui::Toggle* cefToggle = nullptr;
  ui::Toggle* offlineConsoleToggle = nullptr;
  bool cefState = false, offlineConsoleState = false;
  ui::Toggle* autoaimToggle = nullptr;
  std::vector<ui::Toggle*> processToggles;
  ui::Toggle* fogToggle = nullptr;
  ui::Dropdown* shaderDropdown = nullptr;
  ui::Dropdown* languageDropdown = nullptr;

  void BuildTemplate() override;
  void Initialize() override;
  void FillButtons() override;
  void GetProfileImage();
  void Confirm();
  // One frame later, the rows again (a new mode has taken effect by then).
  engine::Routine DelayedRefill();

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

}  // namespace qw
