/*
 * Builds the control row in Toolbar::Start and carries out what the controls do, mostly by calls
 * on the editor manager, the selection handle or the scene manager, which are looked up at the
 * moment of use because they may be absent. Start makes the widgets and wires the clicks, then
 * listens to the history, and last runs OnStarted on the controls, which take over their first
 * state and subscribe to changes. Each subscription leaves its removal in unlisten_, which
 * OnDestroy runs. The unsavedChanges flag ties the file operations together: recorded edits raise
 * it, new, load and a successful save lower it, and exit reads it.
 */
#include "builder/Toolbar.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "builder/EditorManager.h"
#include "builder/ExitPrompt.h"
#include "builder/LayersDialog.h"
#include "builder/SceneCamera.h"
#include "client/interface/FileDialog.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "world/MapPlacement.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"

namespace qw::builder {

namespace {

// Set in Start and cleared in OnDestroy; Toolbar::Current is the way to read it, since that also
// turns away a toolbar already marked destroyed.
engine::Handle<Toolbar> current;

// Null when no scene manager runs, so callers test the result.
SceneMap* Map() {
  SceneManager* sm = SceneManager::Current();
  return sm ? &SceneMap::Of(*sm) : nullptr;
}

// A tooltip's width before the interface has a font (no window): an
// estimate of the body text's letters.
constexpr float kLetterWidth = 7;

}  // namespace

// Tooltips.

void ToolbarButton::OnStarted() {}

// The result is zero or negative and is added to the label's x. On a screen 800 wide, a label of
// 100 at x 760 would end at 860, so the shift is -60; at x 600 it ends at 700 and stays put.
float ToolbarButton::TooltipShift(float screenWidth, float controlX, float labelWidth) {
  const float overflow = screenWidth - (controlX + labelWidth);
  return overflow < 0 ? overflow : 0;
}

void ToolbarButton::ShowTooltip() {
  const std::string text = Tooltip();
  // all_of is true for an empty range, so a control with an empty tooltip shows no label, like one
  // with only blanks. The parameter is unsigned char because isspace is undefined for negative
  // values.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
    return;
  // A control has at most one label: the old one goes before tooltipObject is overwritten, or
  // nothing would be left to destroy it by.
  HideTooltip();
  auto* label = mTransform->Add<ui::Label>("Tooltip", text);
  label->wrap = false;
  label->background = {0.08f, 0.08f, 0.1f, 0.92f};
  // The label must not catch the pointer, or it could take the hover from the control that shows
  // it.
  label->raycastTarget = false;
  float width = label->PreferredSize().x;
  if (width <= 0) width = kLetterWidth * static_cast<float>(text.size());
  // A margin of 8 around the text; it counts in the shift below, so the whole background stays on
  // the screen.
  width += 8;
  const ui::Canvas* canvas = mTransform->canvas();
  const float screen = canvas ? canvas->width() : 0;
  // Above the control (the toolbar runs along the bottom edge).
  label->anchorMin = label->anchorMax = {0, 0};
  // Heights grow downwards here: the label's bottom edge is tied to the control's top edge, and
  // the offset of -4 lifts it 4 clear of it.
  label->pivot = {0, 1};
  label->sizeDelta = {width, 22};
  label->anchoredPosition = {TooltipShift(screen, mTransform->rect().x, width), -4};
  tooltipObject = label;
}

void ToolbarButton::HideTooltip() {
  if (tooltipObject) tooltipObject->Destroy();
  tooltipObject = nullptr;
}

// Works on widgets that are a ui::Button and leaves others as they are; for those Enabled answers
// true.
void ToolbarButton::SetEnabled(bool enabled) {
  if (auto* b = dynamic_cast<ui::Button*>(selectable)) b->interactable = enabled;
}

bool ToolbarButton::Enabled() const {
  if (auto* b = dynamic_cast<const ui::Button*>(selectable)) return b->interactable;
  return true;
}

// The flag outlives the click: entering again without having left shows nothing, and OnPointerLeft
// is what lifts it.
void HiddenTooltips::OnPointerClicked() {
  hideTooltips = true;
  HideTooltip();
}
void HiddenTooltips::OnPointerEntered() {
  if (!hideTooltips) ShowTooltip();
}
void HiddenTooltips::OnPointerLeft() {
  hideTooltips = false;
  HideTooltip();
}

// Gizmo tools.

void ToolButton::OnStarted() {
  // Without a selection handle at this point the button gets no listener, and the call below
  // leaves it disabled.
  if (SelectionHandle* h = SelectionHandle::Current()) {
    const int id = h->OnHandleTypeChanged.Add([this] { OnHandleChange(); });
    // The removal keeps only the id and looks the handle up again, because the handle may be gone
    // by the time the toolbar is destroyed.
    toolbar->unlisten_.push_back([id] {
      if (SelectionHandle* s = SelectionHandle::Current()) s->OnHandleTypeChanged.Remove(id);
    });
  }
  OnHandleChange();
}

void ToolButton::DoSetHandle() {
  if (SelectionHandle* h = SelectionHandle::Current()) h->SetTool(tool);
}

// The button of the tool in use is the disabled one, so the row also shows which tool is active.
// All three are disabled while the handle is hidden or absent.
void ToolButton::OnHandleChange() {
  const SelectionHandle* h = SelectionHandle::Current();
  SetEnabled(h && !h->isHidden && h->tool != tool);
}

// Snapping.

void SnappingToggle::OnStarted() {
  // The state is taken over before the listener is set, so this first write cannot come back
  // through OnToggleChanged.
  if (const EditorManager* m = EditorManager::Current()) toggle->SetIsOn(m->snapping);
  toggle->onValueChanged = [this](bool on) { OnToggleChanged(on); };
}

void SnappingToggle::OnToggleChanged(bool state) {
  if (EditorManager* m = EditorManager::Current()) m->snapping = state;
}

// Entry 3 gives 1 / 8 = 0.125. The cap of 30 keeps the shift within an int for large entries, and
// zero or negative entries give 1.
float SetSnapSize::Increment(int entry) {
  if (entry <= 0) return 1;
  return 1.0f / static_cast<float>(1 << std::min(entry, 30));
}

void SetSnapSize::OnStarted() {
  dropdown->ClearOptions();
  for (int i = 0; i < kEntries; ++i)
    dropdown->AddOption(i == 0 ? "1" : "1/" + std::to_string(1 << i));
  // The entry of the gizmo's snap value (1 at start).
  int entry = 0;
  // Comparing floats with == holds here because the increments are powers of two, which a float
  // stores exactly. A snap value that is none of them leaves entry 0 shown, and the handle keeps
  // its value.
  if (const SelectionHandle* h = SelectionHandle::Current())
    for (int i = 0; i < kEntries; ++i)
      if (Increment(i) == h->positionSnapValue) entry = i;
  dropdown->SetValue(entry, false);
  dropdown->onValueChanged = [this](int e) { SetSnapIncrement(e); };
}

void SetSnapSize::SetSnapIncrement(int entry) {
  if (SelectionHandle* h = SelectionHandle::Current()) h->positionSnapValue = Increment(entry);
}

// History.

void UndoButton::OnStarted() {
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnHistoryChanged.Add([this] { OnHistoryChange(); });
    toolbar->unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnHistoryChanged.Remove(id);
    });
  }
  // The event reports changes only, so the first state is read by hand; with no editor manager
  // this disables the button.
  OnHistoryChange();
}
void UndoButton::Undo() {
  if (EditorManager* m = EditorManager::Current()) m->Undo();
}
void UndoButton::OnHistoryChange() {
  const EditorManager* m = EditorManager::Current();
  SetEnabled(m && m->CanUndo());
}

