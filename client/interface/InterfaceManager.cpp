/*
 * Carries out the client's interface requests by creating, replacing and updating menus, panels,
 * indicators, the HUD and the main camera. InstallClientInterface registers the factory, Create
 * attaches the component to the client manager's object, and Awake prepares the canvas, message
 * boxes and menu templates that later calls use. Parts that can vanish on their own are held
 * through handles, so calls look them up afresh and mostly do nothing when the part is gone. Draw
 * and RenderTargets are the per-frame entry points; timed work such as expiring lines and damage
 * markers runs as routines on this component.
 */
#include "client/interface/InterfaceManager.h"

#include <algorithm>

#include "client/ClManager.h"
#include "client/effects/EffectPools.h"
#include "client/interface/ActionMenu.h"
#include "client/interface/ChatMenu.h"
#include "client/interface/ControlsMenu.h"
#include "client/interface/CustomizeMenu.h"
#include "client/interface/DamageMarker.h"
#include "client/interface/DebugLines.h"
#include "client/interface/Dialogs.h"
#include "client/interface/FloatingTexts.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/Hud.h"
#include "client/interface/Indicators.h"
#include "client/interface/InterfaceMesh.h"
#include "client/interface/MainCamera.h"
#include "client/interface/MountLines.h"
#include "client/interface/ProcessMenu.h"
#include "client/interface/RecordMenus.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/ServersMenu.h"
#include "client/interface/SettingsMenu.h"
#include "client/interface/TextPanel.h"
#include "client/interface/VotePanels.h"
#include "client/interface/inventory/ItemMenus.h"
#include "client/interface/workshop/UploadMenu.h"
#include "client/interface/workshop/WorkshopMain.h"
#include "client/interface/workshop/WorkshopMenu.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gui.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

// The loading window: a progress bar and a cancel control.
class ClLoadingWindow final : public LoadingWindow {
 public:
  // Turns the client cursor on for as long as the window is up, so that Cancel can be clicked;
  // Destroy turns it off again.
  ClLoadingWindow(InterfaceManager& ui, std::shared_ptr<ui::Canvas> canvas)
      : ui_(ui), canvas_(std::move(canvas)) {
    ui.clientCursor = true;
    root_ = canvas_->root().Add<ui::Element>("LoadingWindow");
    root_->layer = ui::layers::Modal;
    root_->anchorMin = root_->anchorMax = {0.5f, 0.5f};
    root_->sizeDelta = {420, 110};
    root_->background = {0.08f, 0.1f, 0.14f, 0.92f};
    auto* title = root_->Add<ui::Label>("Title", "Loading");
    title->SetFixed(16, 10, 388, 24);
    auto* back = root_->Add<ui::Image>("Track", ui::Color{0.2f, 0.22f, 0.26f, 1});
    back->SetFixed(16, 40, 388, 18);
    bar = back->Add<ui::Image>("Bar", ui::Color{0.3f, 0.7f, 0.35f, 1});
    bar->SetStretch();
    bar->scale = {0, 1};
    auto* cancel = root_->Add<ui::Button>("Cancel", "Cancel", [this] { Cancel(); });
    cancel->SetFixed(304, 68, 100, 30);
  }
  // Leaves ui_ alone, because the interface may be gone by now. After Destroy root_ is null, so
  // the element is not destroyed a second time.
  ~ClLoadingWindow() override {
    if (root_) root_->Destroy();
  }
  // The bar is stretched over its track and scaled horizontally, so a fraction of 0.25 fills a
  // quarter; values outside 0 to 1 are clamped to keep it inside the track.
  void Refresh(float fraction) override { bar->scale = {std::clamp(fraction, 0.0f, 1.0f), 1}; }
  void Destroy() override {
    ui_.clientCursor = false;
    if (root_) root_->Destroy();
    root_ = nullptr;
  }
  // Only asks the scene manager for a reload. The window is not taken down here; that is left to
  // Destroy or the destructor.
  void Cancel() {
    if (SceneManager* sm = SceneManager::Current()) sm->ReloadGame(0);
  }
  ui::Image* bar = nullptr;

 private:
  InterfaceManager& ui_;
  // The window may outlive the interface (the scene manager goes last):
  // its elements live in the canvas.
  std::shared_ptr<ui::Canvas> canvas_;
  ui::Element* root_ = nullptr;
};

