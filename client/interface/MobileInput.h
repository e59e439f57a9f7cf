// The touch controls: 21 on-screen buttons (each reports a press only in
// its frame, on while held, or flips per press), a move stick and a look
// stick that centre themselves under the finger, and the free-drag surface
// below them that adds to the look. The layout a player made in the touch
// layout menu is kept as JSON under "ButtonCustomizations" and applied when
// the controls are made on the screen size it was saved for; any other
// stored layout is deleted. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/InputButton.h"
#include "client/interface/GameMenu.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace qw {

class ShPlayer;

enum class MobileButtonType : int { Single = 0, Repeat = 1, Toggle = 2 };
inline constexpr int kMobileButtonCount = 21;

// One touch button: its picture's rectangle (a centre in screen pixels and
// a uniform scale of its template size) and its state by frame number.
class MobileButton {
 public:
  MobileButton(ui::Element* image, MobileButtonType type, bool alwaysShow);

  ui::Element* image;  // also its rectangle
  MobileButtonType type;
  bool alwaysShow;
  bool on = false;
  int64_t onFrame = -1;
  engine::Vector2 baseSize;

  void ButtonDown();
  void ButtonUp() { on = false; }
  bool On() const;
  bool OnThisFrame() const;

  engine::Vector2 Position() const { return image->anchoredPosition; }
  void SetPosition(engine::Vector2 p) { image->anchoredPosition = p; }
  float Scale() const { return scale_; }
  void SetScale(float s);

 private:
  float scale_ = 1;
};

// A stick: the base's rectangle and the knob's, the knob placed from the
// base's centre. Input is -1..1 on each axis, x right and y up.
class Joystick {
 public:
  ui::Element* background = nullptr;
  ui::Element* knob = nullptr;
  engine::Vector2 input;
  engine::Vector2 originalPosition;

  void Started() { originalPosition = background->anchoredPosition; }
  void Restore();
  void DragStarted(engine::Vector2 pointer);
  void Dragged(engine::Vector2 pointer);
  void DragEnded();
};

// The stored layout.
struct ButtonCustomization {
  float x = 0, y = 0, scale = 1;
};
struct ButtonCustomizations {
  std::string version;
  int xResolution = 0, yResolution = 0;
  std::vector<ButtonCustomization> customizations;

  std::string ToJsonText() const;
  // None for text that is not that form.
  static std::optional<ButtonCustomizations> FromJsonText(std::string_view text);
};

class MobileInput : public engine::Component, public ClientReach {
 public:
  static constexpr std::string_view controlsVersion = "1.12";
  enum Index : int {
    Move,
    Fire,
    Zoom,
    Reload,
    Crouch,
    Jump,
    ChatVoice,
    ChatAll,
    ChatLocal,
    Use,
    Map,
    Pause,
    CycleCamera,
    Point,
    Alert,
    Underbarrel,
    Equipment1,
    Equipment2,
    HandsUp,
    Surrender,
    Phone
  };

  // The set's full-screen rectangle, which is also the free-drag surface.
  ui::Element* root = nullptr;
  // The local player, or none (the layout menu's preview); gone once the
  // player is destroyed, so the controls outlive it safely.
  engine::Handle<ShPlayer> player;
  std::unique_ptr<Joystick> moveJoystick, lookJoystick;
  std::vector<MobileButton> selectableInput;
  // The pictures of the two equipment buttons' bound items.
  std::array<ui::Image*, 2> equipmentPictures{};

  // Builds the pictures and the buttons for a screen of that size and
  // applies the stored layout (deleting one that does not fit).
  void Initialize(ShPlayer* player, int screenWidth, int screenHeight);
  // The preview copy's pictures move instead of deflecting a stick.
  void RemoveJoysticks();
  void OnDragged(engine::Vector2 delta);
  void StopDragging();
  void ResetInput();
  void SetVisible(bool shown);
  // The local player's two bound items' pictures on the equipment buttons.
  void RefreshEquipmentBar();
  MobileButton& Button(int index) { return selectableInput.at(static_cast<size_t>(index)); }

 protected:
  void OnDestroy() override;

 private:
  void ApplyStoredLayout(int width, int height);
  void AttachStick(std::unique_ptr<Joystick>& stick, MobileButton& on);
};

}  // namespace qw
