/*
 * Sets up the builder's scene, connects it to the lower layers and draws its interface.
 * BuilderHooks passes requests from below to the live EditorManager or to components on the given
 * object. BuilderView's constructor installs those hooks, creates the managers, cameras, tools and
 * panels, and keeps handles to the cameras and the interface root; its destructor withdraws the
 * hooks and the dialog functions. DrawInterface refreshes the shared BuilderFrame values that the
 * scene's components read.
 */
#include "builder/BuilderScene.h"

#include <imgui.h>

#include "builder/AssetSnapshot.h"
#include "builder/BoundsHighlight.h"
#include "builder/BuilderFrame.h"
#include "builder/EditorManager.h"
#include "builder/GizmoIcon.h"
#include "builder/GizmoWaypoint.h"
#include "builder/ModeCursor.h"
#include "builder/SceneCamera.h"
#include "builder/SelectionHandle.h"
#include "builder/TemplateBrowser.h"
#include "builder/Toolbar.h"
#include "builder/inspect/InspectorPanel.h"
#include "builder/inspect/TypeInspector.h"
#include "client/ClManager.h"
#include "client/ClientScene.h"
#include "client/interface/DebugLines.h"
#include "client/interface/FileDialog.h"
#include "engine/core/Scenes.h"
#include "engine/render/Camera.h"
#include "foundation/Util.h"
#include "foundation/WorldBuilderHooks.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw::builder {

namespace {
constexpr float kFarClip = 5000;
constexpr float kSidePanelWidth = 320;
}  // namespace

// What the lower layers ask of the builder while its scene runs.
class BuilderHooks final : public WorldBuilderHooks {
 public:
  void AddGizmoIcon(engine::GameObject* o) override {
    if (o) o->AddComponent<GizmoIcon>();
  }
  engine::Component* AddBoundsHighlight(engine::GameObject* o, const engine::Bounds& b) override {
    if (!o) return nullptr;
    auto* h = o->AddComponent<BoundsHighlight>();
    // BoundsHighlight's Start builds the outline from this field, so the box has to be in place
    // before Start runs.
    h->bounds = b;
    return h;
  }
  void RemoveBoundsHighlight(engine::GameObject* o) override {
    if (!o) return;
    if (auto* h = o->GetComponent<BoundsHighlight>()) {
      // Removes the line object directly rather than leaving it to OnDestroy, whose own
      // CleanupMesh then finds an empty handle and does nothing.
      h->CleanupMesh();
      o->scene()->Destroy(h);
    }
  }
  void SetForcedIcon(engine::GameObject* o, bool on) override {
    if (!o) return;
    auto* icon = o->GetComponent<GizmoForceIcon>();
    if (on) {
      // A disabled icon counts as absent. Switching off disables the icon before destroying it, so
      // switching on again soon after adds a new one instead of relying on one that is on its way
      // out.
      if (!icon || !icon->enabled()) o->AddComponent<GizmoForceIcon>();
    } else if (icon) {
      icon->SetEnabled(false);
      o->scene()->Destroy(icon);
    }
  }
  void StripEditorComponents(engine::GameObject* o) override { builder::StripEditorComponents(o); }
  float FarClip() const override { return kFarClip; }
  void ClearSelection() override {
    // Without a live manager this request, like the two below it, does nothing.
    if (EditorManager* m = EditorManager::Current()) m->ClearSelection();
  }
  void SetInterior(int index) override {
    if (EditorManager* m = EditorManager::Current()) m->SetInterior(index);
  }
  void AppendHistory() override {
    if (EditorManager* m = EditorManager::Current()) m->AppendHistory(false);
  }
};

