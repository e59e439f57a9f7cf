/*
 * Decides whether a player holds a permission, by asking each group in a process-wide list. A
 * group first matches the player by a key chosen from its Type, then tests its own permissions,
 * then those of the groups it inherits. GroupManager holds the list, the callbacks that supply
 * some of the keys and the mutex that guards permission checks and the writing of the groups as
 * JSON. Find, Set and GetOverrideGroups take no lock themselves.
 */
#include "server/plugin/Group.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "entities/core/ShPlayer.h"
#include "foundation/GameEvents.h"
#include "foundation/GameSourceEvent.h"
#include "foundation/Paths.h"

namespace qw {

using engine::Log;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

template <class F>
std::optional<std::string> Ask(const F& f, const ShPlayer& player) {
  // A callback that is not set gives no key, and a player without a key matches only a group whose
  // members include "*".
  return f ? f(player) : std::nullopt;
}

}  // namespace

GroupManager::GroupMap& GroupManager::Groups =
    engine::ProcessWide<GroupManager::GroupMap>("GroupManager::Groups");
MemberKeys& GroupManager::Keys = engine::ProcessWide<MemberKeys>("GroupManager::Keys");

// Recursive, so a thread that already holds it can call HasPermission, GroupsOf or WriteGroups
// without deadlocking.
std::recursive_mutex& GroupManager::Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The lambdas read GroupManager::Keys when a key is asked for, not when the group is built, so
// callbacks set later also serve existing groups.
Group::Group() {
  keys_[GroupType::AccountID] = [](const ShPlayer& p) -> std::optional<std::string> {
    return p.username;
  };
  keys_[GroupType::ConnectionIP] = [](const ShPlayer& p) {
    return Ask(GroupManager::Keys.address, p);
  };
  keys_[GroupType::JobName] = [](const ShPlayer& p) { return Ask(GroupManager::Keys.jobName, p); };
  keys_[GroupType::JobGroup] = [](const ShPlayer& p) {
    return Ask(GroupManager::Keys.jobGroup, p);
  };
}

Group::Group(GroupType type, std::string name) : Group() {
  Type = type;
  Name = std::move(name);
}

std::optional<std::string> Group::GetInputByType(const ShPlayer& player) const {
  auto it = keys_.find(Type);
  return it == keys_.end() ? std::nullopt : it->second(player);
}

bool Group::IsMember(const ShPlayer& player) const {
  // Tested before the key is asked for, so "*" takes in even a player who has no key for this
  // type.
  if (Members.contains("*")) return true;
  auto key = GetInputByType(player);
  return key && Members.contains(*key);
}

bool Group::AddMember(const ShPlayer& player) {
  auto key = GetInputByType(player);
  // False when the player has no key or the key was already a member.
  return key && Members.insert(*key).second;
}

bool Group::RemoveMember(const ShPlayer& player) {
  auto key = GetInputByType(player);
  return key && Members.erase(*key) > 0;
}

bool Group::Grants(std::string_view permission) const {
  if (permission.empty() || Blank(permission)) return false;
  for (const std::string& p : Permissions)
    if (p == "*" || EqualNoCase(p, permission)) return true;
  // The longest prefix first: qw.ban.ip tests qw.ban.* and then qw.*.
  std::string_view rest = permission;
  // Each round cuts the last segment. For "qw.ban.ip" the first rest is "qw.ban", 6 characters, so
  // only an 8-character entry ending in ".*" can match it. A permission without a dot skips the
  // loop.
  for (auto dot = rest.rfind('.'); dot != std::string_view::npos; dot = rest.rfind('.')) {
    rest = rest.substr(0, dot);
    for (const std::string& p : Permissions)
      if (p.size() == rest.size() + 2 && p.ends_with(".*") &&
          EqualNoCase(std::string_view(p).substr(0, rest.size()), rest))
        return true;
  }
  return false;
}

bool Group::HasPermission(const ShPlayer& player, std::string_view permission,
                          bool inheritedGroup) const {
  std::vector<const Group*> visited;
  return HasPermission(player, permission, inheritedGroup, visited);
}

bool Group::HasPermission(const ShPlayer& player, std::string_view permission, bool inheritedGroup,
                          std::vector<const Group*>& visited) const {
  // Membership counts only for the group asked first. Parents are asked with inheritedGroup true,
  // so members of a child gain a parent's permissions without being listed in it.
  if (!inheritedGroup && !IsMember(player)) return false;
  if (Grants(permission)) return true;
  // Grants has already refused a blank permission; this keeps it from walking the parents as well.
  if (permission.empty() || Blank(permission)) return false;
  // visited holds the chain of groups being asked, so a parent already on
  // it closes a cycle.
  visited.push_back(this);
  bool granted = false;
  for (const std::string& name : Inherits) {
    const Group* parent = GroupManager::Find(name);
    if (!parent) {
      Log::Warn("[GM] Could not find group with name: {0} Under parent group: {1}", name,
                Name.value_or(""));
      break;
    }
    // A group that names itself is skipped without a warning; longer cycles are caught by the next
    // test.
    if (parent == this || (Name && parent->Name == Name)) continue;
    if (std::find(visited.begin(), visited.end(), parent) != visited.end()) {
      Log::Warn("[GM] Group {0} inherits itself through {1}", Name.value_or(""), name);
      continue;
    }
    if (parent->HasPermission(player, permission, true, visited)) {
      granted = true;
      break;
    }
  }
  // Popped so that only the current chain counts as a cycle. If A inherits B and C and both
  // inherit D, D is asked again through C without a warning.
  visited.pop_back();
  return granted;
}

