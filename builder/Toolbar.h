// The builder's toolbar: a row of controls, each a ToolbarButton with its
// tooltip, its click handler and the rule that enables it: the three gizmo
// tools, snapping and the snap size, undo and redo, delete and duplicate,
// the place shown, the layers dialog, forced icons, the overdraw view, the
// side panel's switch, autosave, and the map-file operations new, load and
// save, and the exit from the builder (which asks first when the map has
// changes that were not saved). The toolbar is a component beside the
// builder's interface host, whose tree it builds its row in; the controls
// are plain objects it owns. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/SelectionHandle.h"
#include "client/interface/MenuHost.h"
#include "engine/core/Component.h"

namespace qw::builder {

class Toolbar;

class ToolbarButton {
 public:
  virtual ~ToolbarButton() = default;
  Toolbar* toolbar = nullptr;
  // The control's own widget and its rectangle (the same element here).
  ui::Element* selectable = nullptr;
  ui::Element* mTransform = nullptr;
  // The tooltip label shown, or null.
  ui::Label* tooltipObject = nullptr;

  virtual std::string Tooltip() const { return {}; }
  virtual void OnStarted();
  virtual void OnPointerEntered() { ShowTooltip(); }
  virtual void OnPointerLeft() { HideTooltip(); }
  void ShowTooltip();
  void HideTooltip();
  // The left shift of a tooltip of that width at the control's left edge
  // x on a screen that wide, so it ends at the screen's right edge.
  static float TooltipShift(float screenWidth, float controlX, float labelWidth);
  // Enabled state; the always-enabled controls keep theirs.
  void SetEnabled(bool enabled);
  bool Enabled() const;
};

// Controls clicked and then used in place: after a click the tooltip stays
// away until the pointer has left.
class HiddenTooltips : public ToolbarButton {
 public:
  bool hideTooltips = false;
  void OnPointerEntered() override;
  void OnPointerLeft() override;
  virtual void OnPointerClicked();
};

class ToolButton : public ToolbarButton {
 public:
  explicit ToolButton(Tool t) : tool(t) {}
  Tool tool;
  void OnStarted() override;
  void DoSetHandle();
  void OnHandleChange();
};
class PositionToolButton final : public ToolButton {
 public:
  PositionToolButton() : ToolButton(Tool::Position) {}
  std::string Tooltip() const override { return "Position (W)"; }
};
class RotateToolButton final : public ToolButton {
 public:
  RotateToolButton() : ToolButton(Tool::Rotate) {}
  std::string Tooltip() const override { return "Rotate (E)"; }
};
class ScaleToolButton final : public ToolButton {
 public:
  ScaleToolButton() : ToolButton(Tool::Scale) {}
  std::string Tooltip() const override { return "Scale (R)"; }
};

class SnappingToggle final : public ToolbarButton {
 public:
  ui::Toggle* toggle = nullptr;
  std::string Tooltip() const override { return "Snapping (Ctrl + S)"; }
  void OnStarted() override;
  void OnToggleChanged(bool state);
};

class SetSnapSize final : public HiddenTooltips {
 public:
  ui::Dropdown* dropdown = nullptr;
  static constexpr int kEntries = 6;  // 1 m down to 1/32 m
  std::string Tooltip() const override { return "Set position snap size"; }
  void OnStarted() override;
  // 1 for entry 0, else 1 / 2^entry.
  static float Increment(int entry);
  void SetSnapIncrement(int entry);
};

class UndoButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Undo (Ctrl + Z)"; }
  void OnStarted() override;
  void Undo();
  void OnHistoryChange();
};
class RedoButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Redo (Ctrl + Y)"; }
  void OnStarted() override;
  void Redo();
  void OnHistoryChange();
};

class DeleteButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Remove Selection (Delete)"; }
  void OnStarted() override;
  void DoDelete();
  void OnSelectionChange();
};
class DuplicateButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Duplicate (Ctrl + D)"; }
  void OnStarted() override;
  void DoDuplicate();
  void OnSelectionChange();
};

