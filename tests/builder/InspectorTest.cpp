// The inspector panel's value widgets and object editors: the widget a
// member's type gets, what each widget shows and writes, the rows of the
// object editors in the headless builder with the shipped templates, and
// what their edits do to the selection, the links and the undo history.
#include <gtest/gtest.h>

#include "builder/inspect/InspectorPanel.h"
#include "builder/inspect/InspectorResolver.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShItem.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/transports/ShTransport.h"
#include "foundation/Util.h"
#include "tests/builder/BuilderFixture.h"

namespace qw {
namespace {

using builder::inspect::ComponentRef;
using builder::inspect::ComponentRefs;
using builder::inspect::InspectorResolver;
using builder::inspect::TypeInspector;
using builder::inspect::Value;
using builder::inspect::ValueAs;
namespace in = builder::inspect;
using engine::Vector3;

// A widget bound to a local variable.
template <class T>
struct Bound {
  T member;
  ui::Element parent{"parent"};
  TypeInspector* widget = nullptr;
  // The getter and setter keep the address of this object, so it must stay where it was built. The
  // type can differ from T: a ComponentRefs value is bound under ListOf<Waypoint>, which names the
  // element type that the value itself does not carry.
  explicit Bound(T start, in::TypeId type = typeid(T)) : member(std::move(start)) {
    widget = TypeInspector::Initialize(
        InspectorResolver::GetInspector(type, 0), "Member", &parent,
        [this] { return Value(member); }, [this](Value v) { member = ValueAs<T>(v); });
  }
  template <class W>
  W* As() const {
    // Null when the resolver chose another kind of widget, so callers check it before use.
    return dynamic_cast<W*>(widget);
  }
};

TEST(InspectorResolver, EachTypeGetsItsWidgetAndAnUnknownOneNone) {
  // The sceneObject column is compared for object widgets alone; for the other rows it has no
  // effect.
  struct Case {
    in::TypeId type;
    int set;
    const char* widget;
    bool sceneObject;
  };
  const Case cases[] = {
      {typeid(bool), 0, "BoolInspector", false},
      {typeid(int), 0, "IntInspector", false},
      {typeid(float), 1, "FloatInspector", false},
      {typeid(std::string), 0, "StringInspector", false},
      {typeid(Vector3), 0, "Vector3Inspector", false},
      {typeid(engine::Quaternion), 0, "QuaternionInspector", false},
      {typeid(engine::Color), 0, "ColorInspector", false},
      {typeid(EntityState), 0, "EnumInspector", false},
      {typeid(std::vector<ItemOption>), 0, "IListInspector", false},
      {typeid(in::ListOf<Waypoint>), 0, "IListInspector", false},
      {typeid(ItemOption), 1, "ItemOptionInspector", false},
      {typeid(ShItem), 0, "ObjectInspector", false},
      {typeid(ShDoor), 1, "ObjectInspector", true},
      {typeid(std::shared_ptr<engine::Texture>), 0, "TextureInspector", false},
  };
  for (const Case& c : cases) {
    auto w = InspectorResolver::GetInspector(c.type, c.set);
    ASSERT_NE(w, nullptr) << c.widget;
    EXPECT_EQ(w->name, c.widget);
    EXPECT_EQ(w->declaringType, c.type) << c.widget;
    // The cast also accepts classes derived from ObjectInspector. ItemOption is left out by its
    // type, so its entry in the table is not compared.
    if (auto* o = dynamic_cast<in::ObjectInspector*>(w.get()); o && c.type != typeid(ItemOption))
      EXPECT_EQ(o->sceneObject, c.sceneObject) << c.widget;
  }
  // Capturing starts after the loop, so the one expected line can come from the double alone.
  engine::LogCapture log;
  // float has a widget and double has none: a type is not converted to a similar one to find a
  // match.
  EXPECT_EQ(InspectorResolver::GetInspector(typeid(double), 0), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("[BLDR] No matching inspector"), std::string::npos);
}

TEST(InspectorResolver, AnExactTemplateWinsOverAWiderOneLoadedBefore) {
  // The resolver's templates are static and shared by the tests. Resetting makes it load from the
  // source set below instead of using what an earlier test loaded.
  InspectorResolver::Reset();
  // Both templates fit EntityState and the wide one comes first. The exact one makes an integer
  // widget, an odd choice for an enumeration, so the name of the result shows which template was
  // taken.
  InspectorResolver::templateSource = [](int) {
    return std::vector<InspectorResolver::Template>{
        {typeid(in::AnyEnum), [] { return std::make_unique<in::EnumInspector>(); }},
        {typeid(EntityState), [] { return std::make_unique<in::IntInspector>(); }},
    };
  };
  auto exact = InspectorResolver::GetInspector(typeid(EntityState), 0);
  auto wide = InspectorResolver::GetInspector(typeid(InventoryType), 0);
  // The source is put back before the first ASSERT, because a failing ASSERT returns at once and
  // would leave these two templates to the tests that follow.
  InspectorResolver::templateSource = nullptr;
  InspectorResolver::Reset();
  ASSERT_NE(exact, nullptr);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(exact->name, "IntInspector");
  EXPECT_EQ(wide->name, "EnumInspector");
}

// Starting from Unlocked, the first click already wraps to Locked. Two more pass through ForSale
// and arrive at Unlocked again, so the three clicks cover the whole cycle.
TEST(ValueWidgets, TheEnumerationWidgetWrapsFromItsLastValueToItsFirst) {
  Bound<EntityState> b(EntityState::Unlocked);
  auto* e = b.As<in::EnumInspector>();
  ASSERT_NE(e, nullptr);
  const std::pair<EntityState, const char*> steps[] = {{EntityState::Locked, "Locked"},
                                                       {EntityState::ForSale, "ForSale"},
                                                       {EntityState::Unlocked, "Unlocked"}};
  for (const auto& [state, shown] : steps) {
    e->button->Click();
    EXPECT_EQ(b.member, state);
    EXPECT_EQ(e->currentEnumValue->text(), shown);
  }
}

TEST(ValueWidgets, DraggingANumberFieldAddsATenthPerPixel) {
  struct Case {
    bool decimal;
    float start;
    std::vector<engine::Vector2> moves;
    float member;
    const char* shown;
  };
  // Moves within one drag add up: 4 and 6 pixels give 0.4 + 0.6 = 1. In the third case y is the
  // longer axis, so -25 pixels give -2.5 and the 1 in x is dropped. Whole numbers round down: 15
  // pixels give 1.5 and so 1, and -5 pixels give -0.5 and so -1, where cutting off the fraction
  // would give 0.
  const Case cases[] = {
      {true, 2, {{10, 0}}, 3, "3.00"},
      {true, 0, {{4, 1}, {6, -2}}, 1, "1.00"},
      {true, 0, {{1, -25}}, -2.5f, "-2.50"},  // the longer axis counts, up adds
      {false, 0, {{15, 0}}, 1, "1"},
      {false, 0, {{-5, 0}}, -1, "-1"},  // the largest whole number not above
  };
  for (const Case& c : cases) {
    ui::Element parent("parent");
    float f = c.start;
    int i = static_cast<int>(c.start);
    TypeInspector* w = TypeInspector::Initialize(
        InspectorResolver::GetInspector(c.decimal ? typeid(float) : typeid(int), 0), "N", &parent,
        [&] { return c.decimal ? Value(f) : Value(i); },
        [&](Value v) { c.decimal ? void(f = ValueAs<float>(v)) : void(i = ValueAs<int>(v)); });
    auto* field = dynamic_cast<in::DraggableInputField*>(w->Find("controls/input"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->Draggable());
    // One BeginDrag covers all moves of a case, as a single press and drag would.
    field->BeginDrag();
    for (auto m : c.moves) field->DragBy(m);
    // A drag writes two decimals, "3.00", while a float shown without a drag is as short as "1.5".
    EXPECT_EQ(field->text(), c.shown) << c.shown;
    // Tenths are not exact in binary, so the values are compared with a tolerance.
    EXPECT_FLOAT_EQ(c.decimal ? f : static_cast<float>(i), c.member) << c.shown;
  }
}

TEST(ValueWidgets, TextFieldsWriteWhatTheyParseAndColoursStayInRange) {
  Bound<float> f(1.5f);
  auto* input = f.widget->Find<ui::TextField>("controls/input");
  EXPECT_EQ(input->text(), "1.5");
  input->SetText("-0.25");
  input->EndEdit();
  EXPECT_EQ(f.member, -0.25f);
  input->SetText("-");
  input->EndEdit();
  // Text that does not parse writes 0 to the member but stays in the field as typed.
  EXPECT_EQ(f.member, 0);  // not a number
  EXPECT_EQ(input->text(), "-");

  Bound<engine::Color> c(engine::Color{0.5f, 0.25f, 0, 1});
  auto* g = c.widget->Find<ui::TextField>("controls/input_g");
  EXPECT_EQ(g->text(), "0.25");
  g->SetText("1.5");
  g->EndEdit();
  // 1.5 is cut to the top of the range, and here the field is rewritten to show the value that was
  // stored. The other channels keep theirs.
  EXPECT_EQ(c.member.g, 1);
  EXPECT_EQ(g->text(), "1.00");
  EXPECT_EQ(c.member.r, 0.5f);

  Bound<Vector3> v(Vector3{1, 2, 3});
  auto* z = v.widget->Find<ui::TextField>("controls/input_z");
  z->SetText("7.5");
  z->EndEdit();
  // Editing one axis writes the whole vector, with x and y taken over from the current value.
  EXPECT_EQ(v.member, (Vector3{1, 2, 7.5f}));
}

TEST(ValueWidgets, ListLengthsGrowArraysWithRecordsAndListsWithNulls) {
  Bound<std::vector<ItemOption>> loot({ItemOption("Apple", 0.5f, 2, 3)});
  auto* list = loot.As<in::IListInspector>();
  ASSERT_NE(list, nullptr);
  // Destroyed rows can still be among the children, so they are skipped; counting the children
  // directly could give too many.
  auto rows = [&] {
    std::vector<ui::Element*> out;
    for (const auto& r : list->collectionT->children())
      if (!r->destroyed()) out.push_back(r.get());
    return out;
  };
  ASSERT_EQ(rows().size(), 2u);  // Length, one element
  auto* length = rows()[0]->Find<ui::TextField>("controls/input");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->text(), "1");
  length->SetText("3");
  length->EndEdit();
  ASSERT_EQ(loot.member.size(), 3u);
  EXPECT_EQ(loot.member[0], ItemOption("Apple", 0.5f, 2, 3));
  // Growing from 1 to 3 keeps the first record and appends default ones, with an empty name and 1
  // for each number.
  EXPECT_EQ(loot.member[2], ItemOption("", 1, 1, 1));
  EXPECT_EQ(rows().size(), 4u);
  // The same length again leaves the rows as they are.
  const std::vector<ui::Element*> before = rows();
  length->SetText("3");
  length->EndEdit();
  // The row pointers are compared, not their count, so rows rebuilt with the same length would be
  // noticed.
  EXPECT_EQ(rows(), before);
  // An element's own field edits its record.
  auto* chance = rows()[3]->Find<ui::TextField>("counts/chance");
  // Row 0 is the length, so row 3 belongs to element 2.
  ASSERT_NE(chance, nullptr);
  chance->SetText("0.75");
  chance->EndEdit();
  EXPECT_EQ(loot.member[2].chance, 0.75f);

  // Here the elements are references to components, which have no default record to grow with; the
  // new entries are null.
  Bound<ComponentRefs> neighbours(ComponentRefs{}, typeid(in::ListOf<Waypoint>));
  auto* refs = neighbours.As<in::IListInspector>();
  ASSERT_NE(refs, nullptr);
  auto* n = refs->collectionT->children()[0]->Find<ui::TextField>("controls/input");
  n->SetText("-2");
  n->EndEdit();
  // The list was empty before, so -2 must neither add entries nor fail.
  EXPECT_TRUE(neighbours.member.empty());  // a negative length counts as 0
  n->SetText("2");
  n->EndEdit();
  ASSERT_EQ(neighbours.member.size(), 2u);
  EXPECT_EQ(neighbours.member[1].Get(), nullptr);
}

// The headless builder with an object of a shipped template placed.
struct Editors : test::BuilderFixture {
  Editors() { OpenFromMainMenu(); }
  // Places an object by its template's name. A failure is reported with EXPECT because ASSERT
  // can't be used in a function that returns a value; the caller then gets null.
  engine::GameObject* Place(const char* name, Vector3 at = {}) {
    engine::GameObject* o = MapPlacement::Instantiate(map(), Util::GetPrefabIndex(name), 0, at,
                                                      engine::Quaternion::Identity());
    if (o) MapPlacement::InitializeObject(map(), o);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  // The cast holds while the builder is the open scene, which the constructor sees to.
  in::InspectorPanel& panel() const {
    auto* view = static_cast<builder::BuilderView*>(app->otherScene());
    return *in::InspectorPanel::Of(view->ui().canvas().root());
  }
  // Replaces the selection and returns the editor the panel shows for it. The tests ask for a new
  // reference after each change of selection instead of keeping the old one.
  in::BaseEditor& Select(std::vector<engine::GameObject*> objects) {
    editor().SetSelection(objects, builder::SelectionMode::Replace);
    in::BaseEditor* e = panel().Editor();
    EXPECT_NE(e, nullptr);
    return *e;
  }
  // Lists what the panel shows from top to bottom: a widget by its member name, a button by its
  // text in brackets. Destroyed children and other elements are left out.
  static std::vector<std::string> Rows(const in::BaseEditor& e) {
    std::vector<std::string> out;
    for (const auto& c : e.children()) {
      if (c->destroyed()) continue;
      if (auto* w = dynamic_cast<TypeInspector*>(c.get()))
        out.push_back(w->memberName);
      else if (auto* b = dynamic_cast<in::InspectorButton*>(c.get()))
        out.push_back("[" + b->button->text + "]");
    }
    return out;
  }
  // Passes a null widget on as a null field, so that a missing row ends in the ASSERT of Type and
  // not in a crash.
  static ui::TextField* Field(const TypeInspector* w, const char* name) {
    return w ? w->Find<ui::TextField>(std::string("controls/") + name) : nullptr;
  }
  // Enters text as a user does: the edit is ended after the text is set, and that is when the
  // tests expect the value to be written.
  static void Type(ui::TextField* f, const std::string& text) {
    ASSERT_NE(f, nullptr);
    f->SetText(text);
    f->EndEdit();
  }
};

TEST(ObjectEditors, EachKindShowsItsRowsInOrder) {
  Editors f;
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ApartmentDoor",
       {"Interior", "Position", "Rotation", "Data", "Scale", "Other Door", "Key", "Price",
        "Limit"}},
      {"GeneralStore", {"Interior", "Position", "Rotation", "Data", "Inventory"}},
      {"Sedan", {"Interior", "Position", "Rotation", "Data", "For Sale"}},
      {"Trigger",
       {"Interior", "Position", "Rotation", "Data", "Scale", "Enter Event", "Exit Event", "Color"}},
      {"RoadNode",
       {"Interior", "Position", "Rotation", "Scale", "Previous Node", "Next Node",
        "[Create Next]"}},
      {"WaypointPlayer", {"Interior", "Position", "Rotation", "Neighbors", "[Create Next]"}},
      {"SpawnLocation", {"Interior", "Position", "Rotation", "Name"}},
      {"AudioPlayer",
       {"Interior", "Position", "Rotation", "Max Distance", "Min Distance", "Volume"}},
      {"SpeedBoostZone", {"Interior", "Position", "Rotation", "Scale", "Boost"}},
  };
  for (const auto& [name, rows] : cases) {
    engine::GameObject* o = f.Place(name);
    ASSERT_NE(o, nullptr);
    // The lists are compared whole, so an extra, missing or moved row fails. Objects of earlier
    // cases stay in the scene, but the selection holds the new one alone.
    EXPECT_EQ(Editors::Rows(f.Select({o})), rows) << name;
    EXPECT_EQ(f.panel().windowTitleText->text(), o->name());
  }
  f.editor().ClearSelection();
  EXPECT_EQ(f.panel().Editor(), nullptr);
  EXPECT_EQ(f.panel().windowTitleText->text(), "");
}

TEST(ObjectEditors, AMissingWidgetSkipsItsRowWithALogLine) {
  Editors f;
  engine::GameObject* door = f.Place("ApartmentDoor");
  // The door is placed first; the reset then makes the next editor load its widgets through the
  // source below.
  InspectorResolver::Reset();
  // Gives the real templates without the one for int. It takes itself out as the source while
  // LoadTemplates runs, since otherwise that call would come back here without end, and puts
  // itself back afterwards.
  InspectorResolver::templateSource = [](int set) {
    auto all = InspectorResolver::templateSource;
    InspectorResolver::templateSource = nullptr;
    std::vector<InspectorResolver::Template> kept;
    for (auto& t : InspectorResolver::LoadTemplates(set))
      if (t.type != typeid(int)) kept.push_back(std::move(t));
    InspectorResolver::templateSource = all;
    return kept;
  };
  // Capturing starts before the selection, because the editor is built, and the missing widgets
  // are logged, when the door is selected.
  engine::LogCapture log;
  const std::vector<std::string> rows = Editors::Rows(f.Select({door}));
  InspectorResolver::templateSource = nullptr;
  InspectorResolver::Reset();
  // A door shows nine rows. The three whole numbers drop out, and the other six keep their order.
  EXPECT_EQ(rows, (std::vector<std::string>{"Position", "Rotation", "Data", "Scale", "Other Door",
                                            "Key"}));
  int missing = 0;
  for (const auto& l : log.Lines()) missing += l.find("[BLDR] No matching inspector") != l.npos;
  EXPECT_EQ(missing, 3);  // Interior, Price, Limit
}

TEST(ObjectEditors, TransformEditsApplyToTheWholeSelection) {
  Editors f;
  engine::GameObject* a = f.Pad({0, 0, 0});
  engine::GameObject* b = f.Pad({5, 0, 0});
  engine::GameObject* c = f.Pad({0, 0, 5});
  in::BaseEditor& e = f.Select({a, b, c});
  ASSERT_NE(dynamic_cast<in::TemplateEditor*>(&e), nullptr) << e.name;
  // a comes first in the selection, so the field shows its x. Typing 2 moves it by 2, and the
  // others move by the same amount instead of taking its value: b goes from 5 to 7, and c from 0
  // to 2 with its z kept.
  Editors::Type(Editors::Field(e.position_inspector, "input_x"), "2");
  EXPECT_EQ(a->transform()->position(), (Vector3{2, 0, 0}));
  EXPECT_EQ(b->transform()->position(), (Vector3{7, 0, 0}));
  EXPECT_EQ(c->transform()->position(), (Vector3{2, 0, 5}));

  struct Case {
    Vector3 first, second;
    const char* x;
    float firstX, secondX;
  };
  // A zero axis of the first gives no ratio: the other keeps its own.
  const Case cases[] = {{{1, 1, 1}, {3, 1, 1}, "2", 2, 6}, {{0, 1, 1}, {3, 1, 1}, "2", 2, 3}};
  for (const Case& s : cases) {
    a->transform()->SetLocalScale(s.first);
    b->transform()->SetLocalScale(s.second);
    // The scales were set directly on the transforms, so the objects are selected again before the
    // field is used.
    auto& t = dynamic_cast<in::TemplateEditor&>(f.Select({a, b}));
    Editors::Type(Editors::Field(t.scale_inspector, "input_x"), s.x);
    EXPECT_FLOAT_EQ(a->transform()->localScale().x, s.firstX);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, s.secondX);
    EXPECT_TRUE(std::isfinite(b->transform()->localScale().x));
  }
}

