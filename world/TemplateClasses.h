// The classes that templates may name: type name ("Quenwick.Entities.ShItem")
// to base class, a factory that adds the component to an object, and the
// property reader that applies a template's values through the class's
// VisitFields list. Each subsystem registers its classes at start-up with
// Register<T>(); a class that is not registered yet lets its templates load
// as data but not be instantiated. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/Json.h"
#include "engine/reflect/Fields.h"

namespace qw {

class TemplateClasses {
 public:
  struct Entry {
    std::string name;
    std::string baseName;  // empty at the root of a chain
    // Adds the component; empty for an abstract class.
    std::function<engine::Component*(engine::GameObject&)> create;
    // Applies property values; throws engine::FieldError on a wrong type.
    std::function<void(engine::Component&, const engine::Json&)> apply;
    // The names of a component's listed fields (unknown-property warnings).
    std::function<std::vector<std::string>(engine::Component&)> fields;
  };

  static TemplateClasses& Instance();

  // Returns false (and keeps the first) if the name is taken.
  template <class T>
  bool Register(std::string name, std::string baseName) {
    Entry e;
    e.name = name;
    e.baseName = std::move(baseName);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      e.create = [](engine::GameObject& o) -> engine::Component* { return o.AddComponent<T>(); };
    if constexpr (requires(T & t, engine::JsonReadVisitor & v) { t.VisitFields(v); }) {
      e.apply = [](engine::Component& c, const engine::Json& j) {
        engine::JsonReadVisitor r(j);
        static_cast<T&>(c).VisitFields(r);
      };
      e.fields = [](engine::Component& c) {
        engine::FieldNameVisitor names;
        static_cast<T&>(c).VisitFields(names);
        return std::move(names.names);
      };
    }
    return Add(std::move(e), typeid(T));
  }

  // The three halves of one entity class, "Quenwick.Entities.Sh<stem>",
  // "...Sv<stem>" and "...Cl<stem>", each on the same half of the base.
  template <class Sh, class Sv, class Cl>
  void RegisterHalves(const std::string& stem, const std::string& baseStem) {
    const std::string prefix = "Quenwick.Entities.";
    Register<Sh>(prefix + "Sh" + stem, prefix + "Sh" + baseStem);
    Register<Sv>(prefix + "Sv" + stem, prefix + "Sv" + baseStem);
    Register<Cl>(prefix + "Cl" + stem, prefix + "Cl" + baseStem);
  }

  const Entry* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  // The class itself, then its bases up to the root; empty when unknown.
  std::vector<std::string> Chain(const std::string& name) const;
  bool IsA(const std::string& name, const std::string& base) const;
  // The registered name of a component's dynamic type, or empty.
  std::string NameOf(const engine::Component& component) const;
  // True when the component's class is registered and is the named class
  // or derives from it.
  bool ComponentIsA(const engine::Component& component, const std::string& base) const;
  // Tests unregister what they registered.
  void Remove(const std::string& name);
  std::size_t Count() const { return entries_.size(); }
  // Every registered name, sorted.
  std::vector<std::string> Names() const;
  // Every class forgotten: each test registers the classes it uses.
  void Clear() {
    entries_.clear();
    byType_.clear();
  }

 private:
  bool Add(Entry e, std::type_index type);
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::type_index, std::string> byType_;
};

}  // namespace qw