// The order matters: classes are registered, the scene made active and the hooks installed before
// the first object is created, so that code run by creating objects can already use them.
BuilderView::BuilderView(engine::Scene& scene, engine::FrameLoop* loop) : scene_(scene) {
  RegisterClientClasses();
  engine::Scenes::SetActive(&scene);
  hooks_ = std::make_unique<BuilderHooks>();
  WorldBuilderHooks::Install(hooks_.get());
  waypointHooks_ = std::make_unique<WaypointGizmos>();
  WaypointBuilderHooks::Install(waypointHooks_.get());
  BuilderFrame::input = ClManager::platform().input;

  engine::GameObject* managers = scene.CreateObject("Managers");
  auto* sh = managers->AddComponent<ShManager>();
  sh->frameLoop = loop;
  ShManager::isBuilder = true;  // the shared manager's start clears the role flags
  auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
  sh->LoadTemplates(*sm);
  sm->SetInterior(0);

  engine::GameObject* cam = scene.CreateObject("Builder Camera");
  cam->transform()->SetPosition({0, 8, -14});
  cam->transform()->SetRotation(engine::Quaternion::Euler(30, 0, 0));
  auto* c = cam->AddComponent<engine::Camera>();
  c->farClipPlane = kFarClip;
  // The two masks complement each other: this camera leaves out only bit 30, and the overlay
  // camera below draws only that bit, so no layer is drawn twice.
  c->cullingMask = ~(1 << kHandleLayer);
  view_ = engine::Handle<engine::Camera>(c);
  auto* sceneCamera = cam->AddComponent<SceneCamera>();
  // As a child of the builder camera the overlay follows its pose without code of its own.
  engine::GameObject* over = scene.CreateObject("Handle Camera", cam->transform());
  auto* oc = over->AddComponent<engine::Camera>();
  oc->farClipPlane = kFarClip;
  // Clearing depth alone keeps the scene's picture but forgets its distances, so handles stay
  // visible in front of nearer geometry.
  oc->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  oc->cullingMask = 1 << kHandleLayer;
  overlay_ = engine::Handle<engine::Camera>(oc);

  scene.CreateObject("Grid")->AddComponent<Grid>();
  scene.CreateObject("Selection Handle")->AddComponent<SelectionHandle>();
  scene.CreateObject("Editor Manager")->AddComponent<EditorManager>();
  scene.CreateObject("Debug Lines")->AddComponent<DebugLinesDrawer>()->lineLayer = kHandleLayer;

  engine::GameObject* uiObject = scene.CreateObject("Builder Interface");
  auto* root = uiObject->AddComponent<InterfaceRoot>();
  ui_ = engine::Handle<InterfaceRoot>(root);
  // The side panel on the left holds the template browser; the toolbar's
  // panel switch shows and hides it.
  ui::Element* side = root->canvas().root().Add<ui::Element>(kSidePanel);
  side->layer = ui::layers::Panel;
  side->anchorMin = {0, 0};
  side->anchorMax = {0, 1};
  side->pivot = {0, 0};
  // The horizontal anchors coincide, so the width is taken as it is; the vertical ones span the
  // parent, so the negative height is taken off the parent's full height.
  side->sizeDelta = {kSidePanelWidth, -(Toolbar::kHeight + 64)};
  root->ShowModalPanel<TemplateBrowser>(nullptr, "TemplateBrowser", side)->mTransform->SetStretch();
  auto* toolbar = uiObject->AddComponent<Toolbar>();
  // The callbacks below capture this handle, not the raw pointer, because they may be called after
  // the interface root is gone; each checks it before use.
  engine::Handle<InterfaceRoot> host(root);
  toolbar->panel = [host]() -> ui::Element* {
    InterfaceRoot* r = host.Get();
    return r ? r->canvas().root().Find(kSidePanel) : nullptr;
  };
  ModeCursor::Install(*sceneCamera, root->canvas().root());
  inspect::InspectorPanel::Create(root->canvas().root());

  // The inspector's item and picture rows ask the builder's own dialogs;
  // a widget gone by the time of the answer is left alone.
  inspect::ObjectInspector::openTemplateBrowser = [host](inspect::ObjectInspector& widget) {
    InterfaceRoot* r = host.Get();
    if (!r) return;
    auto* browser = r->ShowModalPanel<TemplateBrowser>(nullptr, "PickItem");
    if (!browser) return;
    std::weak_ptr<bool> alive = widget.Alive();
    browser->Initialize(
        [&widget, alive](std::shared_ptr<const Template> chosen) {
          auto a = alive.lock();
          SceneManager* sm = SceneManager::Current();
          // The captured widget reference may be used only after this test. It also ends the pick
          // when nothing was chosen or no scene manager lives.
          if (!a || !*a || !chosen || !sm) return;
          widget.OnValueChange(sm->Prototype(Util::GetPrefabIndex(chosen->name())));
        },
        "Pick Item");
  };
  inspect::TextureInspector::openFileDialog =
      [host](const std::string& caption, const std::string& pattern, const std::string& title,
             std::function<void(const std::string&)> onSelect) {
        InterfaceRoot* r = host.Get();
        if (!r) return;
        if (auto* d = r->ShowModalPanel<FileDialog>(nullptr, "FileDialog"))
          d->Initialize(std::move(onSelect), caption, pattern, title);
      };
}