// Takes a handle because the component may be destroyed by something else during the wait, in
// which case nothing is left to do.
engine::Routine DestroyAfter(engine::Handle<engine::Component> c, float seconds) {
  co_await engine::WaitRealtime{seconds};
  if (engine::Component* o = c.Get()) o->gameObject()->scene()->Destroy(o->gameObject());
}

// A message line removes itself after its lifetime unless the box's limit
// took it first (lines are known by their number).
engine::Routine ExpireLine(ui::Element* box, std::string name, float seconds) {
  co_await engine::WaitRealtime{seconds};
  if (ui::Element* line = box->Find(name)) line->Destroy();
}

}  // namespace

// clManager_ is set only after AddComponent has returned, so Awake must not use it.
ClientInterface* InterfaceManager::Create(ClManager& clManager) {
  auto* ui = clManager.gameObject()->AddComponent<InterfaceManager>();
  ui->clManager_ = &clManager;
  return ui;
}

// Only stores the two factories; no interface or workshop object is made until they are called.
void InstallClientInterface() {
  ClManager::platform().makeInterface = &InterfaceManager::Create;
  WorkshopService::Factory() = &WorkshopMain::Make;
}

// InitHost must stay first: everything after it works on canvas_ or uiObject_. Missing fonts are
// only logged, and the interface carries on.
void InterfaceManager::Awake() {
  InitHost(*gameObject());
  if (!engine::Gui::LoadFonts(ui::Theme::FontFaces(), canvas_->theme.FontSizes()))
    engine::Log::Warn("[CLIENT] Interface fonts not found; only Latin letters show");
  if (SceneManager* sm = SceneManager::Current()) {
    sm->uiRect = uiObject_.Get();
    SceneManager::SetInterfaceService(this);
  }
  // A box pinned to the top left corner. Its height of 6 * 22 = 132 holds six lines of 20 with the
  // spacing of 2 between them, 130 in all.
  auto box = [this](const char* name, float y) {
    auto* b = canvas_->root().Add<ui::Element>(name);
    b->anchorMin = {0, 1};
    b->anchorMax = {0, 1};
    b->pivot = {0, 1};
    b->anchoredPosition = {12, y};
    b->sizeDelta = {520, 6 * 22};
    b->layout.kind = ui::LayoutGroup::Kind::Vertical;
    b->layout.padding = 0;
    b->layout.spacing = 2;
    b->layer = ui::layers::Hud;
    return b;
  };
  gameMessageBox = box("GameMessageBox", -12);
  inventoryMessageBox = box("InventoryMessageBox", -160);
  // The shared helper pins to the left, so this box is moved to the top right here; the -160
  // passed above is overwritten by -12.
  inventoryMessageBox->anchorMin = inventoryMessageBox->anchorMax = {1, 1};
  inventoryMessageBox->pivot = {1, 1};
  inventoryMessageBox->anchoredPosition = {-12, -12};
  inventoryMessageBox->sizeDelta = {300, 6 * 22};
  RegisterTemplates();
}

// The strings are the keys that the Show methods pass to ShowMenu, so a key changed here must be
// changed there too. Phone and item menus add their own templates at the end.
void InterfaceManager::RegisterTemplates() {
  templates_.Register<MainMenu>("mainMenu");
  templates_.Register<PauseMenu>("pauseMenu");
  templates_.Register<FeedbackMenu>("feedbackMenu");
  templates_.Register<OfflineMenu>("offlineMenu");
  templates_.Register<CreditsMenu>("creditsMenu");
  templates_.Register<ServersMenu>("serversMenu");
  templates_.Register<DirectConnectMenu>("directConnectMenu");
  templates_.Register<RegisterMenu>("registerMenu");
  templates_.Register<ChatMenu>("chatGlobalMenu");
  templates_.Register<LocalChatMenu>("chatLocalMenu");
  templates_.Register<ChatHistoryMenu>("chatHistoryMenu");
  templates_.Register<TextMenu>("textMenu");
  templates_.Register<OptionMenu>("optionMenu");
  templates_.Register<InputMenu>("inputMenu");
  templates_.Register<OpenURLMenu>("openURLMenu");
  templates_.Register<ProcessMenu>("processMenu");
  templates_.Register<ControlsMenu>("controlsMenu");
  templates_.Register<SettingsMenu>("settingsMenu");
  templates_.Register<CustomizeMenu>("customizeMenu");
  templates_.Register<CrimeMenu>("crimeMenu");
  templates_.Register<HealthMenu>("healthMenu");
  templates_.Register<MissionsMenu>("missionsMenu");
  templates_.Register<WorkshopMenu>("workshopMenu");
  templates_.Register<UploadMenu>("uploadMenu");
  RegisterPhoneTemplates();
  RegisterItemMenus(templates_);
}

