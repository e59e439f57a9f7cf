/*
 * Holds the fixed table of input functions and the code that binds each to a number kept in the
 * preferences. A button is built unbound; Load then takes the stored number or falls back on the
 * table's default, and both ways end in SetKey, which keeps the field and the preference equal.
 * Lookups go by position in the table, so its row order has to match the enum, which is checked at
 * compile time.
 */
#include "client/InputButton.h"

namespace qw {

namespace {

using M = MobileButtonIndex;
using T = InputType;

// Key numbers of engine::Key; mouse bindings hold mouse button numbers.
constexpr std::array<InputDefinition, kInputTypeCount> kTable{{
    {T::Fire, "Fire", true, M::Fire, true, 1},
    {T::Zoom, "Zoom", true, M::Zoom, true, 2},
    {T::Use1, "Use 1", false, M::Use, true, 3},
    {T::Use2, "Use 2", false, M::None, false, 20},
    {T::Forward, "Forward", true, M::None, false, 37},
    {T::Backward, "Backward", true, M::None, false, 33},
    {T::YawLeft, "Yaw Left", true, M::None, false, 31},
    {T::YawRight, "Yaw Right", true, M::None, false, 19},
    {T::Left, "Left", true, M::None, false, 15},
    {T::Right, "Right", true, M::None, false, 18},
    {T::Jump, "Jump", false, M::Jump, false, 1},
    {T::Slow, "Slow / Low Throttle", true, M::None, false, 53},
    {T::Fast, "Fast / High Throttle", true, M::None, false, 51},
    {T::Crouch, "Crouch", true, M::Crouch, false, 55},
    {T::Drop, "Drop", false, M::None, false, 21},
    {T::Equipment1, "Equipment 1", false, M::Equipment1, false, 41},
    {T::Equipment2, "Equipment 2", false, M::Equipment2, false, 42},
    {T::Hands, "Hands", false, M::HandsUp, false, 43},
    {T::Surrender, "Surrender", false, M::Surrender, false, 44},
    {T::Phone, "Phone", false, M::Phone, false, 30},
    {T::Point, "Point", true, M::Point, false, 38},
    {T::Alert, "Alert", false, M::Alert, false, 22},
    {T::Reload, "Reload", false, M::Reload, false, 32},
    {T::Underbarrel, "Underbarrel", false, M::Underbarrel, false, 16},
    {T::VoiceChat, "Voice Chat", true, M::ChatVoice, false, 36},
    {T::GlobalChat, "Chat (All)", false, M::ChatAll, false, 34},
    {T::LocalChat, "Chat (Local)", false, M::ChatLocal, false, 39},
    {T::ChatHistory, "Chat History", false, M::None, false, 35},
    {T::PlayerList, "Player List", false, M::None, false, 3},
    {T::CycleCamera, "Cycle Camera", false, M::CycleCamera, false, 17},
    {T::Map, "Map", false, M::Map, false, 27},
    {T::CameraUp, "Camera Up", true, M::None, false, 63},
    {T::CameraDown, "Camera Down", true, M::None, false, 64},
    {T::CameraLeft, "Camera Left", true, M::None, false, 61},
    {T::CameraRight, "Camera Right", true, M::None, false, 62},
    {T::CameraIn, "Camera In", true, M::None, false, 67},
    {T::CameraOut, "Camera Out", true, M::None, false, 66},
    {T::CameraZoomIn, "Camera Zoom In", true, M::None, false, 70},
    {T::CameraZoomOut, "Camera Zoom Out", true, M::None, false, 71},
    {T::Screenshot, "Screenshot (in _Data folder)", false, M::None, false, 68},
    {T::HideInterface, "Hide Interface", false, M::None, false, 23},
    {T::HideChat, "Hide Chat", false, M::None, false, 29},
    {T::Cancel, "Cancel", false, M::Pause, false, 60},
}};

// DefaultFor indexes by the enum's number and doesn't look at the row's own index, so a misplaced
// row would give one function another's default.
constexpr bool InOrder() {
  for (int i = 0; i < kInputTypeCount; ++i)
    if (static_cast<int>(kTable[i].index) != i) return false;
  return true;
}
// A forgotten row stops the build too: the array's tail is then zero-filled, and index 0 in row 42
// doesn't match.
static_assert(InOrder(), "row N of the binding table is InputType N");

}  // namespace

const std::array<InputDefinition, kInputTypeCount>& InputDefinitions() { return kTable; }

// The key is built from the member, since the parameter of the same name has been moved from by
// then; functionName must therefore stay declared before preferenceString. The preferences are
// held by pointer and must outlive the button.
InputButton::InputButton(InputType index, std::string functionName, bool repeat,
                         int mobileButtonIndex, bool mouse, engine::Prefs& prefs)
    : index(index),
      functionName(std::move(functionName)),
      preferenceString(std::string(kPreferencePrefix) + this->functionName),
      repeat(repeat),
      mobileButtonIndex(mobileButtonIndex),
      mouse(mouse),
      prefs_(&prefs) {}

// Jump is 10, so row 10 gives 1; a number outside 0..42 gives 0 instead of reading past the table.
int InputButton::DefaultFor(InputType index) {
  int i = static_cast<int>(index);
  return i >= 0 && i < kInputTypeCount ? kTable[i].defaultButton : 0;
}

bool InputButton::GetPrefKey(int& out) const {
  // Asking for the key first tells a stored 0 from no preference at all.
  if (!prefs_->HasKey(preferenceString)) {
    out = 0;
    return false;
  }
  out = prefs_->GetInt(preferenceString);
  return true;
}

void InputButton::SetKey(int newButton) {
  button = newButton;
  prefs_->SetInt(preferenceString, button);
}

void InputButton::SetDefault() { SetKey(DefaultFor(index)); }

// The first run writes the default, for example 2 under "ButtonMap: Zoom". From then on the
// preference exists, so a later change to the table's default doesn't reach that player until
// SetDefault is called.
void InputButton::Load() {
  int stored = 0;
  if (GetPrefKey(stored))
    SetKey(stored);
  else
    SetDefault();
}

}  // namespace qw
