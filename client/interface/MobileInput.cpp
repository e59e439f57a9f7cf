/*
 * Turns touches on a full-screen set of pictures into button states, stick deflections and look
 * movement. Initialize lays the buttons out from a fixed table, gives each a pointer handler,
 * attaches the two sticks to the Move and Fire pictures and then applies the layout stored in the
 * preferences. Handlers write the state during pointer events, and readers poll it through On,
 * OnThisFrame and the sticks' input. Buttons and sticks hold plain pointers to elements under
 * root, so they are of use only while that tree exists.
 */
#include "client/interface/MobileInput.h"

#include <algorithm>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/io/Json.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/PrefsKey.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

constexpr float kButtonSize = 64;  // pixels, a button at scale 1
constexpr float kStickSize = 150;
constexpr float kKnobSize = 60;

int64_t FrameNumber() { return engine::Time::Get().frameCount(); }

struct ButtonRow {
  const char* name;
  MobileButtonType type;
  bool alwaysShow;
  // The template place: fractions of the screen from the top left.
  float x, y;
};

using T = MobileButtonType;
// The order must match MobileInput::Index, since a button's place in this table is its index.
// Stored layouts are matched by place as well, so a reordered table would put saved positions on
// the wrong buttons unless controlsVersion changes with it.
constexpr std::array<ButtonRow, kMobileButtonCount> kButtons{{
    {"Move", T::Repeat, false, 0.14f, 0.74f},       {"Fire", T::Repeat, false, 0.86f, 0.74f},
    {"Zoom", T::Toggle, false, 0.72f, 0.82f},       {"Reload", T::Single, false, 0.72f, 0.66f},
    {"Crouch", T::Repeat, false, 0.94f, 0.52f},     {"Jump", T::Single, false, 0.86f, 0.52f},
    {"ChatVoice", T::Repeat, false, 0.06f, 0.30f},  {"ChatAll", T::Single, true, 0.06f, 0.06f},
    {"ChatLocal", T::Single, true, 0.14f, 0.06f},   {"Use", T::Single, false, 0.78f, 0.52f},
    {"Map", T::Single, false, 0.94f, 0.18f},        {"Pause", T::Single, true, 0.94f, 0.06f},
    {"CycleCamera", T::Single, true, 0.86f, 0.06f}, {"Point", T::Repeat, false, 0.06f, 0.42f},
    {"Alert", T::Single, false, 0.14f, 0.42f},      {"Underbarrel", T::Single, false, 0.64f, 0.74f},
    {"Equipment1", T::Single, false, 0.40f, 0.92f}, {"Equipment2", T::Single, false, 0.48f, 0.92f},
    {"HandsUp", T::Single, false, 0.56f, 0.92f},    {"Surrender", T::Single, false, 0.64f, 0.92f},
    {"Phone", T::Single, false, 0.94f, 0.30f},
}};

}  // namespace

// Buttons.

MobileButton::MobileButton(ui::Element* image, MobileButtonType type, bool alwaysShow)
    : image(image), type(type), alwaysShow(alwaysShow), baseSize(image->sizeDelta) {}

void MobileButton::ButtonDown() {
  // Stamped for every type, so OnThisFrame also reports the press of a held or toggled button.
  // Single uses nothing else and leaves on untouched.
  onFrame = FrameNumber();
  if (type == MobileButtonType::Toggle)
    on = !on;
  else if (type == MobileButtonType::Repeat)
    on = true;
}

// A Single button goes off by itself when the frame number moves on; the other types keep their
// state in on.
bool MobileButton::On() const { return type == MobileButtonType::Single ? OnThisFrame() : on; }

bool MobileButton::OnThisFrame() const { return FrameNumber() == onFrame; }

void MobileButton::SetScale(float s) {
  scale_ = s;
  // Scales the template size, not the current one, so calls do not compound: 64 at 1.5 gives 96,
  // and a following 0.5 gives 32, not 48.
  image->sizeDelta = baseSize * s;
}

// Sticks.

void Joystick::Restore() {
  input = {};
  if (knob) knob->anchoredPosition = {};
}