TEST(ObjectEditors, InteriorIsRaisedToZeroAndMakesTheMissingPlaces) {
  Editors f;
  engine::GameObject* o = f.Pad({});
  in::BaseEditor& e = f.Select({o});
  auto* interior = Editors::Field(e.interior_inspector, "input");
  Editors::Type(interior, "7");
  SceneManager& sm = *SceneManager::Current();
  // Interior 7 is the eighth child of the root, so at least eight places must exist after the
  // edit. The interior being viewed follows the object there.
  ASSERT_GE(sm.root()->childCount(), 8);
  EXPECT_EQ(o->transform()->parent(), sm.root()->GetChild(7));
  EXPECT_EQ(sm.currentInterior, 7);
  Editors::Type(interior, "-3");
  // -3 is raised to 0, which moves the object back to the first place instead of leaving it in
  // interior 7.
  EXPECT_EQ(o->transform()->parent(), sm.root()->GetChild(0));
  EXPECT_EQ(sm.currentInterior, 0);
}

TEST(ObjectEditors, ForSaleOnThenOffLeavesATransportUnlocked) {
  Editors f;
  engine::GameObject* car = f.Place("Sedan");
  auto* t = car->GetComponent<ShTransport>();
  ASSERT_NE(t, nullptr);
  // Set before the selection, so that the toggle starts from it. The toggle shows whether the
  // state is ForSale, so Locked reads as off.
  t->state = EntityState::Locked;
  auto& e = static_cast<in::TransportEditor&>(f.Select({car}));
  auto* toggle = e.for_sale_inspector->Find<ui::Toggle>("controls/input");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isOn());
  toggle->SetIsOn(true);
  EXPECT_EQ(t->state, EntityState::ForSale);
  toggle->SetIsOn(false);
  // The state from before the sale is not remembered: the car was Locked and ends Unlocked.
  EXPECT_EQ(t->state, EntityState::Unlocked);
}

