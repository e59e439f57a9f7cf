/*
 * Chooses and creates the widget for a type. The first request to a set loads its templates into
 * lookup, and later requests reuse the index remembered in pool. LoadTemplates also makes sure the
 * type registry is filled, since matching the wide keys depends on its records.
 */
#include "builder/inspect/InspectorResolver.h"

#include <array>
#include <optional>

#include "engine/log/Log.h"

namespace qw::builder::inspect {

namespace {

// pool stores positions in lookup, so the two are cleared together and lookup must not be
// reordered once choices have been made.
struct SetState {
  std::unordered_map<TypeId, size_t> pool;  // type -> template
  std::vector<InspectorResolver::Template> lookup;
  bool filled = false;
};

std::array<SetState, 2>& Sets() {
  static std::array<SetState, 2> sets;
  return sets;
}

template <class W>
InspectorResolver::Template Make(TypeId type, bool sceneObject = false) {
  return {type, [sceneObject]() -> std::unique_ptr<TypeInspector> {
            auto w = std::make_unique<W>();
            // Only object widgets have the sceneObject switch; the compile-time test lets the same
            // maker serve the other widgets.
            if constexpr (std::is_base_of_v<ObjectInspector, W>) w->sceneObject = sceneObject;
            return w;
          }};
}

void InitializeLookup(int set) {
  SetState& s = Sets()[static_cast<size_t>(set)];
  s.pool.clear();
  s.lookup.clear();
  // The first template of each type is kept.
  for (auto& t : InspectorResolver::LoadTemplates(set)) {
    bool taken = false;
    for (const auto& k : s.lookup) taken = taken || k.type == t.type;
    if (!taken) s.lookup.push_back(std::move(t));
  }
  s.filled = true;
}

}  // namespace

std::vector<InspectorResolver::Template> InspectorResolver::LoadTemplates(int set) {
  RegisterInspectTypes();
  if (templateSource) return templateSource(set);
  const bool scene = set == 1;
  return {
      Make<BoolInspector>(typeid(bool)),
      Make<ColorInspector>(typeid(engine::Color)),
      Make<EnumInspector>(typeid(AnyEnum)),
      Make<FloatInspector>(typeid(float)),
      Make<IListInspector>(typeid(AnyList)),
      Make<IntInspector>(typeid(int)),
      Make<ItemOptionInspector>(typeid(ItemOption)),
      Make<ObjectInspector>(typeid(AnyObject), scene),
      Make<QuaternionInspector>(typeid(engine::Quaternion)),
      Make<StringInspector>(typeid(std::string)),
      Make<TextureInspector>(typeid(std::shared_ptr<engine::Texture>)),
      Make<Vector2Inspector>(typeid(engine::Vector2)),
      Make<Vector3Inspector>(typeid(engine::Vector3)),
      Make<Vector4Inspector>(typeid(engine::Vector4)),
  };
}

void InspectorResolver::Reset() {
  for (SetState& s : Sets()) s = SetState{};
}

std::unique_ptr<TypeInspector> InspectorResolver::GetInspector(TypeId type, int set) {
  RegisterInspectTypes();
  // A set number out of range falls back to set 0.
  if (set < 0 || set > 1) set = 0;
  SetState& s = Sets()[static_cast<size_t>(set)];
  if (!s.filled) InitializeLookup(set);
  auto copy = [&](size_t i) {
    std::unique_ptr<TypeInspector> w = s.lookup[i].make();
    // The widget is told the type asked for and not its template's key, so an enumeration widget
    // made for AnyEnum knows it is editing, say, EntityState.
    w->declaringType = type;
    return w;
  };
  if (auto it = s.pool.find(type); it != s.pool.end()) return copy(it->second);
  const TypeRegistry& r = TypeRegistry::Instance();
  std::optional<size_t> candidate;
  for (size_t i = 0; i < s.lookup.size(); ++i) {
    if (!r.AssignableFrom(s.lookup[i].type, type)) continue;
    if (s.lookup[i].type == type) {
      s.pool[type] = i;
      return copy(i);
    }
    // The search goes on after a wide match, because an exact template later in the list wins.
    // EntityState has no exact template among the built-in ones, so it ends with the AnyEnum entry
    // at index 2.
    if (!candidate) candidate = i;
  }
  // A failure is not remembered, so each new request for that type searches and logs again.
  if (!candidate) {
    engine::Log::Error("[BLDR] No matching inspector");
    return nullptr;
  }
  s.pool[type] = *candidate;
  return copy(*candidate);
}

}  // namespace qw::builder::inspect
