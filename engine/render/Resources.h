// The built-in resources, loaded by path and kind ("Materials/Lines" as a
// Material, "Sprites/White" as a Texture). Code registers built-ins at start;
// providers answer what is not registered; pictures also come from the
// program's "Resources/" folder as "<path>.png". Every Load makes a fresh
// lookup: callers that want to load once keep a pool of their own.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace qw::engine {

class Resources {
 public:
  using Provider =
      std::function<std::shared_ptr<void>(const std::string& path, std::type_index kind)>;

  template <class T>
  static void Register(const std::string& path, std::shared_ptr<T> resource) {
    Table()[{path, std::type_index(typeid(T))}] = std::move(resource);
  }
  // Returns an id for RemoveProvider.
  static int AddProvider(Provider provider);
  static void RemoveProvider(int id);
  // Forgets every registration and provider (tests).
  static void Clear();

  // The resource at the path as T, or null when there is none.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(Find(path, std::type_index(typeid(T))));
  }

 private:
  static std::shared_ptr<void> Find(const std::string& path, std::type_index kind);
  static std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>>& Table();
};

}  // namespace qw::engine
