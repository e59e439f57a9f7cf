/*
 * Turns one value on an object into a row of controls and writes edits back through bound get and
 * set functions. Initialize hands a widget to its parent, binds the accessors, learns the value's
 * type, then builds and fills the controls. An edit ends in SetValue, which asks for a history
 * step and then calls the setter; a refresh runs the other way, from GetValue into the controls,
 * with ignoreSetValue raised so that showing a value does not store it. What can be done with a
 * value (enum names, list access, component lookup) is looked up in TypeRegistry by declaringType.
 * Lists build child widgets whose accessors go through the list's own, so nested values are
 * written back level by level.
 */
#include "builder/inspect/TypeInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "builder/EditorManager.h"
#include "builder/SceneCamera.h"
#include "builder/inspect/InspectorResolver.h"
#include "client/interface/ui/Canvas.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "foundation/Restricted.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw::builder::inspect {

namespace {
// Handed out by the base constructor, one per widget and never reused, so that history steps can
// be told apart by widget. Counting starts at 1, which leaves 0 unused.
uint64_t nextWidgetId = 1;

// Two decimals, always with a point, whatever the locale.
std::string TwoDecimals(float v) { return fmt::format("{:.2f}", v); }
}  // namespace

// Dragged number field.

void DraggableInputField::BeginDrag() { value = Util::TryParseFloat(text()); }

void DraggableInputField::DragBy(engine::Vector2 delta) {
  const float d = std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y;
  value += 0.1f * d;
  const std::string shown = contentType == DecimalNumber
                                ? TwoDecimals(value)
                                : Util::ToStringSafe(static_cast<int>(std::floor(value)));
  // Movement too small to change the text ends here, so it causes no edit and no history step.
  if (shown == text()) return;
  SetText(shown);
  EndEdit();
}

// Events are marked used only when this field acts on them; a field that is not draggable leaves
// them untouched.
void DraggableInputField::HandlePointer(ui::PointerEvent& e) {
  if (!Draggable()) return;
  using T = ui::PointerEvent::Type;
  // The canvas's pointer is y down; a drag up adds.
  const engine::Vector2 delta{e.delta.x, -e.delta.y};
  switch (e.type) {
    case T::BeginDrag:
      // The keyboard leaves the field, so its editor does not hold the
      // text against the dragged one.
      if (ui::Canvas* c = canvas(); c && c->selected() == this) c->SetSelected(nullptr);
      // Takes the starting number from the text, so it has to come before the first DragBy, whose
      // step it would otherwise overwrite.
      BeginDrag();
      DragBy(delta);  // the movement that started the drag counts
      e.used = true;
      break;
    case T::Drag:
      DragBy(delta);
      e.used = true;
      break;
    case T::EndDrag:
      e.used = true;
      break;
    default:
      break;
  }
}

// Base.

TypeInspector::TypeInspector(std::string name) : ui::Element(std::move(name)), id_(nextWidgetId++) {
  sizeDelta.y = kRowHeight;
}

// Callbacks given to the editor manager or a file dialog can outlive the widget. They hold a weak
// reference to this flag and test both that it still exists and that it is true before they touch
// the widget.
TypeInspector::~TypeInspector() { *alive_ = false; }

// Builds the common layout of a title on the left and a horizontal group for the controls on the
// right. Constructors call it before memberName is set by Initialize, so the title's text is set
// again in InitializeGUI.
ui::Element* TypeInspector::MakeRow() {
  title = Add<ui::Label>("title", memberName);
  title->wrap = false;
  title->SetFixed(0, 2, kTitleWidth, kRowHeight - 4);
  row_ = Add<ui::Element>("controls");
  row_->anchorMin = {0, 0};
  row_->anchorMax = {1, 0};
  row_->pivot = {0, 0};
  row_->anchoredPosition = {kTitleWidth, 0};
  // The anchors span the parent's full width, so the negative width takes off the part the title
  // covers.
  row_->sizeDelta = {-kTitleWidth, kRowHeight};
  row_->layout.kind = ui::LayoutGroup::Kind::Horizontal;
  row_->layout.padding = 1;
  row_->layout.spacing = 2;
  return row_;
}