void Joystick::DragStarted(engine::Vector2 pointer) {
  // The pointer can be used as the base's centre because Initialize anchors the picture at the
  // screen's top left with its pivot in the middle.
  background->anchoredPosition = pointer;
  Restore();
}

// Deflection is the finger's distance from the base's centre over the knob's free range, clamped
// on each axis separately. With a base of 150 and a knob of 60 the range is 45, so a finger 30
// right and 60 up gives x 0.67 and y 1, and the knob sits at (30, -45). Scaling the button widens
// the range, as the knob keeps its size.
void Joystick::Dragged(engine::Vector2 pointer) {
  const engine::Vector2 base = background->sizeDelta, k = knob->sizeDelta;
  const float hx = (base.x - k.x) * 0.5f, hy = (base.y - k.y) * 0.5f;
  const engine::Vector2 c = background->anchoredPosition;
  // A knob as large as its base has no free range: that axis gives 0.
  // Screen y runs down; the stick's y runs up.
  input.x = hx > 0 ? std::clamp((pointer.x - c.x) / hx, -1.0f, 1.0f) : 0;
  input.y = hy > 0 ? std::clamp((c.y - pointer.y) / hy, -1.0f, 1.0f) : 0;
  knob->anchoredPosition = {hx * input.x, -hy * input.y};
}

void Joystick::DragEnded() {
  // Undoes the move made by DragStarted; originalPosition must have been taken by Started before.
  background->anchoredPosition = originalPosition;
  Restore();
}

// The stored layout.

std::string ButtonCustomizations::ToJsonText() const {
  engine::Json doc = engine::Json::object();
  doc["version"] = version;
  doc["xResolution"] = xResolution;
  doc["yResolution"] = yResolution;
  engine::Json list = engine::Json::array();
  // Entries carry no button name: the position in the array is the button's index, so all of them
  // are written, in order.
  for (const ButtonCustomization& c : customizations) {
    engine::Json e = engine::Json::object();
    e["x"] = c.x;
    e["y"] = c.y;
    e["scale"] = c.scale;
    list.push_back(std::move(e));
  }
  doc["customizations"] = std::move(list);
  return doc.dump();
}

// All or nothing: text that does not parse, a missing or mistyped field, or a single bad entry
// gives none, so a caller never sees half a layout. The number of entries and the version are left
// for ApplyStoredLayout to check.
std::optional<ButtonCustomizations> ButtonCustomizations::FromJsonText(std::string_view text) {
  engine::Json doc;
  try {
    doc = engine::ParseJson(text, "ButtonCustomizations");
  } catch (const std::exception&) {
    return std::nullopt;
  }
  auto number = [](const engine::Json& o, const char* key, float& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return false;
    out = it->get<float>();
    return true;
  };
  if (!doc.is_object()) return std::nullopt;
  auto version = doc.find("version");
  auto xr = doc.find("xResolution");
  auto yr = doc.find("yResolution");
  auto list = doc.find("customizations");
  if (version == doc.end() || !version->is_string() || xr == doc.end() ||
      !xr->is_number_integer() || yr == doc.end() || !yr->is_number_integer() ||
      list == doc.end() || !list->is_array())
    return std::nullopt;
  ButtonCustomizations b;
  b.version = version->get<std::string>();
  // Read as 64-bit and range-checked first, so that the narrowing to int below cannot change the
  // value. The largest size accepted is 1048576.
  const auto x = xr->get<int64_t>(), y = yr->get<int64_t>();
  if (x < 0 || y < 0 || x > 1 << 20 || y > 1 << 20) return std::nullopt;
  b.xResolution = static_cast<int>(x);
  b.yResolution = static_cast<int>(y);
  for (const engine::Json& e : *list) {
    ButtonCustomization c;
    if (!e.is_object() || !number(e, "x", c.x) || !number(e, "y", c.y) ||
        !number(e, "scale", c.scale))
      return std::nullopt;
    b.customizations.push_back(c);
  }
  return b;
}

// The set.

