/*
 * Keeps two maps in step, class entries by registered name and names by C++ type, so a template's
 * string leads to a factory and a live component leads back to its name. Inheritance exists only
 * as base-name strings: Chain follows them one lookup at a time, and IsA and ComponentIsA search
 * the result. All callers of Instance share one registry.
 */
#include "world/TemplateClasses.h"

#include <algorithm>

#include "engine/state/ProcessState.h"
namespace qw {

TemplateClasses& TemplateClasses::Instance() {
  static TemplateClasses registry;
  static const bool joined =
      (engine::ProcessPiece(
           "TemplateClasses", [] { registry.Clear(); }, [] { return registry.Count() != 0; }),
       true);
  (void)joined;
  return registry;
}

bool TemplateClasses::Add(Entry e, std::type_index type) {
  if (entries_.count(e.name)) return false;
  // A type registered under a second name keeps its first one here, so NameOf reports the first.
  byType_.emplace(type, e.name);
  std::string name = e.name;
  entries_.emplace(std::move(name), std::move(e));
  return true;
}

const TemplateClasses::Entry* TemplateClasses::Find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateClasses::Chain(const std::string& name) const {
  // A base name that is not registered ends the walk without being listed, so IsA is false for it.
  std::vector<std::string> out;
  // The bound guards against a registration loop.
  for (const Entry* e = Find(name); e && out.size() < 64; e = Find(e->baseName))
    out.push_back(e->name);
  return out;
}

bool TemplateClasses::IsA(const std::string& name, const std::string& base) const {
  for (const auto& n : Chain(name))
    if (n == base) return true;
  return false;
}

std::string TemplateClasses::NameOf(const engine::Component& component) const {
  // The match is on the exact dynamic type: an unregistered subclass of a registered class yields
  // an empty name.
  auto it = byType_.find(std::type_index(typeid(component)));
  return it == byType_.end() ? std::string() : it->second;
}

bool TemplateClasses::ComponentIsA(const engine::Component& component,
                                   const std::string& base) const {
  std::string name = NameOf(component);
  return !name.empty() && IsA(name, base);
}

std::vector<std::string> TemplateClasses::Names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

void TemplateClasses::Remove(const std::string& name) {
  for (auto it = byType_.begin(); it != byType_.end(); ++it)
    if (it->second == name) {
      byType_.erase(it);
      break;
    }
  entries_.erase(name);
}

}  // namespace qw