void RedoButton::OnStarted() {
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnHistoryChanged.Add([this] { OnHistoryChange(); });
    toolbar->unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnHistoryChanged.Remove(id);
    });
  }
  OnHistoryChange();
}
void RedoButton::Redo() {
  if (EditorManager* m = EditorManager::Current()) m->Redo();
}
void RedoButton::OnHistoryChange() {
  const EditorManager* m = EditorManager::Current();
  SetEnabled(m && m->CanRedo());
}

// Delete and duplicate.

void DeleteButton::OnStarted() {
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnSelectionChange.Add([this] { OnSelectionChange(); });
    toolbar->unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnSelectionChange.Remove(id);
    });
  }
  OnSelectionChange();
}
void DeleteButton::DoDelete() {
  if (EditorManager* m = EditorManager::Current()) m->DeleteSelection();
}
// Follows the active object: with none, or without an editor manager, the button is disabled.
void DeleteButton::OnSelectionChange() {
  const EditorManager* m = EditorManager::Current();
  SetEnabled(m && m->ActiveSceneObject());
}

void DuplicateButton::OnStarted() {
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnSelectionChange.Add([this] { OnSelectionChange(); });
    toolbar->unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnSelectionChange.Remove(id);
    });
  }
  OnSelectionChange();
}
void DuplicateButton::DoDuplicate() {
  if (EditorManager* m = EditorManager::Current()) m->DuplicateSelection();
}
void DuplicateButton::OnSelectionChange() {
  const EditorManager* m = EditorManager::Current();
  SetEnabled(m && m->ActiveSceneObject());
}

