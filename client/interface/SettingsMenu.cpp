/*
 * Carries the client manager's settings into a form and, on Confirm, back to the manager and the
 * stored preferences. BuildTemplate must run before Initialize, which fills the controls it makes;
 * Back leaves without reading them. Beside the form, FillButtons adds a pair of rows for each
 * display mode, and each row compares itself with the window to find out whether it is the current
 * one. A click on a row changes the window, then starts DelayedRefill on the menu, which makes the
 * rows afresh so that the comparison runs again.
 */
#include "client/interface/SettingsMenu.h"

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MenuFrames.h"
#include "engine/gfx/Window.h"
#include "foundation/PrefsKey.h"
#include "foundation/Util.h"

namespace qw {

namespace {

constexpr ui::Color kPanel{0.06f, 0.08f, 0.11f, 0.93f};
constexpr float kRow = 34;  // pixels from one setting row to the next

// A mode row's columns: width, height, refresh rate, full screen
// (fractions of the row).
constexpr float kModeColumns[] = {0, 0.22f, 0.44f, 0.62f, 1};
// Takes a column from 0 to 3. Each column ends where the next begins, so column + 1 must still lie
// in the five-entry table: column 1 spans 0.22 to 0.44 of the row. The headings and the mode rows
// share these fractions.
ui::Label* ModeColumn(ui::Element& row, const char* name, int column) {
  return frames::Column(row, name, kModeColumns[column], kModeColumns[column + 1]);
}

// One labelled row of the form; the row is the control's parent, so
// removing a row removes its label too.
ui::Element* FormRow(ui::Element& form, const std::string& name, const std::string& caption) {
  // The form's layout places the rows, closing the gaps of removed ones.
  auto* row = form.Add<ui::Element>(name + "Row");
  // Four pixels short of kRow, which the form's spacing of 4 makes up: 30 + 4 steps 34 pixels to
  // the next row.
  row->sizeDelta = {0, kRow - 4};
  auto* label = row->Add<ui::Label>("Label", caption);
  label->SetFixed(0, 4, 190, kRow - 8);
  label->wrap = false;
  return row;
}

ui::TextField* Field(ui::Element& form, const std::string& name, const std::string& caption) {
  auto* f = FormRow(form, name, caption)->Add<ui::TextField>(name);
  // The caption ends at 4 + 190 = 194, so a control at 200 clears it and, 230 wide, ends at the
  // form's own width of 430.
  f->SetFixed(200, 0, 230, kRow - 6);
  return f;
}

ui::Toggle* ToggleRow(ui::Element& form, const std::string& name, const std::string& caption) {
  auto* t = FormRow(form, name, caption)->Add<ui::Toggle>(name);
  t->SetFixed(200, 2, 230, kRow - 8);
  return t;
}

ui::Dropdown* DropdownRow(ui::Element& form, const std::string& name, const std::string& caption) {
  auto* d = FormRow(form, name, caption)->Add<ui::Dropdown>(name);
  d->SetFixed(200, 0, 230, kRow - 6);
  return d;
}

}  // namespace

// The menu.

void SettingsMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->SetStretch(30);
  panel->background = kPanel;
  AddTitle(*panel, "Title", 10)->SetText("Settings");
  auto* form = panel->Add<ui::Element>("Form");
  // The height covers the full template: the picture takes 64 + 4 and the fourteen rows 34 each,
  // 544 of the 612 pixels. A new row has to fit in what is left.
  form->SetFixed(20, 50, 430, 18 * kRow);
  form->layout.kind = ui::LayoutGroup::Kind::Vertical;
  form->layout.padding = 0;
  form->layout.spacing = 4;
  auto* picture = form->Add<ui::Element>("ProfileImageRow");
  picture->sizeDelta = {0, 64};
  profileImage = picture->Add<ui::Image>("ProfileImage");
  profileImage->SetFixed(0, 0, 64, 64);
  profileImage->color = {0.2f, 0.22f, 0.26f, 1};  // behind the picture, or alone without one
  profileField = Field(*form, "Profile", "Profile picture link");
  profileField->placeholder = "https://";
  profileField->onEndEdit = [this](const std::string&) { GetProfileImage(); };
  framerateLimitField = Field(*form, "FramerateLimit", "Frame-rate limit");
  xSensitivityField = Field(*form, "XSensitivity", "Look sensitivity x");
  ySensitivityField = Field(*form, "YSensitivity", "Look sensitivity y");
  masterVolumeField = Field(*form, "MasterVolume", "Master volume");
  musicVolumeField = Field(*form, "MusicVolume", "Music volume");
  voiceVolumeField = Field(*form, "VoiceVolume", "Voice volume");
  customProfilesVideosToggle =
      ToggleRow(*form, "CustomProfilesVideos", "Profile pictures and videos");
  cefToggle = ToggleRow(*form, "AllowCEF", "Embedded browser");
  offlineConsoleToggle = ToggleRow(*form, "OfflineConsole", "Server window");
  autoaimToggle = ToggleRow(*form, "Autoaim", "Aim assistance");
  fogToggle = ToggleRow(*form, "Fog", "Fog");
  shaderDropdown = DropdownRow(*form, "Shader", "Shader level");
  // An option's position is its level. Initialize and Confirm pass the dropdown's number to and
  // from ClManager::shaderLevel unchanged, so the order here must follow the levels.
  for (const char* level : {"0 Unlit", "1 Simple", "2 Standard"}) shaderDropdown->AddOption(level);
  languageDropdown = DropdownRow(*form, "Language", "Language");

