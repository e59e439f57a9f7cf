// The builder's value widgets: one row of the inspector panel per edited
// member. A widget reads its member through a get operation (or, as one
// element of a list, a get at its index), shows it in its controls, and
// writes a user's change back through the matching set operation after
// asking the editor manager for an undo step; a run of edits in one widget
// is one step. The widget classes and the member types each edits are in
// InspectorResolver.cpp, which makes the widgets. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/inspect/InspectTypes.h"
#include "client/interface/ui/Element.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "foundation/ItemOption.h"

namespace qw::engine {
class Texture;
}

namespace qw::builder::inspect {

inline constexpr float kRowHeight = 24;
inline constexpr float kTitleWidth = 96;

// A text field whose number changes while the pointer drags over it: a
// pixel is a tenth (the larger of the two axes counts, right and up add).
class DraggableInputField : public ui::TextField {
 public:
  explicit DraggableInputField(std::string name) : ui::TextField(std::move(name)) {}
  bool interactable = true;
  float value = 0;  // the number while dragging
  bool Draggable() const {
    return interactable && (contentType == IntegerNumber || contentType == DecimalNumber);
  }
  // One drag movement of (dx, dy) pixels, y up.
  void DragBy(engine::Vector2 delta);
  void BeginDrag();
  // Accepts the digits 0 to 9 and nothing else.
  static bool ValidatePositiveIntegers(char32_t c) { return c >= '0' && c <= '9'; }

 protected:
  void HandlePointer(ui::PointerEvent& e) override;
};

class TypeInspector : public ui::Element {
 public:
  using Getter = std::function<Value()>;
  using Setter = std::function<void(Value)>;
  using GetterAt = std::function<Value(int)>;
  using SetterAt = std::function<void(int, Value)>;

  explicit TypeInspector(std::string name);
  ~TypeInspector() override;

  ui::Label* title = nullptr;
  std::string memberName;
  bool ignoreSetValue = false;
  int index = -1;
  TypeId declaringType = typeid(void);
  Getter GetValueSimple;
  Setter SetValueSimple;
  GetterAt GetValueArray;
  SetterAt SetValueArray;
  Value value;

  // Binds the widget and moves it under parent (last child); returns it.
  static TypeInspector* Initialize(std::unique_ptr<TypeInspector> widget, const std::string& name,
                                   ui::Element* parent, Getter get, Setter set, GetterAt getAt = {},
                                   SetterAt setAt = {});
  // Shows the member again without writing it back.
  void UpdateGUI();
  void SetIndexInCollection(int i) { index = i; }
  Value GetValue() const;
  // Writes a user's change: the undo step first (lists ask for none).
  void SetValue(Value v);
  virtual bool IsList() const { return false; }
  // The row's height, fitted to what it shows (a list grows with rows).
  virtual float Fit() {
    sizeDelta.y = kRowHeight;
    return kRowHeight;
  }
  // A token that lives as long as the widget.
  std::weak_ptr<bool> Alive() const { return alive_; }

 protected:
  virtual void InitializeGUI();
  virtual void OnUpdateGUI() = 0;
  // The title at the left and the controls' row beside it.
  ui::Element* MakeRow();
  DraggableInputField* NumberField(ui::Element* row, const std::string& name, bool decimal,
                                   float width);
  float ControlsWidth(int count) const;
  ui::Element* row_ = nullptr;

 private:
  uint64_t id_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class BoolInspector : public TypeInspector {
 public:
  BoolInspector();
  ui::Toggle* input = nullptr;

 protected:
  void OnUpdateGUI() override;
};

class IntInspector : public TypeInspector {
 public:
  IntInspector();
  DraggableInputField* input = nullptr;

 protected:
  void OnUpdateGUI() override;
};

class FloatInspector : public TypeInspector {
 public:
  FloatInspector();
  DraggableInputField* input = nullptr;

 protected:
  void OnUpdateGUI() override;
};

class StringInspector : public TypeInspector {
 public:
  StringInspector();
  ui::TextField* input = nullptr;

 protected:
  void OnUpdateGUI() override;
};

// Vectors and the quaternion: one number field per component (x, y, z, w).
class ComponentsInspector : public TypeInspector {
 public:
  ComponentsInspector(std::string name, int count);
  std::vector<DraggableInputField*> inputs;

 protected:
  void OnUpdateGUI() override;
  virtual std::vector<float> Components(const Value& v) const = 0;
  virtual Value Compose(const std::vector<float>& c) const = 0;
  void Edited(int component, const std::string& text);
  std::vector<float> stored_;
};

class Vector2Inspector : public ComponentsInspector {
 public:
  Vector2Inspector() : ComponentsInspector("Vector2Inspector", 2) {}