void InterfaceManager::OnDestroy() {
  if (SceneManager::Current()) SceneManager::SetInterfaceService(nullptr);
  // Cleared only if it still points here, so that the manager keeps its pointer when another
  // interface has already taken the place.
  if (clManager_ && clManager_->ui == this) clManager_->ui = nullptr;
}

const engine::InputState* InterfaceManager::input() const { return ClManager::platform().input; }

// Gives a newly made component its way back to this interface if it derives from ClientReach;
// other components are left as they are.
void InterfaceManager::Adopt(engine::Component& made) {
  if (auto* reach = dynamic_cast<ClientReach*>(&made)) reach->ui = this;
}

void InterfaceManager::ShowBackMenu() {
  if (ShManager::gameStarted)
    ShowPauseMenu();
  else
    ShowMainMenu();
}

ActionMenu* InterfaceManager::CurrentActionMenu() const { return currentActionMenu.Get(); }

// Each press closes just one layer, the topmost first: an action menu, then the open menu. With
// neither open it brings up the pause menu, but only once a game has started; before that the key
// does nothing.
void InterfaceManager::CancelKey() {
  if (currentActionMenu) {
    DestroyActionMenu();
  } else if (Menu* m = currentMenu.Get()) {
    m->CloseMenu(true);
  } else if (ShManager::gameStarted) {
    ShowPauseMenu();
  }
}

// Openers.

void InterfaceManager::ShowMainMenu() { ShowMenu<MainMenu>("mainMenu"); }
void InterfaceManager::ShowFeedbackMenu() { ShowMenu<FeedbackMenu>("feedbackMenu"); }
void InterfaceManager::ShowPauseMenu() { ShowMenu<PauseMenu>("pauseMenu"); }
void InterfaceManager::ShowControlsMenu() { ShowMenu<ControlsMenu>("controlsMenu"); }
void InterfaceManager::ShowSettingsMenu() { ShowMenu<SettingsMenu>("settingsMenu"); }
void InterfaceManager::ShowCustomizeMenu() { ShowMenu<CustomizeMenu>("customizeMenu"); }
void InterfaceManager::ShowRegisterMenu() { ShowMenu<RegisterMenu>("registerMenu"); }
void InterfaceManager::ShowChatGlobalMenu() { ShowMenu<ChatMenu>("chatGlobalMenu"); }
// Opened through the type ChatMenu, while the key selects the template registered as
// LocalChatMenu.
void InterfaceManager::ShowChatLocalMenu() { ShowMenu<ChatMenu>("chatLocalMenu"); }
void InterfaceManager::ShowChatHistoryMenu() {
  ShowMenu<ChatHistoryMenu>("chatHistoryMenu", clManager_->GetChatHistory());
}
void InterfaceManager::ShowTextMenu(const TextMenuArgs& a) { ShowMenu<TextMenu>("textMenu", a); }
void InterfaceManager::ShowOptionMenu(const OptionMenuArgs& a) {
  ShowMenu<OptionMenu>("optionMenu", a);
}
void InterfaceManager::ShowInputMenu(const InputMenuArgs& a) {
  ShowMenu<InputMenu>("inputMenu", a);
}
void InterfaceManager::ShowOpenURLMenu(const OpenURLMenuArgs& a) {
  ShowMenu<OpenURLMenu>("openURLMenu", a);
}

// The failure may arrive when the register menu is closed or another menu is open; the cast then
// yields null and the call is ignored.
void InterfaceManager::RegisterFail() {
  if (auto* m = dynamic_cast<RegisterMenu*>(currentMenu.Get())) m->Fail();
}

// Tests from the specific to the general: the register menu, then the item menus, and whatever is
// left gets the answer of PhoneMenuKind.
OpenMenu InterfaceManager::CurrentMenu() const {
  Menu* m = currentMenu.Get();
  if (!m) return OpenMenu::None;
  if (dynamic_cast<RegisterMenu*>(m)) return OpenMenu::Register;
  if (const OpenMenu items = ItemMenuKind(*m); items != OpenMenu::None) return items;
  return PhoneMenuKind(m);
}