  auto* modes = panel->Add<ui::Label>("ModesTitle", "Display modes");
  // The heading stretches with the panel. It starts at 480, clear of the form's right edge at 20 +
  // 430 = 450, and its width of the panel less 500 leaves 20 at the right.
  modes->anchorMin = {0, 0};
  modes->anchorMax = {1, 0};
  modes->pivot = {0, 0};
  modes->anchoredPosition = {480, 50};
  modes->sizeDelta = {-500, 24};
  auto* header = panel->Add<ui::Element>("Header");
  header->anchorMin = {0, 0};
  header->anchorMax = {1, 0};
  header->pivot = {0, 0};
  header->anchoredPosition = {480, 76};
  header->sizeDelta = {-500, 24};
  ModeColumn(*header, "Width", 0)->SetText("Width");
  ModeColumn(*header, "Height", 1)->SetText("Height");
  ModeColumn(*header, "Refresh", 2)->SetText("Hz");
  ModeColumn(*header, "Fullscreen", 3)->SetText("Full screen");
  auto* scroll = panel->Add<ui::ScrollView>("List");
  scroll->anchorMin = {0, 0};
  scroll->anchorMax = {1, 1};
  scroll->pivot = {0, 0};
  scroll->anchoredPosition = {480, 102};
  // The list starts at 102 and is the panel's height less 170, so it ends 68 above the bottom. The
  // buttons below reach up to 14 + 36 = 50, which leaves a gap of 18.
  scroll->sizeDelta = {-500, -170};
  scroll->background = {0, 0, 0, 0.25f};
  contentPanel = scroll;

  auto* confirm = panel->Add<ui::Button>("Confirm", "Confirm", [this] { Confirm(); });
  confirm->anchorMin = confirm->anchorMax = {1, 1};
  confirm->pivot = {1, 1};
  confirm->anchoredPosition = {-196, -14};
  confirm->sizeDelta = {160, 36};
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->anchorMin = back->anchorMax = {1, 1};
  back->pivot = {1, 1};
  back->anchoredPosition = {-20, -14};
  back->sizeDelta = {160, 36};
}

ClButton* SettingsMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClResolutionButton>();
}

