#include "client/interface/RegisterMenu.h"

#include <random>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/log/Log.h"
#include "foundation/PrefsKey.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"

namespace qw {

namespace {

constexpr const char* kDeviceIDKey = "DeviceID";

ui::Element* Screen(ui::Element& root, const char* name, float x, float width, float height) {
  auto* s = root.Add<ui::Element>(name);
  s->anchorMin = s->anchorMax = {0.5f, 0.5f};
  s->anchoredPosition = {x, 0};
  s->sizeDelta = {width, height};
  s->background = {0.06f, 0.08f, 0.11f, 0.93f};
  return s;
}

ui::Label* FieldLabel(ui::Element& parent, const char* text, float y) {
  auto* l = parent.Add<ui::Label>(std::string(text) + "Label", text);
  l->SetFixed(24, y, 252, 20);
  return l;
}

// The item name a wearable template shows, else its name.
std::string ItemName(const Template& t) {
  if (const auto& shared = t.shared()) {
    auto it = shared->properties.find("itemName");
    if (it != shared->properties.end() && it->is_string()) return it->get<std::string>();
  }
  return t.name();
}

}  // namespace

void RegisterMenu::BuildTemplate() {
  AddTitle(*root, "Title", 60, 30)->SetText("Welcome");
  baseMenu = Screen(*root, "BaseMenu", 0, 300, 180);
  AddButton(
      *baseMenu, "Login", "Log in", [this] { OpenLoginMenu(); }, 20);
  AddButton(
      *baseMenu, "Register", "Register", [this] { OpenRegisterMenu(); }, 66);
  AddButton(
      *baseMenu, "Exit", "Leave the server", [this] { Exit(); }, 124);

  // The credentials in the middle and the character choices right of them
  // fit a 960-pixel window.
  credentialPanel = Screen(*root, "CredentialPanel", 0, 300, 230);
  credentialPanel->active = false;
  FieldLabel(*credentialPanel, "User name", 16);
  usernameField = credentialPanel->Add<ui::TextField>("Username");
  usernameField->SetFixed(24, 38, 252, 28);
  usernameField->contentType = ui::TextField::Name;
  FieldLabel(*credentialPanel, "Password", 76);
  passwordField = credentialPanel->Add<ui::TextField>("Password");
  passwordField->SetFixed(24, 98, 252, 28);
  passwordField->contentType = ui::TextField::Password;
  goButton = credentialPanel->Add<ui::Button>("Go", "Go", [this] { Go(); });
  goButton->SetFixed(24, 150, 120, 34);
  backButton = credentialPanel->Add<ui::Button>("Back", "Back", [this] { OpenBaseMenu(); });
  backButton->SetFixed(156, 150, 120, 34);

  registerMenu = Screen(*root, "RegisterChoices", 320, 300, 90 + 34.0f * kWearableDropdowns);
  registerMenu->active = false;
  FieldLabel(*registerMenu, "Skin", 12);
  skinDropdown = registerMenu->Add<ui::Dropdown>("Skin");
  skinDropdown->SetFixed(24, 34, 252, 26);
  skinDropdown->onValueChanged = [this](int) { RefreshSkin(); };
  FieldLabel(*registerMenu, "Clothes", 68);
  for (int k = 0; k < kWearableDropdowns; ++k) {
    auto* d = registerMenu->Add<ui::Dropdown>("Wearable" + std::to_string(k));
    d->SetFixed(24, 90 + 34.0f * static_cast<float>(k), 252, 26);
    d->onValueChanged = [this](int) { RefreshWearable(); };
    wearableDropdowns.push_back(d);
  }
}

void RegisterMenu::Initialize() {
  Menu::Initialize();
  if (ShManager* sh = shManager())
    for (const auto& skin : sh->skinPrefabs) skinDropdown->AddOption(skin->name());
  skinDropdown->SetValue(-1, false);
  engine::Prefs& prefs = clManager().Prefs();
  if (prefs.HasKey(PrefsKey::username)) usernameField->SetText(prefs.GetString(PrefsKey::username));
  // No password is stored or filled in.
  passwordField->SetText("");
}

void RegisterMenu::OpenLoginMenu() {
  login = true;
  baseMenu->active = false;
  credentialPanel->active = true;
  canvas().SetSelected(usernameField);
}

void RegisterMenu::OpenRegisterMenu() {
  login = false;
  baseMenu->active = false;
  credentialPanel->active = true;
  registerMenu->active = true;
  skinDropdown->SetValue(-1);
  const int skins = static_cast<int>(skinDropdown->options.size());
  // No skin offered: there is nothing to pick (Go says so).
  if (skins > 0) skinDropdown->SetValue(Util::RandomRange(0, skins));
  canvas().SetSelected(usernameField);
}

void RegisterMenu::OpenBaseMenu() {
  credentialPanel->active = false;
  registerMenu->active = false;
  baseMenu->active = true;
}

std::vector<std::vector<std::string>> RegisterMenu::WearableOptions(const Template& skin) {
  std::vector<std::vector<std::string>> slots;
  const auto& shared = skin.shared();
  if (!shared) return slots;
  auto it = shared->properties.find("wearableOptions");
  if (it == shared->properties.end() || !it->is_array()) return slots;
  for (const auto& slot : *it) {
    std::vector<std::string> names;
    if (slot.is_object())
      if (auto n = slot.find("wearableNames"); n != slot.end() && n->is_array())
        for (const auto& name : *n)
          if (name.is_string()) names.push_back(name.get<std::string>());
    slots.push_back(std::move(names));
  }
  return slots;
}

void RegisterMenu::RefreshView(bool refreshSkin) {
  if (locked) return;
  locked = true;
  ShManager* sh = shManager();
  SceneManager* sm = SceneManager::Current();
  const int skin = skinDropdown->value();
  if (sh && sm && skin >= 0 && skin < static_cast<int>(sh->skinPrefabs.size())) {
    const auto slots = WearableOptions(*sh->skinPrefabs[static_cast<size_t>(skin)]);
    // A skin with more slots than the template's dropdowns uses the first.
    const size_t shown = std::min(slots.size(), wearableDropdowns.size());
    if (refreshSkin) {
      for (size_t k = 0; k < wearableDropdowns.size(); ++k) wearableDropdowns[k]->ClearOptions();
      for (size_t k = 0; k < shown; ++k) {
        ui::Dropdown* d = wearableDropdowns[k];
        for (const std::string& name : slots[k]) {
          auto t = sm->GetEntity(name);
          d->AddOption(t ? ItemName(*t) : name);
        }
        if (!d->options.empty())
          d->SetValue(Util::RandomRange(0, static_cast<int>(d->options.size())));
      }
    }
    // The rotating preview needs the main camera and the player's
    // presentation; the choices are checked against the templates here.
    for (size_t k = 0; k < shown; ++k) {
      const int v = wearableDropdowns[k]->value();
      if (v < 0 || v >= static_cast<int>(slots[k].size())) continue;
      const std::string& name = slots[k][static_cast<size_t>(v)];
      if (!sm->GetEntity(name)) engine::Log::Error("[CLIENT] Missing wearable prefab: {0}", name);
    }
  }
  locked = false;
}

void RegisterMenu::Go() {
  usernameField->SetText(Util::CleanCredential(usernameField->text()));
  passwordField->SetText(Util::CleanCredential(passwordField->text()));
  const std::string username = usernameField->text(), password = passwordField->text();
  if (!Util::ValidCredential(username)) {
    clManager().ShowGameMessage(fmt::format("Invalid username (min: {0}, max: {1})",
                                            Util::minCredential, Util::maxCredential));
    return;
  }
  if (!Util::ValidCredential(password)) {
    clManager().ShowGameMessage(fmt::format("Invalid password (min: {0}, max: {1})",
                                            Util::minCredential, Util::maxCredential));
    return;
  }
  if (!login && skinDropdown->value() < 0) {
    clManager().ShowGameMessage("The server offers no skin to register with");
    return;
  }
  goButton->interactable = false;
  backButton->interactable = false;
  ClManager& cl = clManager();
  const int32_t hash = Util::GetPrefabIndex(password);
  const std::string device = DeviceID(cl);
  const auto language = static_cast<uint8_t>(ClManager::language);
  if (login) {
    cl.Send(Channel::Reliable, msg::sv::Login{username, hash, language, device, cl.profileURL});
  } else {
    std::vector<uint8_t> wearables;
    for (ui::Dropdown* d : wearableDropdowns)
      wearables.push_back(static_cast<uint8_t>(std::max(0, d->value())));
    cl.Send(Channel::Reliable,
            msg::sv::Register{username, hash, static_cast<uint8_t>(skinDropdown->value()),
                              msg::Bytes(wearables), language, device, cl.profileURL});
  }
}

void RegisterMenu::Exit() {
  if (SceneManager* sm = SceneManager::Current()) sm->ReloadGame(0);
}

void RegisterMenu::Fail() {
  goButton->interactable = true;
  backButton->interactable = true;
}

void RegisterMenu::DestroyMenu(bool manual) {
  if (usernameField) {
    engine::Prefs& prefs = clManager().Prefs();
    prefs.SetString(PrefsKey::username, usernameField->text());
    prefs.Save();
  }
  Menu::DestroyMenu(manual);
  usernameField = passwordField = nullptr;
}

std::string RegisterMenu::DeviceID(ClManager& clManager) {
  engine::Prefs& prefs = clManager.Prefs();
  std::string id = prefs.GetString(kDeviceIDKey);
  if (id.size() == 32) return id;
  // A random identifier of this installation: servers learn nothing that
  // ties the player to the machine.
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
  prefs.SetString(kDeviceIDKey, id);
  prefs.Save();
  return id;
}

}  // namespace qw