// Shares the width right of the title among count controls, keeping 2 for spacing per control and
// rounding down so the sum never exceeds the row. With 200 left and three controls: (200 - 6) / 3
// = 64.67, so 64. At the lower limit of 60, four controls get (60 - 8) / 4 = 13. The count must
// not be zero.
float TypeInspector::ControlsWidth(int count) const {
  // The panel's rows are laid out at its fixed width.
  const float width = std::max(60.0f, (rect().width > 0 ? rect().width : 290.0f) - kTitleWidth);
  return std::floor((width - 2.0f * static_cast<float>(count)) / static_cast<float>(count));
}

DraggableInputField* TypeInspector::NumberField(ui::Element* row, const std::string& name,
                                                bool decimal, float width) {
  auto* f = row->Add<DraggableInputField>(name);
  f->contentType = decimal ? ui::TextField::DecimalNumber : ui::TextField::IntegerNumber;
  f->sizeDelta.x = width;
  return f;
}

// Binds a widget and shows its first value. The parent takes ownership and the returned pointer is
// only borrowed; null comes back when the widget or the parent is missing. A blank name keeps the
// memberName the widget already has. A widget for a list element needs its index set before this
// call, since the value is read here.
TypeInspector* TypeInspector::Initialize(std::unique_ptr<TypeInspector> widget,
                                         const std::string& name, ui::Element* parent, Getter get,
                                         Setter set, GetterAt getAt, SetterAt setAt) {
  if (!widget || !parent) return nullptr;
  if (!Util::IsNullOrWhiteSpace(name)) widget->memberName = name;
  auto* w = static_cast<TypeInspector*>(parent->AddChild(std::move(widget)));
  w->GetValueSimple = std::move(get);
  w->SetValueSimple = std::move(set);
  w->GetValueArray = std::move(getAt);
  w->SetValueArray = std::move(setAt);
  const Value first = w->GetValue();
  // A widget made for a wide key learns the value's own type.
  if (first.has_value() && TypeRegistry::Instance().Find(first.type()))
    w->declaringType = first.type();
  // Runs after declaringType is settled, because the enum and list widgets look up their names and
  // element type from it here. The controls must exist before UpdateGUI fills them.
  w->InitializeGUI();
  w->UpdateGUI();
  return w;
}

void TypeInspector::InitializeGUI() {
  if (title) title->SetText(memberName);
}

// Refreshes the controls without writing to the object. The earlier flag is put back rather than
// cleared, so a refresh nested in another one does not switch writing on too early.
void TypeInspector::UpdateGUI() {
  const bool was = ignoreSetValue;
  ignoreSetValue = true;
  OnUpdateGUI();
  ignoreSetValue = was;
}

// The plain getter wins over the indexed one. With neither bound, the type's default value is
// given, and an empty value when the type has no default, so callers have to expect one without
// content.
Value TypeInspector::GetValue() const {
  if (GetValueSimple) return GetValueSimple();
  if (GetValueArray) return GetValueArray(index);
  if (const TypeInfo* t = TypeRegistry::Instance().Find(declaringType); t && t->makeDefault)
    return t->makeDefault();
  return {};
}

void TypeInspector::SetValue(Value v) {
  if (ignoreSetValue) return;
  // The history step is asked for before the setter changes the object. A list asks for none
  // itself: its Length row and element rows are widgets too, and the edited one has already asked,
  // so a second request would count one edit twice.
  if (!IsList())
    if (EditorManager* m = EditorManager::Current()) m->AppendWidgetHistory(id_);
  value = v;
  if (SetValueSimple)
    SetValueSimple(std::move(v));
  else if (SetValueArray)
    SetValueArray(index, std::move(v));
}

// Bool.

BoolInspector::BoolInspector() : TypeInspector("BoolInspector") {
  ui::Element* row = MakeRow();
  input = row->Add<ui::Toggle>("input");
  input->sizeDelta.x = kRowHeight;
  input->onValueChanged = [this](bool on) { SetValue(on); };
}

void BoolInspector::OnUpdateGUI() {
  value = GetValue();
  input->SetIsOn(ValueAs<bool>(value));
}

// Int and float.

IntInspector::IntInspector() : TypeInspector("IntInspector") {
  input = NumberField(MakeRow(), "input", false, ControlsWidth(1));
  input->onEndEdit = [this](const std::string& t) { SetValue(Util::TryParseInt(t)); };
}