void MobileInput::Initialize(ShPlayer* owner, int screenWidth, int screenHeight) {
  player = owner;
  root = ui->canvas().root().Add<ui::Element>("MobileInput");
  root->SetStretch();
  root->layer = ui::layers::Menu;
  // The surface takes what no button or stick takes: drags look around.
  root->onPointer = [this](ui::PointerEvent& e) {
    if (e.type == ui::PointerEvent::Type::Drag) OnDragged(e.delta);
    if (e.type == ui::PointerEvent::Type::BeginDrag || e.type == ui::PointerEvent::Type::Drag)
      e.used = true;
  };
  selectableInput.clear();
  // The handlers and sticks below keep pointers to the elements of this vector, so it must not
  // grow once they are set.
  selectableInput.reserve(kMobileButtonCount);
  for (const ButtonRow& row : kButtons) {
    auto* image = root->Add<ui::Element>(row.name);
    image->anchorMin = image->anchorMax = {0, 0};
    image->pivot = {0.5f, 0.5f};
    image->anchoredPosition = {row.x * static_cast<float>(screenWidth),
                               row.y * static_cast<float>(screenHeight)};
    // The two pictures that carry the sticks are the sticks' bases.
    const bool stick = selectableInput.size() == Move || selectableInput.size() == Fire;
    // Must be set before the MobileButton is made, whose constructor copies it as the size at
    // scale 1.
    image->sizeDelta =
        stick ? engine::Vector2{kStickSize, kStickSize} : engine::Vector2{kButtonSize, kButtonSize};
    image->background =
        row.alwaysShow ? ui::Color{0.25f, 0.45f, 0.7f, 0.6f} : ui::Color{0.9f, 0.9f, 0.9f, 0.35f};
    auto* label = image->Add<ui::Label>("Label", row.name);
    label->SetStretch();
    label->centered = true;
    label->raycastTarget = false;
    const auto index = static_cast<int>(selectableInput.size());
    if (index == Equipment1 || index == Equipment2) {
      // The bound item's picture, under the label.
      auto* picture = image->Add<ui::Image>("Picture");
      picture->SetStretch();
      picture->raycastTarget = false;
      picture->tint = {1, 1, 1, 0.6f};  // the label stays readable over it
      picture->SetSiblingIndex(0);
      // Hidden until RefreshEquipmentBar finds a picture for the bound item.
      picture->active = false;
      equipmentPictures[static_cast<size_t>(index - Equipment1)] = picture;
    }
    selectableInput.emplace_back(image, row.type, row.alwaysShow);
  }
  // A second loop, run once the vector is full, so the addresses the handlers capture stay valid.
  for (MobileButton& b : selectableInput) {
    MobileButton* button = &b;
    b.image->onPointer = [button](ui::PointerEvent& e) {
      if (e.type == ui::PointerEvent::Type::Down) {
        button->ButtonDown();
        e.used = true;
      } else if (e.type == ui::PointerEvent::Type::Up) {
        // A Toggle must keep its state when the finger lifts, and a Single has no held state to
        // clear.
        if (button->type == MobileButtonType::Repeat) button->ButtonUp();
        e.used = true;
      }
    };
  }
  // Has to follow the loop above, because AttachStick replaces the plain handlers of these two
  // buttons.
  AttachStick(moveJoystick, Button(Move));
  AttachStick(lookJoystick, Button(Fire));
  ApplyStoredLayout(screenWidth, screenHeight);
  // Started comes after the stored layout, so the sticks return to the player's chosen places and
  // not to the template's.
  for (auto* s : {moveJoystick.get(), lookJoystick.get()})
    if (s) s->Started();
  // Everything else is drawn above the controls and takes touches first.
  root->SetSiblingIndex(0);
}

// Button and stick share one picture: touching it presses the button, and dragging from there also
// deflects the stick. So Fire can be held while the same finger aims.
void MobileInput::AttachStick(std::unique_ptr<Joystick>& stick, MobileButton& on) {
  stick = std::make_unique<Joystick>();
  stick->background = on.image;
  stick->knob = on.image->Add<ui::Element>("Knob");
  stick->knob->anchorMin = stick->knob->anchorMax = {0.5f, 0.5f};
  stick->knob->sizeDelta = {kKnobSize, kKnobSize};
  stick->knob->background = {1, 1, 1, 0.5f};
  // A touch on the knob must reach the base, which has the handler.
  stick->knob->raycastTarget = false;
  Joystick* s = stick.get();
  MobileButton* button = &on;
  on.image->onPointer = [s, button](ui::PointerEvent& e) {
    using Type = ui::PointerEvent::Type;
    switch (e.type) {
      case Type::Down:
        button->ButtonDown();
        break;
      case Type::Up:
        button->ButtonUp();
        break;
      case Type::BeginDrag:
        s->DragStarted(e.position);
        break;
      case Type::Drag:
        s->Dragged(e.position);
        break;
      case Type::EndDrag:
        s->DragEnded();
        break;
      default:
        // Other events stay unused, so they are not claimed by the stick.
        return;
    }
    e.used = true;
  };
}