BuilderView::~BuilderView() {
  // The hooks are owned by this view and die with it, so the installed pointer must not stay
  // behind. The comparison leaves alone a set that another view has installed since.
  if (WorldBuilderHooks::Current() == hooks_.get()) WorldBuilderHooks::Install(nullptr);
  inspect::ObjectInspector::openTemplateBrowser = nullptr;
  inspect::TextureInspector::openFileDialog = nullptr;
  if (WaypointBuilderHooks::Current() == waypointHooks_.get())
    WaypointBuilderHooks::Install(nullptr);
  if (BuilderFrame::input == ClManager::platform().input) BuilderFrame::input = nullptr;
}

engine::Camera* BuilderView::View() const { return view_.Get(); }
engine::Camera* BuilderView::Overlay() const { return overlay_.Get(); }

void BuilderView::DrawInterface(int width, int height) {
  // The size is stored first because Pointer() flips y with BuilderFrame::height; the mode cursor
  // below would be misplaced with last frame's height after a resize.
  BuilderFrame::width = static_cast<float>(width);
  BuilderFrame::height = static_cast<float>(height);
  BuilderFrame::input = ClManager::platform().input;
  InterfaceRoot* root = ui_.Get();
  if (!root) return;
  root->SetInput(BuilderFrame::input);
  if (SceneCamera* cam = SceneCamera::Current())
    if (auto* cursor = root->canvas().root().Find<ui::Image>("Mode Cursor"))
      ModeCursor::Show(*cam, *cursor, BuilderFrame::Pointer(), BuilderFrame::height);
  if (auto* panel = inspect::InspectorPanel::Of(root->canvas().root())) panel->Frame();
  root->DrawTree(static_cast<float>(width), static_cast<float>(height));
  // Read after DrawTree, so that it describes the interface just drawn. Components such as
  // EditorManager see this value, and the typing flag below, until the next call.
  BuilderFrame::pointerOverInterface = root->canvas().PointerOverInterface();
  const ui::Element* selected = root->canvas().selected();
  BuilderFrame::typing = selected && selected->kind() == ui::Element::Kind::TextField;
  // The box of a box selection, over everything.
  const EditorManager* m = EditorManager::Current();
  // dragRect already has its origin at the top left, as ImGui's coordinates do, so it needs no
  // flip here.
  if (m && m->mMouseDragging) {
    const auto& r = m->dragRect;
    const engine::Color& c = EditorManager::dragRectColor;
    ImGui::GetForegroundDrawList()->AddRectFilled(
        {r.x, r.y}, {r.x + r.width, r.y + r.height},
        ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}));
  }
}

void InstallWorldBuilder() {
  AssetSnapshot::InstallPackRenderer();
  // Only a maker is stored; the view and its scene objects come into being when slot 1 is opened.
  ClientSceneMakers()[1] = [](engine::Scene& scene, engine::FrameLoop* loop) {
    return std::unique_ptr<ClientSceneView>(std::make_unique<BuilderView>(scene, loop));
  };
}

}  // namespace qw::builder