void IntInspector::OnUpdateGUI() {
  value = GetValue();
  input->SetText(Util::ToStringSafe(ValueAs<int>(value)));
}

FloatInspector::FloatInspector() : TypeInspector("FloatInspector") {
  input = NumberField(MakeRow(), "input", true, ControlsWidth(1));
  input->onEndEdit = [this](const std::string& t) { SetValue(Util::TryParseFloat(t)); };
}

void FloatInspector::OnUpdateGUI() {
  value = GetValue();
  input->SetText(Util::ToStringSafe(ValueAs<float>(value)));
}

// String.

StringInspector::StringInspector() : TypeInspector("StringInspector") {
  input = MakeRow()->Add<ui::TextField>("input");
  input->sizeDelta.x = ControlsWidth(1);
  input->onEndEdit = [this](const std::string& t) { SetValue(t); };
}

void StringInspector::OnUpdateGUI() {
  value = GetValue();
  input->SetText(ValueAs<std::string>(value));
}

// Vectors and the quaternion.

ComponentsInspector::ComponentsInspector(std::string name, int count)
    : TypeInspector(std::move(name)) {
  static constexpr const char* kNames[] = {"input_x", "input_y", "input_z", "input_w"};
  ui::Element* row = MakeRow();
  // Each field's callback captures its own index by value, which tells Edited the component that
  // changed. The name table has four entries, so count may be at most 4.
  for (int i = 0; i < count; ++i) {
    DraggableInputField* f = NumberField(row, kNames[i], true, ControlsWidth(count));
    f->onEndEdit = [this, i](const std::string& t) { Edited(i, t); };
    inputs.push_back(f);
  }
  stored_.assign(static_cast<size_t>(count), 0.0f);
}

void ComponentsInspector::OnUpdateGUI() {
  value = GetValue();
  stored_ = Components(value);
  for (size_t i = 0; i < inputs.size() && i < stored_.size(); ++i)
    inputs[i]->SetText(Util::ToStringSafe(stored_[i]));
}

// Only the edited component is parsed; the others come from stored_, not from their displayed
// text. With {1, 2, 3} stored, typing 5 into the second field writes {1, 5, 3}. Since stored_ is
// filled by OnUpdateGUI, a change made elsewhere needs an UpdateGUI first, or the next edit writes
// the old neighbours back.
void ComponentsInspector::Edited(int component, const std::string& text) {
  if (ignoreSetValue) return;
  stored_[static_cast<size_t>(component)] = Util::TryParseFloat(text);
  SetValue(Compose(stored_));
}

std::vector<float> Vector2Inspector::Components(const Value& v) const {
  const auto x = ValueAs<engine::Vector2>(v);
  return {x.x, x.y};
}
Value Vector2Inspector::Compose(const std::vector<float>& c) const {
  return engine::Vector2{c[0], c[1]};
}
std::vector<float> Vector3Inspector::Components(const Value& v) const {
  const auto x = ValueAs<engine::Vector3>(v);
  return {x.x, x.y, x.z};
}
Value Vector3Inspector::Compose(const std::vector<float>& c) const {
  return engine::Vector3{c[0], c[1], c[2]};
}
std::vector<float> Vector4Inspector::Components(const Value& v) const {
  const auto x = ValueAs<engine::Vector4>(v);
  return {x.x, x.y, x.z, x.w};
}
Value Vector4Inspector::Compose(const std::vector<float>& c) const {
  return engine::Vector4{c[0], c[1], c[2], c[3]};
}
// Shows the four raw components, not angles. The fallback is the identity rotation, since four
// zeros would not describe a rotation.
std::vector<float> QuaternionInspector::Components(const Value& v) const {
  const auto q = ValueAs<engine::Quaternion>(v, engine::Quaternion::Identity());
  return {q.x, q.y, q.z, q.w};
}
Value QuaternionInspector::Compose(const std::vector<float>& c) const {
  engine::Quaternion q;
  q.x = c[0];
  q.y = c[1];
  q.z = c[2];
  q.w = c[3];
  return q;
}

// Colour.