// Action menus.

void InterfaceManager::DestroyActionMenu() {
  // The container's elements sit in the canvas and not under the menu's object, so both have to be
  // destroyed. The pointer is nulled first, leaving the dying component nothing to reach through.
  if (ActionMenu* a = currentActionMenu.Get()) {
    if (a->containerT) a->containerT->Destroy();
    a->containerT = nullptr;
    gameObject()->scene()->Destroy(a->gameObject());
  }
  currentActionMenu.Reset();
}

// Opens at the pointer's present position on the canvas. Any earlier action menu goes first,
// because only one is tracked at a time.
ActionMenu* InterfaceManager::ButtonActionMenu(ClActionable* target) {
  DestroyActionMenu();
  auto* menu = MakeObject("ButtonActionMenu")->AddComponent<qw::ButtonActionMenu>();
  menu->BuildTemplate(canvas_->root());
  menu->InitializeButtonActionMenu(this, target, canvas_->pointer.x, canvas_->pointer.y);
  currentActionMenu = menu;
  return menu;
}

ActionMenu* InterfaceManager::EntityActionMenu(ClActionable* target, bool byLook) {
  DestroyActionMenu();
  auto* menu = MakeObject("EntityActionMenu")->AddComponent<qw::EntityActionMenu>();
  // A menu raised by looking at an entity leaves the pointer alone, so PointerWanted does not
  // count it and the view can still be turned.
  menu->wantsPointer = !byLook;
  menu->BuildTemplate(canvas_->root());
  // Made current before it is initialized, so code that the initializer runs already finds this
  // menu as the open one.
  currentActionMenu = menu;
  menu->InitializeEntityActionMenu(this, target);
  return menu;
}

// With a menu open, the action menu may belong to something in that menu and not to the
// highlighted entity, so it is kept.
void InterfaceManager::ClearHighlightEntity() {
  clManager_->highlightEntity = {};
  if (currentActionMenu && !currentMenu) DestroyActionMenu();
}

bool InterfaceManager::PointerWanted() const {
  // A vote is cast with its keys while the game goes on.
  const ActionMenu* actions = currentActionMenu.Get();
  return MenuOpen() || (actions && actions->wantsPointer) || currentPanel.Get() != nullptr ||
         PanelOpen(votePanel.Get());
}

bool InterfaceManager::ActionMenuOpen() const { return currentActionMenu.Get() != nullptr; }

// The main camera.

MainCamera* InterfaceManager::FindOrCreateCamera() {
  if (MainCamera* cam = camera_.Get()) return cam;
  engine::Scene* scene = gameObject()->scene();
  auto found = scene->FindObjectsOfType<MainCamera>();
  MainCamera* cam = found.empty() ? nullptr : found.front();
  if (!cam) {
    engine::GameObject* o = scene->CreateObject("Main Camera");
    // It opens where the window's view is, so the view does not jump.
    for (engine::Camera* c : scene->FindObjectsOfType<engine::Camera>())
      if (c->isActiveAndEnabled() && c->gameObject()->CompareTag(MainCamera::kWorldCameraTag)) {
        o->transform()->SetPosition(c->transform()->position());
        o->transform()->SetRotation(c->transform()->rotation());
        break;
      }
    cam = o->AddComponent<MainCamera>();
  }
  // Filled in only when empty, so a capture function set on the camera beforehand stays.
  if (!cam->captureScreen) cam->captureScreen = ClManager::platform().captureScreen;
  camera_ = cam;
  return cam;
}

// The callbacks are in place before Initialize and SetCamera, the second of which resets the
// display through resetHUD. That callback holds a handle to the interface and looks up the HUD on
// every call, because either may be replaced or destroyed while the camera lives on.
void InterfaceManager::StartLocalPlayer(ShPlayer& player) {
  MainCamera* cam = FindOrCreateCamera();
  ClManager* m = clManager_;
  cam->watched = [m] { return m->WatchedPlayer(); };
  cam->buttonHeld = [m](InputType t) { return m->GetButton(t, false); };
  cam->resetHUD = [self = engine::Handle<InterfaceManager>(this)] {
    if (InterfaceManager* ui = self.Get())
      if (HUD* h = ui->hud.Get()) h->ResetHUD();
  };
  cam->Initialize(m, &player);
  cam->SetCamera();
}