TEST(ObjectEditors, EditsOfOneFieldAreOneUndoStep) {
  Editors f;
  engine::GameObject* o = f.Pad({1, 0, 0});
  in::BaseEditor& e = f.Select({o});
  // Counted after the selection, so the test does not depend on steps recorded before the first
  // edit.
  const size_t start = f.editor().history.size();
  auto* x = Editors::Field(e.position_inspector, "input_x");
  Editors::Type(x, "2");
  Editors::Type(x, "3");
  EXPECT_EQ(f.editor().history.size(), start + 1);
  // Another widget in between starts a new step.
  Editors::Type(Editors::Field(e.rotation_inspector, "input_y"), "90");
  Editors::Type(x, "4");
  // The edits to 2 and 3 share a step, the rotation is the second and the edit to 4 the third. x
  // is a new step although the same field makes it, because the rotation came between.
  EXPECT_EQ(f.editor().history.size(), start + 3);
  f.editor().Undo();
  f.editor().Undo();
  f.editor().Undo();
  ASSERT_EQ(SceneManager::Current()->AllPlacedObjects().size(), 1u);
  // The undos lead from 4 to 3, then take back the rotation, then go from 3 to 1. The 2 is skipped
  // because it was never stored. The object is read from the scene again rather than through the
  // old pointer.
  EXPECT_FLOAT_EQ(SceneManager::Current()->AllPlacedObjects()[0]->transform()->position().x, 1);
}