ColorInspector::ColorInspector() : TypeInspector("ColorInspector") {
  static constexpr const char* kNames[] = {"input_r", "input_g", "input_b", "input_a"};
  ui::Element* row = MakeRow();
  for (int i = 0; i < 4; ++i) {
    auto* f = row->Add<ui::TextField>(kNames[i]);
    f->contentType = ui::TextField::DecimalNumber;
    f->sizeDelta.x = ControlsWidth(4);
    f->onEndEdit = [this, i](const std::string& t) { Edited(i, t); };
    inputs.push_back(f);
  }
}

void ColorInspector::OnUpdateGUI() {
  value = GetValue();
  stored_ = ValueAs<engine::Color>(value);
  const float c[] = {stored_.r, stored_.g, stored_.b, stored_.a};
  for (int i = 0; i < 4; ++i) inputs[static_cast<size_t>(i)]->SetText(TwoDecimals(c[i]));
}

// Limits the channel to 0..1 and shows the limited number at once, so 1.7 becomes 1.00. Only the
// text is rounded: 0.126 is stored as it is and shown as 0.13. The guard comes first so that a
// refresh changes neither stored_ nor the text.
void ColorInspector::Edited(int component, const std::string& text) {
  if (ignoreSetValue) return;
  const float v = std::clamp(Util::TryParseFloat(text), 0.0f, 1.0f);
  float* c[] = {&stored_.r, &stored_.g, &stored_.b, &stored_.a};
  *c[component] = v;
  inputs[static_cast<size_t>(component)]->SetText(TwoDecimals(v));
  SetValue(stored_);
}

// Enumeration.

EnumInspector::EnumInspector() : TypeInspector("EnumInspector") {
  ui::Element* row = MakeRow();
  button = row->Add<ui::Button>("button", ">", [this] { Click(); });
  button->sizeDelta.x = kRowHeight;
  currentEnumValue = row->Add<ui::Label>("currentEnumValue");
  currentEnumValue->wrap = false;
  currentEnumValue->sizeDelta.x = ControlsWidth(1) - kRowHeight - 2;
}

// The names are fetched here, not in the constructor, because declaringType is known only once
// Initialize has read the first value.
void EnumInspector::InitializeGUI() {
  TypeInspector::InitializeGUI();
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  enumValues = t ? t->enumValues : decltype(enumValues){};
}

// Shows the first name whose number matches, so of two names sharing a number the earlier one
// appears. A number without a name leaves the label blank.
void EnumInspector::OnUpdateGUI() {
  value = GetValue();
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  const int v = t && t->enumToInt ? t->enumToInt(value) : 0;
  std::string shown;
  for (const auto& [name, number] : enumValues)
    if (number == v) {
      shown = name;
      break;
    }
  currentEnumValue->SetText(shown);
}

// Steps to the next listed value and wraps around: with three values, index 2 goes to (2 + 1) % 3
// = 0. A current number that is not in the list goes to the first entry. The value is read afresh,
// so a change made elsewhere since the last refresh is respected.
void EnumInspector::Click() {
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  if (!t || !t->enumToInt || enumValues.empty()) return;
  const int v = t->enumToInt(GetValue());
  size_t next = 0;
  for (size_t i = 0; i < enumValues.size(); ++i)
    if (enumValues[i].second == v) {
      next = (i + 1) % enumValues.size();
      break;
    }
  SetValue(t->enumFromInt(enumValues[next].second));
  // SetValue stores the value but does not touch the label, so the row has to be refreshed here.
  UpdateGUI();
}

// Object.

ObjectInspector::ObjectInspector(std::string name) : TypeInspector(std::move(name)) {
  ui::Element* row = MakeRow();
  const float w = ControlsWidth(1);
  button = row->Add<ui::Button>("button", "NULL", [this] { OnClick(); });
  // Leaves room for the two square buttons that follow, each with its spacing of 2.
  button->sizeDelta.x = w - 2 * (kRowHeight + 2);
  focusButton = row->Add<ui::Button>("focus", "o", [this] { OnFocus(); });
  focusButton->sizeDelta.x = kRowHeight;
  nullButton = row->Add<ui::Button>("null", "x", [this] { OnNull(); });
  nullButton->sizeDelta.x = kRowHeight;
}

