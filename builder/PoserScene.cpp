/*
 * Builds the whole preview in PoserView's constructor: camera, poser, one character per template
 * with a body, then the interface and its callbacks. The poser's Start needs the animator list and
 * the interface handle, and both are set before the constructor returns. After that a dropdown
 * change calls straight into the poser, while DrawInterface hands the platform's input to the
 * interface and draws it.
 */
#include "builder/PoserScene.h"

#include "builder/EquipablePoser.h"
#include "client/ClManager.h"
#include "client/ClientScene.h"
#include "engine/core/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "entities/core/Humanoid.h"
#include "world/TemplateLibrary.h"

namespace qw::builder {

namespace {

// Searches the template's data depth first and stops at the first match, so templates without a
// body are never instantiated.
bool HasHumanoid(const TemplateNode& n) {
  for (const TemplateComponent& c : n.components)
    if (c.className == "Quenwick.Entities.Humanoid") return true;
  for (const TemplateNode& child : n.children)
    if (HasHumanoid(child)) return true;
  return false;
}

// The template's body (the humanoid's node and what is below it) under a
// character object of the template's name, with an animator of the
// parameters the body is posed by; the rest of the template is dropped.
engine::Animator* PoseCharacter(engine::Scene& scene, const std::shared_ptr<const Template>& t) {
  // Built under an inactive holder, so none of the template's own parts
  // wakes before the body is taken out.
  engine::GameObject* holder = scene.CreateObject("Holder");
  holder->SetActive(false);
  engine::GameObject* whole =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Client, holder->transform(),
                                   engine::Vector3::Zero(), engine::Quaternion::Identity());
  // Everything under the holder is inactive, so the search has to include inactive objects.
  Humanoid* body = whole ? whole->GetComponentInChildren<Humanoid>(true) : nullptr;
  if (!body) {
    // Takes the instantiated template with it, so a failed attempt leaves nothing in the scene.
    scene.DestroyImmediate(holder);
    return nullptr;
  }
  engine::GameObject* character = scene.CreateObject(t->name());
  auto* a = character->AddComponent<engine::Animator>();
  // EquipablePoser sets "grip" and "startSwitch" by these exact names and types.
  a->AddParameter("stance", engine::AnimatorParameterType::Int);
  a->AddParameter("grip", engine::AnimatorParameterType::Int);
  a->AddParameter("startSwitch", engine::AnimatorParameterType::Trigger);
  // The body must move out before the holder is destroyed, or it would go with the rest.
  body->transform()->SetParent(character->transform(), false);
  scene.DestroyImmediate(holder);
  return a;
}

// Only y differs between the two: with a height of 30, rows at 12 and 50 leave a gap of 8 pixels.
ui::Dropdown* AddDropdown(ui::Element& root, const char* name, float y) {
  auto* d = root.Add<ui::Dropdown>(name);
  d->SetFixed(12, y, 220, 30);
  return d;
}

}  // namespace

PoserView::PoserView(engine::Scene& scene) {
  RegisterClientClasses();
  engine::Scenes::SetActive(&scene);
  engine::RenderSettings::Current() = {};  // daylight, no fog, whatever the game left

  engine::GameObject* cam = scene.CreateObject("Preview Camera");
  // Stands on the positive z side and is turned half round, to face the characters at the origin.
  cam->transform()->SetPositionAndRotation({0, 1.1f, 4.4f}, engine::Quaternion::Euler(3, 180, 0));
  auto* c = cam->AddComponent<engine::Camera>();
  c->fieldOfView = 40;
  view_ = engine::Handle<engine::Camera>(c);

  auto* poser = scene.CreateObject("Equipable Poser")->AddComponent<EquipablePoser>();
  for (const auto& entry : TemplateLibrary::Shipped().entries()) {
    if (!entry.value || !HasHumanoid(entry.value->root())) continue;
    if (engine::Animator* a = PoseCharacter(scene, entry.value)) {
      // Tested before the animator is added, so only the first character finds the list empty.
      // Counting templates instead would show nobody if the first one gave no character.
      a->gameObject()->SetActive(poser->poserAnimators.empty());  // the first one shows
      poser->poserAnimators.emplace_back(a);
    }
  }

  auto* root = scene.CreateObject("Preview Interface")->AddComponent<InterfaceRoot>();
  ui_ = engine::Handle<InterfaceRoot>(root);
  poser->ui = ui_;
  ui::Element& top = root->canvas().root();
  // The callbacks belong to the interface's dropdowns, so they hold the poser by handle and do
  // nothing once it has gone.
  const engine::Handle<EquipablePoser> bound(poser);
  AddDropdown(top, EquipablePoser::kPoserDropdown, 12)->onValueChanged = [bound](int) {
    if (EquipablePoser* p = bound.Get()) p->UpdatePoser();
  };
  AddDropdown(top, EquipablePoser::kGripDropdown, 50)->onValueChanged = [bound](int) {
    if (EquipablePoser* p = bound.Get()) p->UpdateGripAnimation();
  };
}

engine::Camera* PoserView::View() const { return view_.Get(); }

void PoserView::DrawInterface(int width, int height) {
  InterfaceRoot* root = ui_.Get();
  if (!root) return;
  root->SetInput(ClManager::platform().input);
  root->DrawTree(static_cast<float>(width), static_cast<float>(height));
}

void InstallGripPreview() {
  // Only registers a maker; the scene is built when the client calls it, so this has to run before
  // the preview is requested.
  ClientSceneMakers()[kGripPreviewScene] = [](engine::Scene& scene, engine::FrameLoop*) {
    return std::unique_ptr<ClientSceneView>(std::make_unique<PoserView>(scene));
  };
}

}  // namespace qw::builder