void SettingsMenu::Initialize() {
  ListMenu::Initialize();
  ClManager& cl = clManager();
  profileField->SetText(cl.profileURL);
  framerateLimitField->SetText(Util::ToStringSafe(cl.framerateLimit));
  xSensitivityField->SetText(Util::ToStringSafe(cl.sensitivity.x));
  ySensitivityField->SetText(Util::ToStringSafe(cl.sensitivity.y));
  masterVolumeField->SetText(Util::ToStringSafe(cl.masterVolume));
  musicVolumeField->SetText(Util::ToStringSafe(cl.musicVolume));
  voiceVolumeField->SetText(Util::ToStringSafe(cl.voiceVolume));
  customProfilesVideosToggle->SetIsOn(cl.customProfilesVideos);
  // The two rows go; what Confirm stores of them is their template state,
  // kept as plain values so nothing reads a removed control.
  for (ui::Toggle** t : {&cefToggle, &offlineConsoleToggle}) {
    (t == &cefToggle ? cefState : offlineConsoleState) = (*t)->isOn();
    (*t)->parent()->Destroy();
    *t = nullptr;
  }
  autoaimToggle->SetIsOn(cl.autoaim);
  for (ui::Toggle* t : processToggles) t->parent()->Destroy();
  processToggles.clear();
  fogToggle->SetIsOn(ClManager::fog);
  // A level outside 0..2 has no option to select, so the dropdown keeps the selection it has.
  if (ClManager::shaderLevel >= 0 && ClManager::shaderLevel < 3)
    shaderDropdown->SetValue(ClManager::shaderLevel, false);
  // Cleared first so that the languages start at option 0 and follow the order of Util::languages;
  // Confirm looks up the chosen option by its position there.
  languageDropdown->ClearOptions();
  for (const Language& l : Util::languages) languageDropdown->AddOption(std::string(l.code));
  const int language = ClManager::language;
  if (language >= 0 && language < static_cast<int>(Util::languages.size()))
    languageDropdown->SetValue(language, false);
  // Comes after profileField is filled, because the picture is fetched from the field's text.
  GetProfileImage();
}

// Two modes give four rows, the first mode's pair before the second's. Without a window no mode
// rows are made, but the base class's fill still runs.
void SettingsMenu::FillButtons() {
  if (engine::Window* w = ClManager::platform().window)
    for (const engine::DisplayMode& m : w->DisplayModes())
      for (bool fullscreen : {true, false}) {
        // Each row needs an info of its own, since the button holds on to the shared pointer; one
        // reused object would make all rows show the last mode.
        auto info = std::make_shared<ResolutionInfo>();
        info->width = m.width;
        info->height = m.height;
        info->refreshRate = m.refreshRate;
        info->fullscreen = fullscreen;
        CreateButton(info);
      }
  ListMenu::FillButtons();
}

// Uses the field's text rather than cl.profileURL, so a link can be previewed when its editing
// ends, before Confirm takes it over.
void SettingsMenu::GetProfileImage() {
  clManager().GetProfileImage(profileImage, profileField->text());
}