TEST(ObjectEditors, DoorsLinkBothWaysAndANewPartnerFreesTheOldOne) {
  Editors f;
  auto* a = f.Place("Door", {0, 0, 0})->GetComponent<ShDoor>();
  auto* b = f.Place("Door", {4, 0, 0})->GetComponent<ShDoor>();
  auto* c = f.Place("Door", {8, 0, 0})->GetComponent<ShDoor>();
  auto& e = static_cast<in::DoorEditor&>(f.Select({a->gameObject()}));
  auto* other = dynamic_cast<in::ObjectInspector*>(e.other_inspector);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->sceneObject);
  // Calls the widget directly with the object, as a finished pick would.
  other->OnValueChange(b->gameObject());
  EXPECT_EQ(a->Other(), b);
  EXPECT_EQ(b->Other(), a);
  other->OnValueChange(c->gameObject());
  EXPECT_EQ(a->Other(), c);
  EXPECT_EQ(c->Other(), a);
  // Linking a to c must also clear b's side. Otherwise b would still point at a, which no longer
  // points back.
  EXPECT_EQ(b->Other(), nullptr);
  other->OnNull();
  EXPECT_EQ(a->Other(), nullptr);
  // Clearing one side clears the partner as well.
  EXPECT_EQ(c->Other(), nullptr);
  EXPECT_EQ(other->ButtonText(), "NULL");

  // The key is an item template picked in the browser; another template
  // is no key.
  auto* key = dynamic_cast<in::ObjectInspector*>(e.key_inspector);
  ASSERT_NE(key, nullptr);
  // Unlike the other door, a key is not chosen from the placed objects, so the widget is not one
  // for scene objects.
  EXPECT_FALSE(key->sceneObject);
  SceneManager& sm = *SceneManager::Current();
  engine::GameObject* lockpick = sm.Prototype(Util::GetPrefabIndex("Lockpick"));
  ASSERT_NE(lockpick, nullptr);
  key->OnValueChange(lockpick);
  ASSERT_NE(a->svDoor, nullptr);
  EXPECT_EQ(a->svDoor->key, lockpick->GetComponent<ShItem>());
  // The kept record has to follow the server half: it changes when a key is set and again when it
  // is cleared.
  EXPECT_TRUE(a->kept.hasKey);
  key->OnValueChange(sm.Prototype(Util::GetPrefabIndex("Sedan")));
  // A template that is no item clears the key; the lockpick set before does not remain.
  EXPECT_EQ(a->svDoor->key, nullptr);
  EXPECT_FALSE(a->kept.hasKey);
}