void InterfaceManager::ResetCamera() {
  if (MainCamera* c = camera_.Get())
    c->SetCamera();  // which resets the display
  else if (HUD* h = hud.Get())
    h->ResetHUD();
}

void InterfaceManager::CycleCamera() {
  if (MainCamera* c = camera_.Get()) c->CycleCamera();
}

bool InterfaceManager::CameraFirstPerson() const {
  const MainCamera* c = camera_.Get();
  return c && c->cameraMode == MainCamera::CameraMode::FirstPerson;
}

void InterfaceManager::Screenshot() {
  if (MainCamera* c = camera_.Get()) c->Screenshot();
}

// Gives a position as fractions of the canvas with y counted upwards, whereas ScreenPoint counts
// it downwards. On a canvas of 800 by 600, a screen point of (200, 150) becomes (0.25, 0.75).
// Empty when there is no view, the canvas has no size yet, or ScreenPoint finds no position.
std::optional<engine::Vector2> InterfaceManager::ViewportPoint(engine::Vector3 world) const {
  const engine::Camera* view = ViewCamera();
  const float w = canvas_->width(), h = canvas_->height();
  if (!view || w <= 0 || h <= 0) return std::nullopt;
  const auto at = ScreenPoint(*view, world, w, h);
  if (!at) return std::nullopt;
  return engine::Vector2{at->x / w, 1 - at->y / h};
}

engine::Camera* InterfaceManager::ViewCamera() const {
  const MainCamera* c = camera_.Get();
  if (!c) return nullptr;
  const auto* reg = dynamic_cast<const RegisterMenu*>(currentMenu.Get());
  // The condition groups as (target or register model) ? camera : null. The world camera therefore
  // counts as the view when it follows a player or when the register menu has a player model to
  // show.
  return c->target || (reg && reg->playerModel) ? c->worldCamera.Get() : nullptr;
}

// The first-person camera is drawn over the view only while the main camera has a target and that
// camera is enabled; otherwise null, meaning no overlay.
engine::Camera* InterfaceManager::OverlayCamera() const {
  const MainCamera* c = camera_.Get();
  engine::Camera* fp = c && c->target ? c->firstPersonCamera.Get() : nullptr;
  return fp && fp->enabled() ? fp : nullptr;
}

float InterfaceManager::ZoomFactor() const {
  const MainCamera* c = camera_.Get();
  return c ? c->GetZoomFactor() : 1;
}

// The text panel.

void InterfaceManager::ShowTextPanel(const std::string& menuID, const std::string& text,
                                     const std::string& options) {
  // Options are given to a panel only through Initialize, so new options need a new panel. When
  // they are unchanged just the text is replaced, which avoids rebuilding a panel whose text is
  // updated often. The empty ID below closes the old panel whatever its own ID is.
  if (TextPanel* p = currentPanel.Get()) {
    if (p->optionsString == options) {
      p->UpdateText(text);
      return;
    }
    DestroyTextPanel("");
  }
  // A panel beside the game: no menu owns it.
  auto* panel = ShowPanel<TextPanel>(nullptr, "TextPanel");
  currentPanel = panel;
  panel->Initialize(this, menuID, text, options);
}

// An empty ID closes whichever panel is open. Any other ID must match, so a late request to close
// "a" cannot take down a panel "b" that has since replaced it.
void InterfaceManager::DestroyTextPanel(const std::string& menuID) {
  TextPanel* p = currentPanel.Get();
  if (!p || (!menuID.empty() && menuID != p->menuID)) return;
  p->Cancel();
  currentPanel.Reset();
}

// Indicators.

void InterfaceManager::ShowTimer(float seconds) {
  // A running timer is replaced, not extended. The same holds for the progress bar below.
  DestroyTimer();
  auto* t = MakeObject("Timer")->AddComponent<TimerDisplay>();
  t->Build(canvas_->root());
  timer = t;
  t->Initialize(seconds);
}

void InterfaceManager::DestroyTimer() {
  // The timer destroys its own object when it runs out, so the handle may already be empty here.
  if (TimerDisplay* t = timer.Get()) gameObject()->scene()->Destroy(t->gameObject());
  timer.Reset();
}

void InterfaceManager::StartProgress(float duration) {
  DestroyProgressBar();
  auto* p = MakeObject("ProgressBar")->AddComponent<ProgressBar>();
  p->Build(canvas_->root());
  progressBar = p;
  p->Initialize(duration);
}