// The place field.

void Interior::OnStarted() {
  // AddButton stored the widget as a plain element; Start passes a text field for this control, so
  // the cast succeeds.
  input = dynamic_cast<ui::TextField*>(selectable);
  input->characterLimit = 4;
  input->SetText("0");
  // Only the digits 0 to 9 stay in the field.
  input->onValueChanged = [this](const std::string& text) {
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits.push_back(c);
    // Writing the cleaned text brings this listener round again with digits only, and that second
    // pass reports the place. For "1a2" the field becomes "12" and only "12" goes on, hence the
    // return.
    if (digits != text) {
      input->SetText(digits);
      return;
    }
    OnInteriorChanged();
  };
  // A drag to the right counts up, to the left down, never below 0.
  input->onPointer = [this](ui::PointerEvent& e) {
    using T = ui::PointerEvent::Type;
    // The number at the start and the total distance are kept apart, so moves shorter than a step
    // add up instead of being rounded away one by one.
    if (e.type == T::BeginDrag) {
      dragged_ = 0;
      dragStart_ = Util::TryParseInt(input->text());
      e.used = true;
    } else if (e.type == T::Drag) {
      dragged_ += e.delta.x;
      // From 3, a drag of 25 pixels gives trunc(2.5) = 2 and shows 5; a drag of -50 gives 3 - 5 =
      // -2 and shows 0. Truncation goes towards zero, so less than 10 pixels either way changes
      // nothing. The distance goes on adding up below zero, so the pointer must come back that far
      // before the number rises.
      const int value = dragStart_ + static_cast<int>(std::trunc(dragged_ / kPixelsPerStep));
      input->SetText(Util::ToStringSafe(std::max(value, 0)));
      e.used = true;
    }
  };
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnInteriorChange.Add([this](int index) { OnInteriorChange(index); });
    toolbar->unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnInteriorChange.Remove(id);
    });
  }
}

// The other direction from OnInteriorChanged: the editor manager reports a place and the field
// follows. Text that already matches is left alone.
void Interior::OnInteriorChange(int index) {
  if (input && input->text() != Util::ToStringSafe(index)) {
    // The listener is off during the write, so that a number coming from the editor manager is not
    // sent back to it as if it had been typed. It must be put back afterwards, or typing would no
    // longer change the place.
    auto listener = std::move(input->onValueChanged);
    input->SetText(Util::ToStringSafe(index));
    input->onValueChanged = std::move(listener);
  }
}

void Interior::OnInteriorChanged() {
  // A negative number (never typed, but a number in the field may come
  // from elsewhere) shows place 0.
  const int index = std::max(Util::TryParseInt(input->text()), 0);
  SceneManager* sm = SceneManager::Current();
  // The field takes four digits, which can exceed the number of places; such a number stays in the
  // field while the place shown does not change.
  if (!sm || index >= SceneManager::kMaxPlaces) return;
  // The editor manager goes first where there is one; the scene manager is driven directly only
  // without it.
  if (EditorManager* m = EditorManager::Current())
    m->SetInterior(index);
  else {
    sm->SetMinInteriors(index);
    sm->SetInterior(index);
  }
}