// Works setting by setting: the control is read, the manager updated, and the preference written
// from the manager's member, so that the running client and the stored value agree.
void SettingsMenu::Confirm() {
  ClManager& cl = clManager();
  engine::Prefs& p = cl.Prefs();
  cl.profileURL = profileField->text();
  p.SetString(PrefsKey::profileURL, cl.profileURL);
  // Stored as typed; where a value is applied, the platform keeps it in
  // range (a limit below 0 is no limit, a volume is held in 0..1).
  cl.SetFramerateLimit(Util::TryParseInt(framerateLimitField->text()));
  // Must follow the setter, since it stores what the manager holds by now; written earlier it
  // would store the former limit. The volumes and the fog below depend on the same order.
  p.SetInt(PrefsKey::framerateLimit, cl.framerateLimit);
  cl.sensitivity.x = Util::TryParseFloat(xSensitivityField->text());
  p.SetFloat(PrefsKey::xSensitivity, cl.sensitivity.x);
  cl.sensitivity.y = Util::TryParseFloat(ySensitivityField->text());
  p.SetFloat(PrefsKey::ySensitivity, cl.sensitivity.y);
  cl.SetMasterVolume(Util::TryParseFloat(masterVolumeField->text()));
  p.SetFloat(PrefsKey::masterVolume, cl.masterVolume);
  cl.SetMusicVolume(Util::TryParseFloat(musicVolumeField->text()));
  p.SetFloat(PrefsKey::musicVolume, cl.musicVolume);
  cl.SetVoiceVolume(Util::TryParseFloat(voiceVolumeField->text()));
  p.SetFloat(PrefsKey::voiceVolume, cl.voiceVolume);
  cl.customProfilesVideos = customProfilesVideosToggle->isOn();
  p.SetInt(PrefsKey::customProfilesVideos, cl.customProfilesVideos ? 1 : 0);
  // Once Initialize has removed the row the toggle is null and cefState is used; the toggle itself
  // is read only if the row is still there. The server window's setting works the same way.
  cl.cefAllowed = cefToggle ? cefToggle->isOn() : cefState;
  p.SetInt(PrefsKey::cefAllowed, cl.cefAllowed ? 1 : 0);
  cl.offlineConsole = offlineConsoleToggle ? offlineConsoleToggle->isOn() : offlineConsoleState;
  p.SetInt(PrefsKey::offlineConsole, cl.offlineConsole ? 1 : 0);
  cl.autoaim = autoaimToggle->isOn();
  p.SetInt(PrefsKey::autoaim, cl.autoaim ? 1 : 0);
  ClManager::UpdateFogSetting(fogToggle->isOn());
  p.SetInt(PrefsKey::fog, ClManager::fog ? 1 : 0);
  // A value below 0 means no usable choice: the present level stays and is stored again.
  if (const int s = shaderDropdown->value(); s >= 0) ClManager::shaderLevel = s;
  p.SetInt(PrefsKey::shader, ClManager::shaderLevel);
  if (const int l = languageDropdown->value();
      l >= 0 && l < static_cast<int>(Util::languages.size()))
    ClManager::language = Util::languages[static_cast<size_t>(l)].index;
  p.SetInt(PrefsKey::language, ClManager::language);
  // One save after the last value, so the whole form is written together.
  p.Save();
  // Stays last, because the controls read above belong to the menu that is being left.
  ShowMainMenu();
}

// FillButtons only adds rows, so the old ones are cleared first or each mode would be listed
// twice. The new rows also decide anew which of them is disabled.
engine::Routine SettingsMenu::DelayedRefill() {
  co_await engine::NextFrame{};
  ClearButtons();
  FillButtons();
}

// A mode's row.

void ClResolutionButton::BuildTemplate(ui::Element& parent) {
  ui::Element* row = frames::Row(parent, "ResolutionButton", 30, button);
  buttonTransform = row;
  // Possible only after frames::Row, which sets button.
  button->onClick.push_back([this] { SetResolution(); });
  widthLabel = ModeColumn(*row, "Width", 0);
  heightLabel = ModeColumn(*row, "Height", 1);
  refreshLabel = ModeColumn(*row, "Refresh", 2);
  fullscreenLabel = ModeColumn(*row, "Fullscreen", 3);
}

void ClResolutionButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: the info must be a ResolutionInfo, as FillButtons makes it. A list that
  // passes another type to this button would break here.
  resolutionInfo = std::static_pointer_cast<ResolutionInfo>(info);
  const ResolutionInfo& r = *resolutionInfo;
  widthLabel->SetText(std::to_string(r.width));
  heightLabel->SetText(std::to_string(r.height));
  refreshLabel->SetText(std::to_string(r.refreshRate));
  fullscreenLabel->SetText(r.fullscreen ? "True" : "False");
  const engine::Window* w = ClManager::platform().window;
  // All four values must match. In a full-screen window of 1920 x 1080 at 60 Hz, the windowed row
  // of that same mode can still be clicked. Without a window no row is disabled.
  if (w && r.width == w->width() && r.height == w->height() && r.refreshRate == w->refreshRate() &&
      r.fullscreen == w->fullscreen())
    button->interactable = false;  // the current mode
}

// The window is changed before the refill starts, so the new rows compare themselves with the new
// mode. If the current menu is not a SettingsMenu, the window still changes and no rows are
// rebuilt.
void ClResolutionButton::SetResolution() {
  if (engine::Window* w = ClManager::platform().window)
    w->SetResolution(resolutionInfo->width, resolutionInfo->height, resolutionInfo->fullscreen);
  // On the menu, so the refill outlives the row it rebuilds.
  if (auto* menu = dynamic_cast<SettingsMenu*>(ui->currentMenu.Get()))
    menu->StartRoutine(menu->DelayedRefill());
}

}  // namespace qw
