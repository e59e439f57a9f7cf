// The client's 43 input functions and their bindings: a label (also the
// tail of the stored-preference key), the bound key number (engine::Key) or
// mouse button number (1 left, 2 right, 3 middle), whether holding repeats,
// and the on-screen touch button that drives it. The client manager builds
// all 43 at start-up and loads each one's stored number. The numbers are
// the stored format: never renumber. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"

namespace qw {

enum class InputType : int {
  Fire = 0,
  Zoom = 1,
  Use1 = 2,
  Use2 = 3,
  Forward = 4,
  Backward = 5,
  YawLeft = 6,
  YawRight = 7,
  Left = 8,
  Right = 9,
  Jump = 10,
  Slow = 11,
  Fast = 12,
  Crouch = 13,
  Drop = 14,
  Equipment1 = 15,
  Equipment2 = 16,
  Hands = 17,
  Surrender = 18,
  Phone = 19,
  Point = 20,
  Alert = 21,
  Reload = 22,
  Underbarrel = 23,
  VoiceChat = 24,
  GlobalChat = 25,
  LocalChat = 26,
  ChatHistory = 27,
  PlayerList = 28,
  CycleCamera = 29,
  Map = 30,
  CameraUp = 31,
  CameraDown = 32,
  CameraLeft = 33,
  CameraRight = 34,
  CameraIn = 35,
  CameraOut = 36,
  CameraZoomIn = 37,
  CameraZoomOut = 38,
  Screenshot = 39,
  HideInterface = 40,
  HideChat = 41,
  Cancel = 42,
};
inline constexpr int kInputTypeCount = 43;

// The on-screen touch buttons, by the number the touch layout uses.
enum class MobileButtonIndex : int {
  None = -1,
  Fire = 1,
  Zoom = 2,
  Reload = 3,
  Crouch = 4,
  Jump = 5,
  ChatVoice = 6,
  ChatAll = 7,
  ChatLocal = 8,
  Use = 9,
  Map = 10,
  Pause = 11,
  CycleCamera = 12,
  Point = 13,
  Alert = 14,
  Underbarrel = 15,
  Equipment1 = 16,
  Equipment2 = 17,
  HandsUp = 18,
  Surrender = 19,
  Phone = 20,
};

// One row of the binding table.
struct InputDefinition {
  InputType index;
  std::string_view functionName;
  bool repeat;
  MobileButtonIndex mobileButton;
  bool mouse;
  int defaultButton;
};

// The 43 rows in InputType order.
const std::array<InputDefinition, kInputTypeCount>& InputDefinitions();

class InputButton {
 public:
  static constexpr std::string_view kPreferencePrefix = "ButtonMap: ";

  InputButton(InputType index, std::string functionName, bool repeat, int mobileButtonIndex,
              bool mouse, engine::Prefs& prefs);

  InputType index;
  std::string functionName;
  std::string preferenceString;
  int button = 0;
  bool repeat;
  int mobileButtonIndex;
  bool mouse;

  // The default number of every function.
  static int DefaultFor(InputType index);

  // True and the stored number when the preference exists; false and 0.
  bool GetPrefKey(int& out) const;
  // Sets the number and stores it.
  void SetKey(int newButton);
  // The function's default (0 when it has none), stored.
  void SetDefault();
  // The stored number when there is one, else the default; stored either way.
  void Load();

 private:
  engine::Prefs* prefs_;
};

}  // namespace qw
