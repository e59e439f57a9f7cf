// Finds the widget for a member's type. Two sets of widget templates:
// "TypeInspector" (set 0), whose object widget picks an item template, and
// "ArrayInspector" (set 1), the list's element widgets, whose object widget
// picks a placed object in the scene. Each template says the type its
// widget edits; a type gets the template of exactly its type, else the
// first template (in the set's order) of a wide key that holds it, and the
// choice is remembered. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/inspect/TypeInspector.h"

namespace qw::builder::inspect {

class InspectorResolver {
 public:
  static constexpr const char* INSPECTOR_PATH[2] = {"TypeInspector", "ArrayInspector"};

  // A widget template: the type its widget edits and how to make a copy.
  struct Template {
    TypeId type;
    std::function<std::unique_ptr<TypeInspector>()> make;
  };

  // A new widget for the type from the set, or null (logged).
  static std::unique_ptr<TypeInspector> GetInspector(TypeId type, int set);
  // The templates of a set in their load order.
  static std::vector<Template> LoadTemplates(int set);
  // Forgets the lookups and choices (tests change the templates).
  static void Reset();
  // Replaces a set's templates before its first use (tests).
  static inline std::function<std::vector<Template>(int set)> templateSource;
};

}  // namespace qw::builder::inspect
