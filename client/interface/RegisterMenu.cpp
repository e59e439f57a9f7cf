#include "client/interface/RegisterMenu.h"

#include <random>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MainCamera.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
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

// A preview object takes no part in physics.
void ShowOnly(engine::GameObject& o) {
  std::vector<engine::Rigidbody*> bodies;
  o.GetComponentsInChildren(bodies, true);
  for (auto* body : bodies) body->SetEnabled(false);
  std::vector<engine::Collider*> colliders;
  o.GetComponentsInChildren(colliders, true);
  for (auto* c : colliders) c->SetEnabled(false);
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
  credentialPanel->defaultButton = goButton;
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
  DestroyPlayerModel();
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
  if (refreshSkin) DestroyPlayerModel();
  if (sh && sm && skin >= 0 && skin < static_cast<int>(sh->skinPrefabs.size())) {
    const auto& skinTemplate = sh->skinPrefabs[static_cast<size_t>(skin)];
    const auto slots = WearableOptions(*skinTemplate);
    // A skin with more slots than the template's dropdowns uses the first.
    const size_t shown = std::min(slots.size(), wearableDropdowns.size());
    if (refreshSkin) {
      BuildPlayerModel(skinTemplate);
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
    } else {
      for (auto& w : wearables)
        if (engine::GameObject* o = w.Get()) o->scene()->Destroy(o);
      wearables.clear();
    }
    for (size_t k = 0; k < shown; ++k) {
      const int v = wearableDropdowns[k]->value();
      if (v < 0 || v >= static_cast<int>(slots[k].size())) continue;
      const std::string& name = slots[k][static_cast<size_t>(v)];
      if (auto t = sm->GetEntity(name))
        PutOnWearable(t);
      else
        engine::Log::Error("[CLIENT] Missing wearable prefab: {0}", name);
    }
  }
  locked = false;
}

ShPlayer* RegisterMenu::BuildPlayerModel(const std::shared_ptr<const Template>& skin) {
  SceneManager* sm = SceneManager::Current();
  MainCamera* cam = ui ? ui->FindOrCreateCamera() : nullptr;
  engine::Transform* view = cam ? cam->worldCameraT.Get() : nullptr;
  if (!sm || !view) return nullptr;
  engine::GameObject* o = sm->Instantiate(skin, view, {}, engine::Quaternion::Identity());
  auto* model = o ? o->GetComponent<ShPlayer>() : nullptr;
  if (!model) {
    if (o) o->scene()->Destroy(o);
    engine::Log::Error("[CLIENT] The skin {0} cannot be previewed", skin->name());
    return nullptr;
  }
  // Shown only: it neither falls nor is hit, seen or aimed at.
  ShowOnly(*o);
  model->LinkHalves();
  if (auto* cl = dynamic_cast<ClPlayer*>(model->clEntity)) cl->FindPreviewSkeleton();
  engine::Transform* main = model->MainT();
  main->SetLocalPosition(kPreviewPosition);
  main->SetLocalRotation(engine::Quaternion::LookRotation({0, 0, -1}));
  playerModel = engine::Handle<ShPlayer>(model);
  return model;
}

void RegisterMenu::PutOnWearable(const std::shared_ptr<const Template>& wearable) {
  ShPlayer* model = playerModel.Get();
  SceneManager* sm = SceneManager::Current();
  if (!model || !sm) return;
  engine::Transform* main = model->MainT();
  engine::GameObject* o = sm->Instantiate(wearable, main, main->position(), main->rotation());
  if (!o) return;
  o->transform()->SetLocalPosition({});
  o->transform()->SetLocalRotation(engine::Quaternion::Identity());
  ShowOnly(*o);
  wearables.emplace_back(o);
  auto* cl = dynamic_cast<ClPlayer*>(model->clEntity);
  if (!cl) return;
  std::vector<engine::SkinnedMeshRenderer*> meshes;
  o->GetComponentsInChildren(meshes, true);
  for (auto* mesh : meshes)
    if (cl->AssignToActor(mesh->bones) && !cl->skeleton.empty())
      mesh->rootBone = cl->skeleton.front();
}

void RegisterMenu::DestroyPlayerModel() {
  // The wearables are children of the model and go with it.
  if (ShPlayer* model = playerModel.Get())
    model->gameObject()->scene()->Destroy(model->gameObject());
  playerModel.Reset();
  wearables.clear();
}

void RegisterMenu::Update() {
  if (ShPlayer* model = playerModel.Get()) {
    engine::Transform* main = model->MainT();
    main->SetLocalRotation(
        main->localRotation() *
        engine::Quaternion::AngleAxis(kPreviewTurnSpeed * engine::Time::Get().deltaTime(),
                                      engine::Vector3::Up()));
  }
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
  DestroyPlayerModel();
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
