// The builder's small type registry: what the value widgets need to know of
// a member's type that C++ does not say at run time. Each type is found by
// its type_index and says its kind (a plain value, an enumeration with its
// values in order, a list with its element type, or a reference to an
// engine object), whether it is a value type, how to make a default
// instance, and for a component type how to find it on an object. The
// three wide kinds have their own keys (AnyEnum, AnyList, AnyObject), so a
// widget for them is chosen the same way as a widget for one exact type.
// Values travel as std::any: a plain value as itself, a reference as a
// handle (Handle<Component> for a component type, Handle<GameObject> for a
// whole object), a list as the vector its list type names. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace qw::builder::inspect {

using Value = std::any;
using TypeId = std::type_index;

// The keys of the wide widgets.
struct AnyEnum {};
struct AnyList {};
struct AnyObject {};
// The key of a list of references to components of type T (its value is a
// std::vector<engine::Handle<engine::Component>>).
template <class T>
struct ListOf {};
using ComponentRefs = std::vector<engine::Handle<engine::Component>>;

// An engine object reference held by a widget: a component, a whole
// object, or nothing.
using ComponentRef = engine::Handle<engine::Component>;
using ObjectRef = engine::Handle<engine::GameObject>;

struct TypeInfo {
  enum class Kind { Plain, Enum, List, Object };
  std::string name;
  TypeId id = typeid(void);
  Kind kind = Kind::Plain;
  bool valueType = true;
  std::function<Value()> makeDefault;
  // Enumerations: the values in order.
  std::vector<std::pair<std::string, int>> enumValues;
  std::function<int(const Value&)> enumToInt;
  std::function<Value(int)> enumFromInt;
  // Lists: an array keeps its size (a new one is made for a new length), a
  // growable list changes in place.
  bool fixedSize = false;
  TypeId element = typeid(void);
  std::function<int(const Value&)> count;
  std::function<Value(const Value&, int)> at;
  std::function<void(Value&, int, Value)> store;
  std::function<void(Value&, int)> resize;  // new slots: default instances or nulls
  // Object references: for a component type, its component on an object.
  bool component = false;
  std::function<engine::Component*(engine::GameObject*)> componentOf;
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  const TypeInfo* Find(TypeId id) const;
  TypeInfo& Add(TypeInfo info);

  template <class T>
  TypeInfo& Plain(std::string name) {
    TypeInfo t;
    t.name = std::move(name);
    t.id = typeid(T);
    t.makeDefault = [] { return Value(T{}); };
    return Add(std::move(t));
  }
  template <class E>
  TypeInfo& Enum(std::string name, std::vector<std::pair<std::string, int>> values) {
    TypeInfo t;
    t.name = std::move(name);
    t.id = typeid(E);
    t.kind = TypeInfo::Kind::Enum;
    t.enumValues = std::move(values);
    t.makeDefault = [] { return Value(E{}); };
    t.enumToInt = [](const Value& v) {
      const E* e = std::any_cast<E>(&v);
      return e ? static_cast<int>(*e) : 0;
    };
    t.enumFromInt = [](int i) { return Value(static_cast<E>(i)); };
    return Add(std::move(t));
  }
  // An array of value records (std::vector<T>) that keeps its size.
  template <class T>
  TypeInfo& Array(std::string name) {
    TypeInfo t;
    t.name = std::move(name);
    t.id = typeid(std::vector<T>);
    t.kind = TypeInfo::Kind::List;
    t.fixedSize = true;
    t.element = typeid(T);
    t.makeDefault = [] { return Value(std::vector<T>{}); };
    t.count = [](const Value& v) {
      const auto* l = std::any_cast<std::vector<T>>(&v);
      return l ? static_cast<int>(l->size()) : 0;
    };
    t.at = [](const Value& v, int i) -> Value {
      const auto* l = std::any_cast<std::vector<T>>(&v);
      if (!l || i < 0 || i >= static_cast<int>(l->size())) return {};
      return (*l)[static_cast<size_t>(i)];
    };
    t.store = [](Value& v, int i, Value e) {
      auto* l = std::any_cast<std::vector<T>>(&v);
      const T* x = std::any_cast<T>(&e);
      if (l && x && i >= 0 && i < static_cast<int>(l->size())) (*l)[static_cast<size_t>(i)] = *x;
    };
    t.resize = [](Value& v, int n) {
      if (auto* l = std::any_cast<std::vector<T>>(&v)) l->resize(static_cast<size_t>(n));
    };
    return Add(std::move(t));
  }
  // A growable list of references to components of type C.
  template <class C>
  TypeInfo& ComponentList(std::string name) {
    TypeInfo t;
    t.name = std::move(name);
    t.id = typeid(ListOf<C>);
    t.kind = TypeInfo::Kind::List;
    t.element = typeid(C);
    t.makeDefault = [] { return Value(ComponentRefs{}); };
    t.count = [](const Value& v) {
      const auto* l = std::any_cast<ComponentRefs>(&v);
      return l ? static_cast<int>(l->size()) : 0;
    };
    t.at = [](const Value& v, int i) -> Value {
      const auto* l = std::any_cast<ComponentRefs>(&v);
      if (!l || i < 0 || i >= static_cast<int>(l->size())) return {};
      return (*l)[static_cast<size_t>(i)];
    };
    t.store = [](Value& v, int i, Value e) {
      auto* l = std::any_cast<ComponentRefs>(&v);
      if (!l || i < 0 || i >= static_cast<int>(l->size())) return;
      const auto* x = std::any_cast<ComponentRef>(&e);
      (*l)[static_cast<size_t>(i)] = x ? *x : ComponentRef();
    };
    t.resize = [](Value& v, int n) {
      if (auto* l = std::any_cast<ComponentRefs>(&v)) l->resize(static_cast<size_t>(n));
    };
    return Add(std::move(t));
  }
  template <class C>
  TypeInfo& Component(std::string name) {
    TypeInfo t;
    t.name = std::move(name);
    t.id = typeid(C);
    t.kind = TypeInfo::Kind::Object;
    t.valueType = false;
    t.component = true;
    t.makeDefault = [] { return Value(ComponentRef()); };
    t.componentOf = [](engine::GameObject* o) -> engine::Component* {
      return o ? o->GetComponent<C>() : nullptr;
    };
    return Add(std::move(t));
  }

  // A value of type `type` can be stored in a member of type `holder`:
  // the same type, or a wide key and a type of its kind.
  bool AssignableFrom(TypeId holder, TypeId type) const;

 private:
  std::unordered_map<TypeId, TypeInfo> types_;
};

// The types of the builder's members; run once, before the first widget.
void RegisterInspectTypes();

// The value's content as T, or T's default when it holds something else.
template <class T>
T ValueAs(const Value& v, T fallback = T{}) {
  const T* p = std::any_cast<T>(&v);
  return p ? *p : fallback;
}

}  // namespace qw::builder::inspect