TEST(ObjectEditors, ARotationTurnsTheOthersByTheSameChange) {
  Editors f;
  engine::GameObject* a = f.Pad({0, 0, 0});
  engine::GameObject* b = f.Pad({5, 0, 0});
  // A start of 10 degrees tells a turn from a copied value. a turns from 0 to 90, so b must reach
  // 100; copying the angle would give 90.
  b->transform()->SetRotation(engine::Quaternion::Euler(0, 10, 0));
  in::BaseEditor& e = f.Select({a, b});
  Editors::Type(Editors::Field(e.rotation_inspector, "input_y"), "90");
  EXPECT_NEAR(a->transform()->rotation().EulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(b->transform()->rotation().EulerAngles().y, 100, 1e-3);
  EXPECT_EQ(b->transform()->position(), (Vector3{5, 0, 0}));  // positions kept
}

TEST(ObjectEditors, AWaitingObjectWidgetTakesTheNextScenePick) {
  Editors f;
  engine::GameObject* a = f.Place("Door", {0, 0, 0});
  engine::GameObject* b = f.Place("Door", {4, 0, 0});
  auto& e = static_cast<in::DoorEditor&>(f.Select({a}));
  auto* other = dynamic_cast<in::ObjectInspector*>(e.other_inspector);
  // The click puts the widget into waiting, and from then on the next object selected goes to it
  // instead of becoming the selection.
  other->button->Click();
  EXPECT_EQ(other->ButtonText(), "Select Object");
  f.editor().SetSelection({}, builder::SelectionMode::Replace);  // nothing: it keeps waiting
  f.editor().SetSelection(b);
  EXPECT_EQ(f.editor().ActiveSceneObject(), a);  // the selection stays
  EXPECT_EQ(a->GetComponent<ShDoor>()->Other(), b->GetComponent<ShDoor>());
  // The wait ends with one pick, so later selections work as usual.
  EXPECT_EQ(f.editor().currentObjectInspector, nullptr);
}

TEST(ObjectEditors, CreateNextPlacesALinkedNodeOnceAndWaypointsEachTime) {
  Editors f;
  engine::GameObject* road = f.Place("RoadNode");
  auto& s = static_cast<in::SplineNodeEditor&>(f.Select({road}));
  // CreateNext also selects the node it makes, which is how the test gets hold of it.
  s.CreateNext();
  engine::GameObject* next = f.editor().ActiveSceneObject();
  ASSERT_NE(next, road);
  auto* node = road->GetComponent<SplineNode>();
  ASSERT_NE(node->next.Get(), nullptr);
  EXPECT_EQ(node->next.Get()->gameObject(), next);
  // The link is set from both ends: next on the old node and previous on the new one.
  EXPECT_EQ(node->next.Get()->previous.Get(), node);
  EXPECT_NEAR((next->transform()->position() - road->transform()->position()).Magnitude(), 5, 1e-4);
  // The first call moved the selection to the new node, so the road node is selected again to ask
  // it for a second successor. It has one already: nothing is placed, and a log line says why.
  auto& again = static_cast<in::SplineNodeEditor&>(f.Select({road}));
  const size_t placed = SceneManager::Current()->AllPlacedObjects().size();
  engine::LogCapture log;
  again.CreateNext();
  EXPECT_EQ(SceneManager::Current()->AllPlacedObjects().size(), placed);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].find("[BLDR] Next node already exists"), std::string::npos);

  engine::GameObject* way = f.Place("WaypointPlayer");
  // A waypoint can have several neighbours, so each call adds one: the count is 1 after the first
  // round and 2 after the second.
  for (size_t i = 1; i <= 2; ++i) {
    auto& w = static_cast<in::WaypointEditor&>(f.Select({way}));
    w.CreateNext();
    EXPECT_EQ(way->GetComponent<Waypoint>()->neighbors.size(), i);
    EXPECT_NE(f.editor().ActiveSceneObject(), way);
  }
}