// Compares names exactly, letter case included, and returns a pointer into Groups itself, so it
// must not be used once that entry is gone.
Group* GroupManager::Find(std::string_view name) {
  for (auto& [key, group] : Groups)
    if (key == name) return &group;
  return nullptr;
}

Group& GroupManager::Set(Group group) {
  // Copied before the group is moved from. A group without a name is stored under the empty name,
  // so a second one replaces the first.
  const std::string name = group.Name.value_or("");
  // Assigning in place keeps the group's position in the list.
  if (Group* g = Find(name)) return *g = std::move(group);
  return Groups.emplace_back(name, std::move(group)).second;
}

// Reads nothing itself; the work is left to whatever handles the event.
void GroupManager::ReadGroups() { GameEvents::Raise(GameSourceEvent::ManagerReadGroups); }

std::string GroupManager::GroupsText(const GroupMap& groups) {
  auto array = [](const auto& texts) {
    engine::Json a = engine::Json::array();
    for (const std::string& t : texts) a.push_back(t);
    return a;
  };
  engine::Json all = engine::Json::array();
  for (const auto& [name, g] : groups) {
    engine::Json j = engine::Json::object();
    j["Type"] = static_cast<int>(g.Type);
    // A missing name or tag is written as null, which keeps it distinct from an empty text.
    j["Name"] = g.Name ? engine::Json(*g.Name) : engine::Json(nullptr);
    j["Tag"] = g.Tag ? engine::Json(*g.Tag) : engine::Json(nullptr);
    j["Permissions"] = array(g.Permissions);
    j["CustomData"] = g.CustomData.ToJson();
    j["Members"] = array(g.Members);
    j["Inherits"] = array(g.Inherits);
    all.push_back(std::move(j));
  }
  return all.dump(2);
}

void GroupManager::WriteGroups() {
  std::string text;
  {
    // Held only while the text is built, so permission checks do not wait for the disk.
    std::lock_guard lock(Mutex());
    text = GroupsText(Groups);
  }
  engine::WriteFileAtomic(Paths::groupsFile, text);
}

std::vector<std::pair<std::string, const Group*>> GroupManager::GetOverrideGroups() {
  std::vector<std::pair<std::string, const Group*>> out;
  for (const auto& [name, g] : Groups)
    if (g.Permissions.contains("*")) out.emplace_back(name, &g);
  return out;
}

bool GroupManager::HasPermission(const ShPlayer& player, std::string_view permission) {
  // Held over the whole walk, since inherited groups are looked up in the same list.
  std::lock_guard lock(Mutex());
  for (const auto& [name, g] : Groups)
    if (g.HasPermission(player, permission, false)) return true;
  return false;
}

bool GroupManager::HasPermissionQW(const ShPlayer& player, PermEnum p) {
  return HasPermission(player, std::string(Group::defaultNamespace) + "." + std::string(Name(p)));
}

std::map<GroupType, std::vector<const Group*>> GroupManager::GroupsOf(const ShPlayer& player) {
  std::lock_guard lock(Mutex());
  std::map<GroupType, std::vector<const Group*>> out;
  // Direct membership only, inheritance ignored. A type without a matching group has no entry in
  // the result, and groups of one type keep their list order.
  for (const auto& [name, g] : Groups)
    if (g.IsMember(player)) out[g.Type].push_back(&g);
  return out;
}

std::string_view Name(PermEnum p) {
  // Indexed by the enumeration's value, so the order here must follow PermEnum. Too many names
  // would not compile, but too few would leave empty ones at the end.
  static constexpr std::array<std::string_view, kPermEnumCount> names = {
      "PingAll",    "Save",    "TimeScale",  "PlayerRecords", "BanRecords",  "VoteStart",
      "Kick",       "Ban",     "BanAccount", "DeleteAccount", "UnbanIP",     "Restrain",
      "Teleport",   "Summon",  "RemoveJob",  "Heal",          "ClearCrimes", "Spectate",
      "StopServer", "GodMode", "VideoStop",  "VideoDefault",  "VideoCustom"};
  const auto i = static_cast<std::size_t>(p);
  return i < names.size() ? names[i] : std::string_view();
}

std::string_view Name(GroupIndex g) {
  static constexpr std::array<std::string_view, 5> names = {"Citizen", "Criminal", "LawEnforcement",
                                                            "Prisoner", "Gang"};
  const auto i = static_cast<std::size_t>(g);
  // A value of 5 or more gives an empty name instead of reading past the array.
  return i < names.size() ? names[i] : std::string_view();
}

}  // namespace qw