// Layers, icons, overdraw, the panel.

void LayersButton::ShowLayersDialog() {
  // The selection is dropped even when there is no host to show the dialog.
  if (EditorManager* m = EditorManager::Current()) m->ClearSelection();
  MenuHost* host = toolbar->host();
  if (!host) return;
  if (auto* d = host->ShowModalPanel<LayersDialog>(nullptr, "LayersDialog"))
    d->Initialize("Visible Layers");
}

void GizmoToggle::OnStarted() {
  if (const SceneManager* sm = SceneManager::Current()) toggle->SetIsOn(sm->forceGizmos);
  toggle->onValueChanged = [this](bool on) { OnToggleChanged(on); };
}

void GizmoToggle::OnToggleChanged(bool state) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  // The flag is written before the visibility update, so the update runs with the new state.
  sm->forceGizmos = state;
  sm->UpdateActiveVisibility();
}

void OverdrawToggle::OnStarted() {
  toggle->onValueChanged = [this](bool on) { OnToggleChanged(on); };
}

void OverdrawToggle::OnToggleChanged(bool state) {
  engine::RenderSettings& rs = engine::RenderSettings::Current();
  engine::Camera* camera = nullptr;
  if (SceneCamera* c = SceneCamera::Current())
    camera = c->gameObject()->GetComponent<engine::Camera>();
  if (state) {
    // Remembered at switch-on, so that switching off gives back the scene's own fog setting and
    // does not simply turn fog on. Without a scene camera only the fog changes.
    fogBefore_ = rs.fog;
    rs.fog = false;
    if (camera) camera->replacementShader = engine::Camera::Replacement::Overdraw;
  } else {
    rs.fog = fogBefore_;
    if (camera) camera->replacementShader = engine::Camera::Replacement::None;
  }
}

void PanelToggle::OnStarted() {
  // The widget's own tint is kept as the "on" colour, so showing the panel again restores exactly
  // that.
  if (auto* b = dynamic_cast<ui::Button*>(selectable)) onColor = b->colorMultiplier;
}

void PanelToggle::DoToggle() {
  // The hook is asked at each click, so it may be set or pointed elsewhere at any time; an empty
  // hook or a null element makes the click do nothing.
  ui::Element* panel = toolbar->panel ? toolbar->panel() : nullptr;
  if (!panel) return;
  panel->active = !panel->ActiveInHierarchy();
  if (auto* b = dynamic_cast<ui::Button*>(selectable))
    b->colorMultiplier = panel->active ? onColor : offColor;
}

// Autosave.

void AutosaveToggle::OnStarted() {
  toggle->onValueChanged = [this](bool on) { OnToggleChanged(on); };
  toolbar->StartAutosave();
}

void AutosaveToggle::OnToggleChanged(bool state) {
  autosave = state;
  if (state) toolbar->StartAutosave();
}

// Leaves unsavedChanges alone: after an autosave the exit still asks, since the user's own file
// was not written.
bool AutosaveToggle::AutosaveNow() {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return false;
  SceneMap& map = SceneMap::Of(*sm);
  // Place 0 is the places root's first child (the builder keeps no place list).
  const engine::Transform* root = sm->root();
  // Nothing is written while place 0 is missing or has no objects, so an empty scene does not
  // replace an earlier autosave.
  if (!root || root->childCount() == 0 || root->GetChild(0)->childCount() == 0) return false;
  // Measured from the map's lastSaveTime, not from the last wake-up, and strictly greater: with a
  // last save at 100, a wake-up at 280 does nothing and one at 281 saves.
  if (!(map.SceneTime() > map.map().lastSaveTime + kInterval)) return false;
  engine::Log::Info("[BLDR] Autosaving..");
  return map.SaveFile(std::filesystem::path(Paths::absoluteMapsPath) / kFileName, false);
}