// For a reference to a template this opens the browser; for one to a scene object it leaves a
// callback with the editor manager and waits for a pick. The manager has a single slot, so a later
// request from another widget replaces this one.
void ObjectInspector::OnClick() {
  if (!sceneObject) {
    if (openTemplateBrowser) openTemplateBrowser(*this);
    return;
  }
  EditorManager* m = EditorManager::Current();
  if (!m) return;
  std::weak_ptr<bool> alive = Alive();
  m->currentObjectInspector = [this, alive](engine::GameObject* o) {
    if (auto a = alive.lock(); a && *a) OnValueChange(o);
  };
  button->text = "Select Object";
}

// Works from the value cached at the last refresh or edit, and does nothing for template
// references or null ones.
void ObjectInspector::OnFocus() {
  if (!sceneObject) return;
  engine::GameObject* o = nullptr;
  if (const auto* c = std::any_cast<ComponentRef>(&value); c && c->Get())
    o = c->Get()->gameObject();
  else if (const auto* g = std::any_cast<ObjectRef>(&value))
    o = g->Get();
  if (!o) return;
  if (SceneCamera* cam = SceneCamera::Current()) cam->ZoomInternal(o);
}

// Wraps the picked object in the kind of reference the member stores. For a component member the
// component is looked up on the object, and if none is found a null reference is stored. A null
// object clears the member with an empty reference of the matching kind, so the setter still
// receives the type it expects.
void ObjectInspector::OnValueChange(engine::GameObject* object) {
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  Value v;
  if (!object) {
    v = t && t->component ? Value(ComponentRef()) : Value(ObjectRef());
  } else if (t && t->component) {
    engine::Component* c = t->componentOf ? t->componentOf(object) : nullptr;
    v = ComponentRef(c);
  } else {
    v = ObjectRef(object);
  }
  SetValue(v);
  ShowButtonText();
}

void ObjectInspector::OnValueChange(engine::Component* component) {
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  // A component for a component member leaves the value as it was.
  Value v = value;
  if (!component)
    v = t && t->component ? Value(ComponentRef()) : Value(ObjectRef());
  else if (!t || !t->component)
    v = ObjectRef(component->gameObject());
  SetValue(v);
  ShowButtonText();
}

// Reads the cached value, so it has to follow the change it is to show. Component references show
// the object's name with the type's name in brackets, object references the name alone, and
// anything null shows NULL.
void ObjectInspector::ShowButtonText() {
  std::string text = "NULL";
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  if (const auto* c = std::any_cast<ComponentRef>(&value); c && c->Get())
    text = c->Get()->gameObject()->name() + " (" + (t ? t->name : std::string("Component")) + ")";
  else if (const auto* g = std::any_cast<ObjectRef>(&value); g && g->Get())
    text = g->Get()->name();
  button->text = text;
}

void ObjectInspector::OnUpdateGUI() {
  value = GetValue();
  ShowButtonText();
}

// Item option.

ItemOptionInspector::ItemOptionInspector() : ObjectInspector("ItemOptionInspector") {
  // The value is a record holding an item name, not a reference, so the focus and null buttons are
  // hidden and the main button takes the full width.
  nullButton->active = false;
  focusButton->active = false;
  button->sizeDelta.x = ControlsWidth(1);
  auto* second = Add<ui::Element>("counts");
  second->anchorMin = {0, 0};
  second->anchorMax = {1, 0};
  second->pivot = {0, 0};
  second->anchoredPosition = {kTitleWidth, kRowHeight};
  second->sizeDelta = {-kTitleWidth, kRowHeight};
  second->layout.kind = ui::LayoutGroup::Kind::Horizontal;
  second->layout.padding = 1;
  second->layout.spacing = 2;
  const float w = ControlsWidth(3);
  min = NumberField(second, "min", false, w);
  max = NumberField(second, "max", false, w);
  chance = NumberField(second, "chance", true, w);
  min->onEndEdit = [this](const std::string& t) {
    // SetValue has the same guard, but it would come too late here: itemValue would already have
    // been changed by a mere refresh. The two callbacks below follow the same rule.
    if (ignoreSetValue) return;
    itemValue.minCount = Util::TryParseInt(t);
    SetValue(itemValue);
  };
  max->onEndEdit = [this](const std::string& t) {
    if (ignoreSetValue) return;
    itemValue.maxCount = Util::TryParseInt(t);
    SetValue(itemValue);
  };
  chance->onEndEdit = [this](const std::string& t) {
    if (ignoreSetValue) return;
    itemValue.chance = Util::TryParseFloat(t);
    SetValue(itemValue);
  };
}