void InterfaceManager::DestroyProgressBar() {
  if (ProgressBar* p = progressBar.Get()) gameObject()->scene()->Destroy(p->gameObject());
  progressBar.Reset();
}

// The display is made on the first count and reused by later ones, up to StopCounter.
void InterfaceManager::Counter(int32_t count) {
  if (!counter) {
    auto* c = MakeObject("Counter")->AddComponent<CounterDisplay>();
    c->Build(canvas_->root());
    counter = c;
  }
  counter->UpdateCounter(count);
}

void InterfaceManager::StopCounter() {
  CounterDisplay* c = counter.Get();
  if (!c) return;
  // A count of 0 blanks the text and plays the sound a last time; the object then stays for 2 s
  // before it goes. The handle is dropped at once, so a new count within those 2 s makes a fresh
  // display that the pending routine does not touch.
  c->UpdateCounter(0);
  StartRoutine(DestroyAfter(engine::Handle<engine::Component>(c), 2));
  counter.Reset();
}

// Message boxes.

void InterfaceManager::AddLine(ui::Element* box, std::unique_ptr<ui::Label> line) {
  line->sizeDelta = {0, 20};
  line->wrap = false;
  // The number only grows, so names do not repeat and an expiry routine cannot remove a later line
  // by mistake. The name must be read before the line is moved into the box below.
  line->name = "Message " + std::to_string(++lineCount_);
  StartRoutine(ExpireLine(box, line->name, messageLifetime));
  box->AddChild(std::move(line));
  // The box keeps its newest lines.
  int live = 0;
  // Destroyed lines can still be among the children, so only live ones count towards the limit.
  // With 8 live lines and a limit of 6, the first two live ones are destroyed.
  for (auto& c : box->children())
    if (!c->destroyed()) ++live;
  for (auto& c : box->children()) {
    if (live <= messageLimit) break;
    if (c->destroyed()) continue;
    c->Destroy();
    --live;
  }
}

void InterfaceManager::AddGameMessageLine(const std::string& richText) {
  auto line = std::make_unique<ui::Label>("Message");
  line->SetRichText(richText);
  AddLine(gameMessageBox, std::move(line));
}

// The number's sign is the only prefix: 3 gives a green "3 name" and -3 a red "-3 name". Zero is
// shown in red as well.
void InterfaceManager::ShowInventoryMessage(const std::string& itemName, int amount) {
  auto line = std::make_unique<ui::Label>("Message", std::to_string(amount) + " " + itemName);
  line->color = amount <= 0 ? ui::Color{1, 0, 0, 1} : ui::Color{0, 1, 0, 1};
  AddLine(inventoryMessageBox, std::move(line));
}

// Both boxes take the state derived from the game box, so they cannot drift apart. Hidden boxes
// still receive lines, and those expire as usual.
void InterfaceManager::ToggleChat() {
  const bool shown = !gameMessageBox->active;
  gameMessageBox->active = shown;
  inventoryMessageBox->active = shown;
}

void InterfaceManager::DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                                float duration) {
  // The drawer is added on the first line and then shared, so clients that draw no lines never
  // carry it.
  if (!gameObject()->GetComponent<DebugLinesDrawer>())
    gameObject()->AddComponent<DebugLinesDrawer>();
  DebugLines::DrawLine(start, end, color, duration);
}

// The canvas size is set first because layout and ViewportPoint depend on it. Floating texts come
// before the mesh graphics, and the element tree is drawn last.
void InterfaceManager::Draw(int width, int height) {
  canvas_->SetSize(static_cast<float>(width), static_cast<float>(height));
  // Copied on every draw, so code elsewhere need only change hudShown and the display follows with
  // the next frame.
  if (HUD* h = hud.Get(); h && h->root) h->root->active = clManager_->hudShown;
  if (const engine::Camera* view = ViewCamera())
    DrawFloatingTexts(*view, static_cast<float>(width), static_cast<float>(height));
  if (const engine::GameObject* root = uiObject_.Get())
    DrawMeshGraphics(*root, static_cast<float>(width), static_cast<float>(height));
  DrawTree(static_cast<float>(width), static_cast<float>(height));
}

void InterfaceManager::StartDamageMarker(float angle) { StartRoutine(DamageMarker(angle)); }