// The place shown: digits only; a drag to the right counts up (10 pixels a
// step), never below place 0.
class Interior final : public HiddenTooltips {
 public:
  ui::TextField* input = nullptr;
  static constexpr float kPixelsPerStep = 10;
  std::string Tooltip() const override { return "Set current interior (click-drag to change)"; }
  void OnStarted() override;
  // The editor manager showed another place.
  void OnInteriorChange(int index);
  // The field's text changed.
  void OnInteriorChanged();

 private:
  float dragged_ = 0;
  int dragStart_ = 0;
};

class LayersButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Set visible Layers"; }
  void ShowLayersDialog();
};

class GizmoToggle final : public ToolbarButton {
 public:
  ui::Toggle* toggle = nullptr;
  std::string Tooltip() const override { return "Draw All Gizmos"; }
  void OnStarted() override;
  void OnToggleChanged(bool state);
};

class OverdrawToggle final : public ToolbarButton {
 public:
  ui::Toggle* toggle = nullptr;
  std::string Tooltip() const override { return "Render Overdraw"; }
  void OnStarted() override;
  void OnToggleChanged(bool state);

 private:
  bool fogBefore_ = false;
};

// Shows and hides the builder's side panel (the toolbar's `panel` hook).
class PanelToggle final : public ToolbarButton {
 public:
  ui::Color onColor{1, 1, 1, 1}, offColor{0.45f, 0.45f, 0.45f, 1};
  std::string Tooltip() const override { return "Toggle visibility"; }
  void OnStarted() override;
  void DoToggle();
};

class AutosaveToggle final : public ToolbarButton {
 public:
  static constexpr float kInterval = 180;  // seconds
  static constexpr const char* kFileName = "Autosave.qwm";
  ui::Toggle* toggle = nullptr;
  bool autosave = false;
  std::string Tooltip() const override { return "Autosave"; }
  void OnStarted() override;
  void OnToggleChanged(bool state);
  // One wake-up's test and save; true when it saved.
  bool AutosaveNow();
};

class NewSceneButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Discard changes and open new scene"; }
  void OpenNewScene();
};

class LoadSceneButton final : public ToolbarButton {
 public:
  static constexpr const char* kPattern = "*.qwm";
  std::string Tooltip() const override { return "Load Existing Level"; }
  void OpenLoadPanel();
  void OnSelect(const std::string& path);
};

class SaveSceneButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Save Scene"; }
  void OpenSavePanel();
  void OnSelect(const std::string& path) { Save(path); }
  // The path a chosen name is saved under: ".qwm" appended unless it ends
  // so already (in these letters).
  static std::string SavePath(const std::string& path);
  // A checked save; false (the toolbar's status says so) when it failed.
  bool Save(const std::string& path);
};

class ExitBuilderButton final : public ToolbarButton {
 public:
  std::string Tooltip() const override { return "Exit World Builder"; }
  // Leaves at once when everything is saved, else asks first.
  void OnClicked();
  void OpenScene();
};

class Toolbar : public engine::Component {
 public:
  static constexpr float kHeight = 32;
  static Toolbar* Current();

  // The element the panel switch shows and hides; the builder scene sets
  // it (the side panel), others may point it elsewhere.
  std::function<ui::Element*()> panel;
  // The map changed since it was last saved, loaded or made new.
  bool unsavedChanges = false;

  MenuHost* host() const;
  ui::Element* row() const { return row_; }
  // A status line under the row: a failed save says so here.
  ui::Label* status() const { return status_; }
  void SetStatus(const std::string& text, bool error);

  // The control of that type, or null.
  template <class T>
  T* Get() const {
    for (const auto& b : buttons_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<ToolbarButton>>& buttons() const { return buttons_; }
  // Runs the autosave routine on this component.
  void StartAutosave();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  template <class T>
  T* AddButton(ui::Element* widget);
  ui::Element* row_ = nullptr;
  ui::Label* status_ = nullptr;
  std::vector<std::unique_ptr<ToolbarButton>> buttons_;
  std::vector<std::function<void()>> unlisten_;
  friend class ToolbarButton;
  friend class Interior;
  friend class ToolButton;
  friend class UndoButton;
  friend class RedoButton;
  friend class DeleteButton;
  friend class DuplicateButton;
};

}  // namespace qw::builder