namespace {
// Takes the handle by value, so it lives in the coroutine's frame across the waits.
engine::Routine Autosave(engine::Handle<Toolbar> toolbar) {
  while (true) {
    Toolbar* t = toolbar.Get();
    AutosaveToggle* a = t ? t->Get<AutosaveToggle>() : nullptr;
    if (!a || !a->autosave) co_return;
    co_await engine::WaitSeconds{AutosaveToggle::kInterval};
    // Toolbar and control may have gone during the wait, so both are looked up again; the pointers
    // from before it must not be used.
    t = toolbar.Get();
    a = t ? t->Get<AutosaveToggle>() : nullptr;
    // Switched off while waiting: this run ends at its wake-up.
    if (!a || !a->autosave) co_return;
    a->AutosaveNow();
  }
}
}  // namespace

void Toolbar::StartAutosave() { StartRoutine(Autosave(engine::Handle<Toolbar>(this))); }

// Map files.

void NewSceneButton::OpenNewScene() {
  EditorManager* m = EditorManager::Current();
  if (m) {
    m->AppendHistory(false);
    m->ClearSelection();
  }
  if (SceneMap* map = Map()) MapPlacement::Clear(*map);
  // Has to come last: a history step recorded above can raise the flag through the toolbar's own
  // listener.
  toolbar->unsavedChanges = false;
}

void LoadSceneButton::OpenLoadPanel() {
  MenuHost* host = toolbar->host();
  if (!host) return;
  auto* d = host->ShowModalPanel<FileDialog>(nullptr, "FileDialog");
  d->Initialize([this](const std::string& path) { OnSelect(path); }, "Load", kPattern,
                std::string("Load Scene (") + kPattern + ")");
}

// Without an editor manager nothing is read and the flag keeps its value. As with a new scene, the
// flag is lowered after the history step and the read.
void LoadSceneButton::OnSelect(const std::string& path) {
  EditorManager* m = EditorManager::Current();
  if (!m) return;
  m->AppendHistory(false);
  m->ReadLevel(std::filesystem::path(path));
  toolbar->unsavedChanges = false;
}

// "town" becomes "town.qwm" and "town.qwm" stays, but "town.QWM" becomes "town.QWM.qwm". The
// length test comes first because the subtraction would wrap round for a path shorter than the
// ending.
std::string SaveSceneButton::SavePath(const std::string& path) {
  static constexpr std::string_view ext = ".qwm";
  if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
    return path;
  return path + std::string(ext);
}

void SaveSceneButton::OpenSavePanel() {
  MenuHost* host = toolbar->host();
  if (!host) return;
  auto* d = host->ShowModalPanel<FileDialog>(nullptr, "FileDialog");
  d->Initialize([this](const std::string& path) { OnSelect(path); }, "Save",
                LoadSceneButton::kPattern,
                std::string("Save Scene (") + LoadSceneButton::kPattern + ")");
}

bool SaveSceneButton::Save(const std::string& chosen) {
  SceneMap* map = Map();
  if (!map) return false;
  const std::string path = SavePath(chosen);
  // Read before the save, which can itself raise the flag by recording a step. A success lowers
  // the flag after that; a failure leaves it raised if it was so before or became so during the
  // save.
  const bool changedBefore = toolbar->unsavedChanges;
  const bool ok = map->SaveFile(path, true);
  if (ok) {
    toolbar->unsavedChanges = false;
    toolbar->SetStatus("Saved " + path, false);
  } else {
    // The check may have recorded a step; the map is still not saved.
    toolbar->unsavedChanges = changedBefore || toolbar->unsavedChanges;
    toolbar->SetStatus("Failed writing level: " + path, true);
  }
  return ok;
}

// The prompt gets OpenScene as its callback, so leaving with unsaved changes goes through it;
// without a host the builder stays open.
void ExitBuilderButton::OnClicked() {
  if (!toolbar->unsavedChanges) {
    OpenScene();
    return;
  }
  MenuHost* host = toolbar->host();
  if (!host) return;
  auto* prompt = host->ShowModalPanel<ExitPrompt>(nullptr, "ExitPrompt");
  prompt->Initialize([this] { OpenScene(); });
}