void MobileInput::RemoveJoysticks() {
  for (auto* stick : {&moveJoystick, &lookJoystick}) {
    if (!*stick) continue;
    if ((*stick)->knob) (*stick)->knob->Destroy();
    stick->reset();
  }
}

void MobileInput::ApplyStoredLayout(int width, int height) {
  engine::Prefs& prefs = clManager().Prefs();
  if (!prefs.HasKey(PrefsKey::buttonCustomizations)) return;
  auto layout = ButtonCustomizations::FromJsonText(prefs.GetString(PrefsKey::buttonCustomizations));
  // Positions are stored in screen pixels, so a layout saved at 1920 by 1080 means nothing at 1280
  // by 720. The count check also keeps the indexing below in range.
  if (!layout || layout->version != controlsVersion || layout->xResolution != width ||
      layout->yResolution != height ||
      layout->customizations.size() != static_cast<size_t>(kMobileButtonCount)) {
    prefs.DeleteKey(PrefsKey::buttonCustomizations);
    return;
  }
  for (int i = 0; i < kMobileButtonCount; ++i) {
    const ButtonCustomization& c = layout->customizations[static_cast<size_t>(i)];
    Button(i).SetPosition({c.x, c.y});
    Button(i).SetScale(c.scale);
  }
}

// Adds to the look instead of setting it, so several drags in one frame sum up: a delta of (3, 4)
// adds (6, -8). Without a player, as in the layout preview, drags do nothing.
void MobileInput::OnDragged(engine::Vector2 delta) {
  // Screen y runs down; the look's y runs up.
  if (player.Get()) clManager().lookInput += engine::Vector2{delta.x, -delta.y} * 2;
}

void MobileInput::RefreshEquipmentBar() {
  ShPlayer* p = player.Get();
  SceneManager* sm = SceneManager::Current();
  // The set is empty before Initialize and after OnDestroy, and then there are no pictures to
  // fill.
  if (!p || !sm || selectableInput.size() < static_cast<size_t>(kMobileButtonCount)) return;
  for (size_t i = 0; i < p->bindings.size() && i < 2; ++i) {
    ui::Image* picture = equipmentPictures[i];
    if (!picture) continue;
    const engine::GameObject* proto = sm->Prototype(p->bindings[i].equipable);
    picture->texture = proto ? sm->GetSnapshot(*proto) : nullptr;
    // No picture: the button's own label shows.
    picture->active = picture->texture != nullptr;
  }
}

// Works on a stick that is not being dragged too, since it only puts the base back and centres the
// knob.
void MobileInput::StopDragging() {
  for (auto* s : {moveJoystick.get(), lookJoystick.get()})
    if (s) s->DragEnded();
}

void MobileInput::ResetInput() {
  // Switches toggles off as well as held buttons. The frame stamp stays, so a press made in this
  // frame is still reported by OnThisFrame.
  for (MobileButton& b : selectableInput) b.ButtonUp();
}

// Hiding Move and Fire takes their sticks along, because the pictures are the sticks' bases. The
// chat, pause and camera buttons marked alwaysShow are left as they are.
void MobileInput::SetVisible(bool shown) {
  for (MobileButton& b : selectableInput)
    if (!b.alwaysShow) b.image->active = shown;
}

void MobileInput::OnDestroy() {
  // The holders of element pointers are emptied before the elements are destroyed through root.
  // From here on Button throws for any index.
  selectableInput.clear();
  equipmentPictures = {};
  moveJoystick.reset();
  lookJoystick.reset();
  if (root) root->Destroy();
  root = nullptr;
}

}  // namespace qw