// Raises the flag itself because it also runs straight after a pick, outside UpdateGUI.
void ItemOptionInspector::ShowTexts() {
  const bool was = ignoreSetValue;
  ignoreSetValue = true;
  button->text = itemValue.itemName;
  min->SetText(Util::ToStringSafe(itemValue.minCount));
  max->SetText(Util::ToStringSafe(itemValue.maxCount));
  chance->SetText(Util::ToStringSafe(itemValue.chance));
  ignoreSetValue = was;
}

void ItemOptionInspector::OnUpdateGUI() {
  value = GetValue();
  itemValue = ValueAs<ItemOption>(value);
  ShowTexts();
}

// Takes only the object's name, and only if the scene manager knows an item entity by that name;
// otherwise the name becomes empty. Counts and chance keep their values.
void ItemOptionInspector::OnValueChange(engine::GameObject* object) {
  SceneManager* sm = SceneManager::Current();
  itemValue.itemName = object && sm && sm->GetEntity(object->name(), "Quenwick.Entities.ShItem")
                           ? object->name()
                           : std::string();
  SetValue(itemValue);
  ShowTexts();
}

// Unlike the pick of an object, this replaces the whole record, counts and chance included.
void ItemOptionInspector::OnValueChange(const ItemOption& option) {
  itemValue = option;
  SetValue(itemValue);
  ShowTexts();
}

// Texture.

TextureInspector::TextureInspector() : TypeInspector("TextureInspector") {
  ui::Element* row = MakeRow();
  button = row->Add<ui::Button>("button", "NULL", [this] { OnClick(); });
  button->sizeDelta.x = ControlsWidth(1) - kRowHeight - 2;
  nullButton = row->Add<ui::Button>("null", "x", [this] { OnNull(); });
  nullButton->sizeDelta.x = kRowHeight;
}

void TextureInspector::OnClick() {
  if (!openFileDialog) return;
  std::weak_ptr<bool> alive = Alive();
  const std::string pattern = "*.png";
  openFileDialog("Select", pattern, "Load PNG Heightmap (" + pattern + ")",
                 [this, alive](const std::string& path) {
                   if (auto a = alive.lock(); a && *a) OnValueChange(path);
                 });
}

// A blank path loads nothing and stores a null texture, which clears the member. The widget lets
// go of its earlier texture before the load and then holds the new one.
void TextureInspector::OnValueChange(const std::string& path) {
  held_.reset();
  std::shared_ptr<engine::Texture> t;
  if (!Util::IsNullOrWhiteSpace(path)) t = Restricted::LoadPNG(path);
  held_ = t;
  SetValue(t);
  button->text = t ? t->name() : "NULL";
}

void TextureInspector::OnUpdateGUI() {
  value = GetValue();
  auto t = ValueAs<std::shared_ptr<engine::Texture>>(value);
  button->text = t ? t->name() : "NULL";
}

// List.

IListInspector::IListInspector() : TypeInspector("IListInspector") {
  // Builds its own title instead of using MakeRow, since the child rows go below the title at
  // nearly full width, indented by 8, rather than beside it.
  title = Add<ui::Label>("title", memberName);
  title->wrap = false;
  title->anchorMin = {0, 0};
  title->anchorMax = {1, 0};
  title->pivot = {0, 0};
  title->sizeDelta = {0, kRowHeight};
  collectionT = Add<ui::Element>("collectionT");
  collectionT->anchorMin = {0, 0};
  collectionT->anchorMax = {1, 0};
  collectionT->pivot = {0, 0};
  collectionT->anchoredPosition = {8, kRowHeight};
  collectionT->sizeDelta = {-8, 0};
  collectionT->layout.kind = ui::LayoutGroup::Kind::Vertical;
  collectionT->layout.padding = 0;
  collectionT->layout.spacing = 2;
}

// Works from the inside out: each child is fitted first, so nested lists have their height before
// it is added up. Three children of height 20 give 3 * (20 + 2) = 66, plus the title row.
// Destroyed rows can still be among the children and are left out.
float IListInspector::Fit() {
  float h = 0;
  for (const auto& c : collectionT->children())
    if (auto* w = dynamic_cast<TypeInspector*>(c.get()); w && !w->destroyed()) h += w->Fit() + 2;
  collectionT->sizeDelta.y = h;
  sizeDelta.y = kRowHeight + h;
  return sizeDelta.y;
}