engine::Routine InterfaceManager::DamageMarker(float angle) {
  using namespace damage_marker;
  // Markers are borrowed from a shared pool; with no pool, or none to hand out, the hit simply
  // goes unmarked. A recycled object may already carry its quad, so one is added only when
  // missing.
  CanvasBuffer* pool = Util::damageMarkerBuffer;
  engine::GameObject* taken = pool ? pool->Execute() : nullptr;
  if (!taken) co_return;
  auto* quad = taken->GetComponent<QuadGraphic>();
  if (!quad) quad = taken->AddComponent<QuadGraphic>();
  const engine::Handle<engine::GameObject> marker(taken);
  const double end = engine::Time::Get().time() + kDuration;
  // The marker shrinks with the time left until its length reaches zero. Its rotation is worked
  // out anew each frame, so it keeps pointing the right way while the camera turns, and the object
  // is looked up again because it may be destroyed between frames.
  for (double left = kDuration; left > 0; left = end - engine::Time::Get().time()) {
    engine::GameObject* o = marker.Get();
    if (!o) co_return;
    const MainCamera* cam = camera_.Get();
    const engine::Transform* view = cam ? cam->worldCameraT.Get() : nullptr;
    o->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, ScreenAngle(angle, view)));
    quad->Initialize(kPosition, {static_cast<float>(left) * kLengthPerSecond, kHalfThickness},
                     {1, 0, 0, 0.4f});
    co_await engine::NextFrame{};
  }
  // Returned only if the pool it came from is still the current one; a pool replaced in the
  // meantime must not be used through the old pointer.
  if (engine::GameObject* o = marker.Get(); o && Util::damageMarkerBuffer == pool) pool->Release(o);
}

std::unique_ptr<LoadingWindow> InterfaceManager::CreateLoadingWindow(engine::GameObject*) {
  return std::make_unique<ClLoadingWindow>(*this, canvas_);
}

// Items.

void InterfaceManager::ShowProcessMenu(ShProcessor& processor) {
  ShowMenu<ProcessMenu>("processMenu", &processor);
}

// Returns false when the open menu is not the process menu, so the caller can tell that nothing
// was refreshed.
bool InterfaceManager::RefreshProcessMenu() {
  auto* menu = dynamic_cast<ProcessMenu*>(currentMenu.Get());
  if (!menu) return false;
  menu->Refill();
  return true;
}

void InterfaceManager::PlayerConsumeSound(int consumableType) {
  // A negative type stands for no sound and is stopped before the cast to the enumeration.
  if (MainCamera* c = mainCamera(); c && consumableType >= 0)
    c->PlayerConsumeSound(static_cast<ConsumableType>(consumableType));
}

void InterfaceManager::PlayerEquipSound() {
  if (MainCamera* c = mainCamera()) c->PlayerEquipSound();
}

void InterfaceManager::PlayerClickSound() {
  if (MainCamera* c = mainCamera()) c->PlayerClickSound();
}

// The mount's lines, made the first time they are asked for.

MountLines& InterfaceManager::Lines() {
  if (!mountLines) {
    auto* lines = MakeObject("MountLines")->AddComponent<MountLines>();
    lines->Build(canvas_->root());
    mountLines = lines;
  }
  return *mountLines;
}

void InterfaceManager::UpdateMountHealth() {
  Lines().health.Show(MountLines::HealthText(clManager_ ? clManager_->myPlayer.Get() : nullptr));
}

void InterfaceManager::SetSecondaryAmmo(const std::string& text) { Lines().ammo.Show(text); }

// The pointer leads into the MountLines component and is valid only as long as that component
// lives.
HudText* InterfaceManager::MountAmmoText() { return &Lines().ammo; }

HudText* InterfaceManager::MountHealthText() { return &Lines().health; }

// The heads-up display.

void InterfaceManager::StartHUD() {
  // Starting again replaces the old display. Build must come before Initialize, which works on the
  // built elements.
  if (HUD* old = hud.Get()) gameObject()->scene()->Destroy(old->gameObject());
  auto* h = MakeObject("HUD")->AddComponent<HUD>();
  h->Build(canvas_->root());
  hud = h;
  h->Initialize(*clManager_);
  // The display shows when made, unless another player is watched.
  clManager_->hudShown = clManager_->allowHUD;
  // Tested first because UpdateMountHealth would otherwise create the lines just to refresh them.
  if (mountLines) UpdateMountHealth();
  if (const engine::Window* w = ClManager::platform().window; w && w->HasTouchDevice())
    StartMobileInput();
}