 protected:
  std::vector<float> Components(const Value& v) const override;
  Value Compose(const std::vector<float>& c) const override;
};

class Vector3Inspector : public ComponentsInspector {
 public:
  Vector3Inspector() : ComponentsInspector("Vector3Inspector", 3) {}

 protected:
  std::vector<float> Components(const Value& v) const override;
  Value Compose(const std::vector<float>& c) const override;
};

class Vector4Inspector : public ComponentsInspector {
 public:
  Vector4Inspector() : ComponentsInspector("Vector4Inspector", 4) {}

 protected:
  std::vector<float> Components(const Value& v) const override;
  Value Compose(const std::vector<float>& c) const override;
};

// The raw components, written back without normalizing.
class QuaternionInspector : public ComponentsInspector {
 public:
  QuaternionInspector() : ComponentsInspector("QuaternionInspector", 4) {}

 protected:
  std::vector<float> Components(const Value& v) const override;
  Value Compose(const std::vector<float>& c) const override;
};

// r, g, b, a with two decimals, each limited to 0 ... 1.
class ColorInspector : public TypeInspector {
 public:
  ColorInspector();
  std::vector<ui::TextField*> inputs;  // input_r, input_g, input_b, input_a

 protected:
  void OnUpdateGUI() override;

 private:
  void Edited(int component, const std::string& text);
  engine::Color stored_;
};

// A click takes the next value, from the last back to the first.
class EnumInspector : public TypeInspector {
 public:
  EnumInspector();
  ui::Button* button = nullptr;
  ui::Label* currentEnumValue = nullptr;
  std::vector<std::pair<std::string, int>> enumValues;
  void Click();

 protected:
  void InitializeGUI() override;
  void OnUpdateGUI() override;
};

class ObjectInspector : public TypeInspector {
 public:
  explicit ObjectInspector(std::string name = "ObjectInspector");
  ui::Button* button = nullptr;  // its caption is the button text
  ui::Button* nullButton = nullptr;
  ui::Button* focusButton = nullptr;
  // On: picks a placed object in the scene; off: an item template.
  bool sceneObject = false;
  // Opens the template browser titled "Pick Item" for a widget; the
  // builder's dialogs install it.
  static inline std::function<void(ObjectInspector&)> openTemplateBrowser;

  void OnClick();
  void OnNull() { OnValueChange(static_cast<engine::GameObject*>(nullptr)); }
  void OnFocus();
  // A picked object or component (nothing clears the member).
  virtual void OnValueChange(engine::GameObject* object);
  virtual void OnValueChange(engine::Component* component);
  const std::string& ButtonText() const { return button->text; }

 protected:
  void OnUpdateGUI() override;
  void ShowButtonText();
};

// An ItemOption record edited in place: the item picked in the template
// browser, its counts and its chance.
class ItemOptionInspector : public ObjectInspector {
 public:
  ItemOptionInspector();
  DraggableInputField *min = nullptr, *max = nullptr, *chance = nullptr;
  ItemOption itemValue;
  void OnValueChange(engine::GameObject* object) override;
  void OnValueChange(engine::Component*) override {}
  void OnValueChange(const ItemOption& option);
  float Fit() override {
    sizeDelta.y = 2 * kRowHeight;
    return sizeDelta.y;
  }

 protected:
  void OnUpdateGUI() override;

 private:
  void ShowTexts();
};

class TextureInspector : public TypeInspector {
 public:
  TextureInspector();
  ui::Button* button = nullptr;  // its caption is the button text
  ui::Button* nullButton = nullptr;
  // Opens the file dialog ("Select", "*.png", "Load PNG Heightmap (*.png)")
  // with the chosen path's receiver; the builder's dialogs install it.
  static inline std::function<void(const std::string& caption, const std::string& pattern,
                                   const std::string& title,
                                   std::function<void(const std::string&)> onSelect)>
      openFileDialog;
  void OnClick();
  void OnNull() { OnValueChange(std::string()); }
  void OnValueChange(const std::string& path);
  const std::string& ButtonText() const { return button->text; }

 protected:
  void OnUpdateGUI() override;

 private:
  std::shared_ptr<engine::Texture> held_;
};

// A Length row, then one element widget per element.
class IListInspector : public TypeInspector {
 public:
  IListInspector();
  ui::Element* collectionT = nullptr;
  bool IsList() const override { return true; }
  void OnSetLength(int n);
  float Fit() override;

 protected:
  void InitializeGUI() override;
  void OnUpdateGUI() override;
};

// A labelled button row.
class InspectorButton : public ui::Element {
 public:
  InspectorButton();
  ui::Button* button = nullptr;  // its caption is the label
  void Initialize(std::function<void()> action, const std::string& label);
};

}  // namespace qw::builder::inspect