void ExitBuilderButton::OpenScene() {
  // The loader is a replaceable function; when none is set, the exit does nothing.
  if (auto& load = SceneManager::SceneLoader()) load(0);
}

// The row.

Toolbar* Toolbar::Current() {
  Toolbar* t = current.Get();
  return t && !t->destroyed() ? t : nullptr;
}

MenuHost* Toolbar::host() const { return gameObject()->GetComponent<InterfaceRoot>(); }

// Before Start has made the label, or without a host, the text is dropped.
void Toolbar::SetStatus(const std::string& text, bool error) {
  if (!status_) return;
  status_->SetText(text);
  status_->color = error ? ui::Color{1, 0.35f, 0.3f, 1} : ui::Color{0.85f, 0.95f, 0.85f, 1};
}

template <class T>
T* Toolbar::AddButton(ui::Element* widget) {
  // The toolbar owns the control, while the widget's callbacks hold a bare pointer to it. That
  // pointer stays good when buttons_ grows, because the vector moves the unique_ptrs and not the
  // controls.
  auto owned = std::make_unique<T>();
  T* b = owned.get();
  b->toolbar = this;
  b->selectable = b->mTransform = widget;
  widget->onPointerEntered = [b] { b->OnPointerEntered(); };
  widget->onPointerLeft = [b] { b->OnPointerLeft(); };
  // Decided at compile time: only controls derived from HiddenTooltips have OnPointerClicked, so
  // the line must not be compiled for the others.
  if constexpr (std::is_base_of_v<HiddenTooltips, T>)
    widget->onPointerClicked = [b] { b->OnPointerClicked(); };
  buttons_.push_back(std::move(owned));
  return b;
}