void InterfaceManager::ToggleMap() {
  if (HUD* h = hud.Get()) h->SetMapFull(!h->isFullMap);
}

// Here and in the calls below, an update for the HUD is dropped while there is none.
void InterfaceManager::UpdateStat(int index, float value) {
  if (HUD* h = hud.Get()) h->healthVisual.UpdateStat(index, value);
}

void InterfaceManager::UpdateHealth() {
  if (HUD* h = hud.Get()) h->healthVisual.UpdateHealth();
}

void InterfaceManager::RefreshInjuries() {
  if (HUD* h = hud.Get()) h->healthVisual.UpdateBodyVisual();
  const ShPlayer* local = clManager_->myPlayer.Get();
  // An open health menu is refilled only if it shows the local player, since one opened on
  // somebody else is not affected by these injuries. The test for local keeps a missing player
  // from matching a menu whose own player is gone.
  if (auto* m = dynamic_cast<HealthMenu*>(currentMenu.Get());
      m && local && m->player.Get() == local)
    m->Refill();
}

// The star strip takes the fraction directly, while an open crime menu is refilled only when it is
// the local player's.
void InterfaceManager::RefreshCrimes(float wantedNormalized) {
  if (HUD* h = hud.Get()) h->UpdateStars(wantedNormalized);
  const ShPlayer* local = clManager_->myPlayer.Get();
  if (auto* m = dynamic_cast<CrimeMenu*>(currentMenu.Get()); m && local && m->player.Get() == local)
    m->Refill();
}

void InterfaceManager::SetCrosshairs() {
  if (HUD* h = hud.Get()) h->SetCrosshairs();
}

void InterfaceManager::RefreshJob() {
  if (HUD* h = hud.Get()) h->UpdateJob();
}

void InterfaceManager::RefreshExperience() {
  if (HUD* h = hud.Get()) h->UpdateExperience();
}

void InterfaceManager::UpdateMessages(int32_t count, bool alert) {
  if (HUD* h = hud.Get()) h->UpdateMessages(count, alert);
}

void InterfaceManager::SetPrimaryAmmo(const std::string& text) {
  if (HUD* h = hud.Get()) h->UpdatePrimaryAmmo(text);
}

void InterfaceManager::ScaleCrosshairs(float scale) {
  if (HUD* h = hud.Get()) h->ScaleCrosshairs(scale);
}

void InterfaceManager::RenderTargets(engine::SceneRenderer& renderer) {
  if (HUD* h = hud.Get()) h->RenderMap(renderer);
}

// A player's record.

void InterfaceManager::ShowCrimeMenu(ShPlayer& player) {
  ShowMenu<CrimeMenu>("crimeMenu", &player);
}

void InterfaceManager::ShowHealthMenu(ShPlayer& player) {
  ShowMenu<HealthMenu>("healthMenu", &player);
}

// Votes.

void InterfaceManager::ShowVotePanel(int voteIndex, int32_t id) {
  // Checked before the old panel is cancelled, so an unknown index leaves a running vote on the
  // screen.
  if (voteIndex != static_cast<int>(VoteIndex::Mission) &&
      voteIndex != static_cast<int>(VoteIndex::Kick)) {
    engine::Log::Error("[CLIENT] No vote {0}", voteIndex);
    return;
  }
  if (VotePanel* old = votePanel.Get()) old->Cancel();
  VotePanel* panel = nullptr;
  if (voteIndex == static_cast<int>(VoteIndex::Kick))
    panel = ShowPanel<VoteKickPanel>(nullptr, "VoteKickPanel");
  else
    panel = ShowPanel<VoteMissionPanel>(nullptr, "VoteMissionPanel");
  // Stored before Initialize, so HasVotePanel and UpdateVote can already find the panel while it
  // sets itself up.
  votePanel = panel;
  panel->Initialize(this, id);
}

// A cancelled panel's component may outlive its elements, so the root decides whether a vote is
// showing. UpdateVote makes the same test and ignores results that arrive after the panel has
// closed.
bool InterfaceManager::HasVotePanel() const {
  const VotePanel* p = votePanel.Get();
  return p && p->root;
}

void InterfaceManager::UpdateVote(int32_t yes, int32_t no) {
  if (VotePanel* p = votePanel.Get(); p && p->root) p->UpdateResult(yes, no);
}

}  // namespace qw