TEST(ObjectEditors, APickedTemplateThatIsNoItemLeavesTheOptionUnnamed) {
  Editors f;
  engine::GameObject* store = f.Place("GeneralStore");
  f.Select({store});
  auto* sv = store->GetComponent<ShEntity>()->svEntity;
  ASSERT_NE(sv, nullptr);  // the editor met the server half, whose values it edits
  sv->itemOptions = {ItemOption("Soup", 1, 1, 1)};
  // The options were set behind the editor's back. Clearing and selecting again builds the list
  // from the new value.
  f.editor().ClearSelection();
  auto& e = static_cast<in::EntityEditor&>(f.Select({store}));
  auto* list = dynamic_cast<in::IListInspector*>(e.inventory_inspector);
  ASSERT_NE(list, nullptr);
  // Child 0 is the length row, so child 1 is the first option.
  auto* option = dynamic_cast<in::ItemOptionInspector*>(list->collectionT->children()[1].get());
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->ButtonText(), "Soup");
  SceneManager& sm = *SceneManager::Current();
  option->OnValueChange(sm.Prototype(Util::GetPrefabIndex("Money")));
  EXPECT_EQ(sv->itemOptions[0].itemName, "Money");
  option->OnValueChange(sm.Prototype(Util::GetPrefabIndex("Sedan")));
  // The sedan is no item, so the name is emptied; "Money" from the pick before does not stay.
  EXPECT_EQ(sv->itemOptions[0].itemName, "");
}

}  // namespace
}  // namespace qw