void Toolbar::Start() {
  current = engine::Handle<Toolbar>(this);
  MenuHost* h = host();
  // Without a host there is no row and no control, so Get returns null for every type.
  if (!h) return;
  ui::Element& root = h->canvas().root();
  row_ = root.Add<ui::Element>("Toolbar");
  row_->layer = ui::layers::Panel;
  // Along the bottom edge, clear of the view's top, where the sky is.
  row_->anchorMin = {0, 1};
  row_->anchorMax = {1, 1};
  row_->pivot = {0, 1};
  // The controls' height plus the padding of 4 above and below: 32 + 8 = 40.
  row_->sizeDelta = {0, kHeight + 8};
  row_->background = {0.12f, 0.13f, 0.15f, 0.9f};
  row_->layout.kind = ui::LayoutGroup::Kind::Horizontal;
  row_->layout.spacing = 2;
  row_->layout.padding = 4;

  auto button = [this](const char* name, const char* caption, float width) {
    auto* b = row_->Add<ui::Button>(name, caption);
    b->sizeDelta = {width, kHeight};
    return b;
  };
  auto toggle = [this](const char* name, const char* caption, float width) {
    auto* t = row_->Add<ui::Toggle>(name, caption);
    t->sizeDelta = {width, kHeight};
    return t;
  };

  auto* pos = AddButton<PositionToolButton>(button("Position", "Move", 40));
  auto* rot = AddButton<RotateToolButton>(button("Rotate", "Rotate", 48));
  auto* scl = AddButton<ScaleToolButton>(button("Scale", "Scale", 42));
  // A braced list needs one element type, hence the casts to the shared base. Each click handler
  // copies b, so it keeps its own tool's button after the loop.
  for (ToolButton* b : {static_cast<ToolButton*>(pos), static_cast<ToolButton*>(rot),
                        static_cast<ToolButton*>(scl)})
    static_cast<ui::Button*>(b->selectable)->onClick.push_back([b] { b->DoSetHandle(); });

  auto* snapToggle = toggle("Snapping", "Snap", 60);
  // The control's typed pointer is filled in here, after AddButton; OnStarted uses it without a
  // test, so each toggle and the dropdown need this step.
  AddButton<SnappingToggle>(snapToggle)->toggle = snapToggle;
  auto* snapSize = row_->Add<ui::Dropdown>("SnapSize");
  snapSize->sizeDelta = {44, kHeight};
  AddButton<SetSnapSize>(snapSize)->dropdown = snapSize;

  auto* undo = AddButton<UndoButton>(button("Undo", "Undo", 42));
  static_cast<ui::Button*>(undo->selectable)->onClick.push_back([undo] { undo->Undo(); });
  auto* redo = AddButton<RedoButton>(button("Redo", "Redo", 42));
  static_cast<ui::Button*>(redo->selectable)->onClick.push_back([redo] { redo->Redo(); });
  auto* del = AddButton<DeleteButton>(button("Delete", "Delete", 46));
  static_cast<ui::Button*>(del->selectable)->onClick.push_back([del] { del->DoDelete(); });
  auto* dup = AddButton<DuplicateButton>(button("Duplicate", "Copy", 40));
  static_cast<ui::Button*>(dup->selectable)->onClick.push_back([dup] { dup->DoDuplicate(); });

  auto* place = row_->Add<ui::TextField>("Interior");
  place->sizeDelta = {34, kHeight};
  AddButton<Interior>(place);

  auto* layers = AddButton<LayersButton>(button("Layers", "Layers", 48));
  static_cast<ui::Button*>(layers->selectable)->onClick.push_back([layers] {
    layers->ShowLayersDialog();
  });
  auto* gizmos = toggle("Gizmos", "Icons", 62);
  AddButton<GizmoToggle>(gizmos)->toggle = gizmos;
  auto* overdraw = toggle("Overdraw", "Overdraw", 92);
  AddButton<OverdrawToggle>(overdraw)->toggle = overdraw;
  auto* panelButton = AddButton<PanelToggle>(button("Panel", "Panel", 42));
  static_cast<ui::Button*>(panelButton->selectable)->onClick.push_back([panelButton] {
    panelButton->DoToggle();
  });
  auto* autosave = toggle("Autosave", "Auto", 56);
  AddButton<AutosaveToggle>(autosave)->toggle = autosave;

  auto* fresh = AddButton<NewSceneButton>(button("New", "New", 36));
  static_cast<ui::Button*>(fresh->selectable)->onClick.push_back([fresh] {
    fresh->OpenNewScene();
  });
  auto* load = AddButton<LoadSceneButton>(button("Load", "Load", 40));
  static_cast<ui::Button*>(load->selectable)->onClick.push_back([load] { load->OpenLoadPanel(); });
  auto* save = AddButton<SaveSceneButton>(button("Save", "Save", 40));
  static_cast<ui::Button*>(save->selectable)->onClick.push_back([save] { save->OpenSavePanel(); });
  auto* exit = AddButton<ExitBuilderButton>(button("Exit", "Exit", 36));
  static_cast<ui::Button*>(exit->selectable)->onClick.push_back([exit] { exit->OnClicked(); });

  status_ = root.Add<ui::Label>("Toolbar Status");
  status_->layer = ui::layers::Panel;
  status_->anchorMin = status_->anchorMax = status_->pivot = {0, 1};
  // The label's bottom edge is 32 + 36 = 68 above the screen's bottom. The row takes 40 of that
  // and a tooltip reaches about 62, so the status text stays clear of both.
  status_->anchoredPosition = {8, -(kHeight + 36)};
  status_->sizeDelta = {700, 22};
  status_->wrap = false;
  status_->raycastTarget = false;

  // Any recorded edit leaves the map unsaved.
  if (EditorManager* m = EditorManager::Current()) {
    const int id = m->OnHistoryChanged.Add([this] { unsavedChanges = true; });
    unlisten_.push_back([id] {
      if (EditorManager* e = EditorManager::Current()) e->OnHistoryChanged.Remove(id);
    });
  }
  // Runs only after the whole row exists and the typed pointers are set. AutosaveToggle, for one,
  // starts a routine that finds its control through Get.
  for (const auto& b : buttons_) b->OnStarted();
}

void Toolbar::OnDestroy() {
  // The listeners hold bare pointers to this toolbar and its controls, so they must be off before
  // those are freed.
  for (auto& u : unlisten_) u();
  unlisten_.clear();
  // Another toolbar may have started in the meantime; its entry must stay.
  if (current.Get() == this) current = {};
}

}  // namespace qw::builder
