// Maps type names ("Quenwick.Entities.ShGun") to factories and to their base
// chain, so templates and map records build objects by name and code can ask
// whether one named class "is a" another. One registry per base type.
// Registration is explicit (a Register... function called at start-up), not
// through static initialisers, which a static library may drop.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qw::engine {

template <class Base>
class ClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Base>()>;
  struct Entry {
    std::string name;
    std::string baseName;  // empty at the root of the chain
    Factory factory;       // empty for abstract classes
  };

  static ClassRegistry& Instance() {
    static ClassRegistry registry;
    return registry;
  }

  // Returns false (and keeps the first) if the name is taken.
  bool Register(std::string name, std::string baseName, Factory factory) {
    if (entries_.count(name)) return false;
    order_.push_back(name);
    entries_.emplace(name, Entry{name, std::move(baseName), std::move(factory)});
    return true;
  }
  template <class T>
  bool Register(std::string name, std::string baseName) {
    Factory f;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      f = [] { return std::unique_ptr<Base>(std::make_unique<T>()); };
    return Register(std::move(name), std::move(baseName), std::move(f));
  }

  const Entry* Find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool Has(const std::string& name) const { return entries_.count(name) != 0; }
  std::unique_ptr<Base> Create(const std::string& name) const {
    const Entry* e = Find(name);
    return e && e->factory ? e->factory() : nullptr;
  }
  // The class itself, then its bases up to the root.
  std::vector<std::string> Chain(const std::string& name) const {
    std::vector<std::string> out;
    for (const Entry* e = Find(name); e && out.size() < 64; e = Find(e->baseName))
      out.push_back(e->name);
    return out;
  }
  bool IsA(const std::string& name, const std::string& base) const {
    for (const auto& n : Chain(name))
      if (n == base) return true;
    return false;
  }
  const std::vector<std::string>& Names() const { return order_; }
  void Clear() {
    entries_.clear();
    order_.clear();
  }

 private:
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> order_;
};

}  // namespace qw::engine