// Runs once from Initialize and again on every refresh of a list that has a value. The Length row
// is made only when no live child exists, while element rows are made each time, so the caller has
// to destroy the old ones first. Without a value only the title is shown.
void IListInspector::InitializeGUI() {
  TypeInspector::InitializeGUI();
  value = GetValue();
  if (!value.has_value()) return;
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  auto live = [this] {
    int n = 0;
    for (const auto& c : collectionT->children()) n += c->destroyed() ? 0 : 1;
    return n;
  };
  if (live() == 0) {
    auto length = InspectorResolver::GetInspector(typeid(int), 0);
    TypeInspector::Initialize(
        std::move(length), "Length", collectionT,
        [this] {
          const TypeInfo* lt = TypeRegistry::Instance().Find(declaringType);
          return Value(lt && lt->count ? lt->count(GetValue()) : 0);
        },
        [this](Value v) { OnSetLength(ValueAs<int>(v)); });
  }
  if (!t || t->kind != TypeInfo::Kind::List || !t->count || t->count(value) == 0) return;
  const TypeInfo* element = TypeRegistry::Instance().Find(t->element);
  if (!element) return;
  const int n = t->count(value);
  for (int i = 0; i < n; ++i) {
    auto w = InspectorResolver::GetInspector(t->element, 1);
    if (!w) continue;  // logged by the resolver
    // Has to precede Initialize, which reads the element at this index straight away.
    w->SetIndexInCollection(i);
    TypeInspector::Initialize(
        std::move(w), element->name, collectionT, {}, {},
        [this](int at) {
          const TypeInfo* lt = TypeRegistry::Instance().Find(declaringType);
          return lt ? lt->at(GetValue(), at) : Value();
        },
        [this](int at, Value e) {
          const TypeInfo* lt = TypeRegistry::Instance().Find(declaringType);
          if (!lt) return;
          // The element is put into the list, and the list is then handed to this widget's own
          // setter. For a list inside a list that setter is the outer one's element accessor, so
          // the change travels up to the object.
          Value list = GetValue();
          lt->store(list, at, std::move(e));
          // Stored in place: the element widget asked for the step.
          if (SetValueSimple)
            SetValueSimple(list);
          else if (SetValueArray)
            SetValueArray(index, list);
        });
  }
}

void IListInspector::OnUpdateGUI() {
  value = GetValue();
  if (!value.has_value()) return;
  const auto& rows = collectionT->children();
  // Destroys from the back down to index 1: with four rows, 3, 2 and 1 go. Row 0 is Length and
  // must stay, because this can run inside its own setter, through OnSetLength, while that widget
  // is still handling the edit.
  for (size_t i = rows.size(); i-- > 1;) rows[i]->Destroy();
  InitializeGUI();
}

// Setter of the Length row. Negative lengths become 0, and a length equal to the present one
// returns before anything is written or rebuilt.
void IListInspector::OnSetLength(int n) {
  n = std::max(n, 0);
  const TypeInfo* t = TypeRegistry::Instance().Find(declaringType);
  if (!t || !t->count || !t->resize) return;
  Value list = GetValue();
  if (!list.has_value()) return;
  if (t->count(list) == n) return;
  // Both kinds get their new slots as the element type says: default
  // records for an array, null references for a growable list. An array
  // is a new value; a growable list changes in place (no step of its own).
  t->resize(list, n);
  if (t->fixedSize) {
    SetValue(list);
  } else if (SetValueSimple) {
    SetValueSimple(list);
  } else if (SetValueArray) {
    SetValueArray(index, list);
  }
  // Rebuilds the element rows, whose number and indices no longer match the list after the resize.
  UpdateGUI();
}

// Button row.

InspectorButton::InspectorButton() : ui::Element("InspectorButton") {
  sizeDelta.y = kRowHeight;
  button = Add<ui::Button>("button");
  button->SetStretch(1);
}

// The action is added to the button's click list, not put in place of an earlier one, so calling
// this twice makes one click run both actions.
void InspectorButton::Initialize(std::function<void()> action, const std::string& label) {
  button->onClick.push_back(std::move(action));
  button->text = label;
}

}  // namespace qw::builder::inspect
