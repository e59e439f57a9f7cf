// Permission groups: who belongs to a group (by account name, connection
// address, job name or job group), which permission texts it grants ("*"
// for all, "prefix.*" for everything under a prefix, compared without
// regard to case) and which groups it inherits. GroupManager holds the
// groups by name; plugins fill it on ManagerReadGroups and may write them
// to "groups.json". Checks run on the main thread while a plugin may refill
// the groups on the file watcher's thread: both hold GroupManager::Mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Json.h"
#include "foundation/CustomData.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;

enum class GroupType : int { AccountID = 0, ConnectionIP = 1, JobName = 2, JobGroup = 3 };

// A player's membership keys as a group reads them; none where the player
// has no such key (no job, no connection).
struct MemberKeys {
  std::function<std::optional<std::string>(const ShPlayer&)> address;
  std::function<std::optional<std::string>(const ShPlayer&)> jobName;
  std::function<std::optional<std::string>(const ShPlayer&)> jobGroup;
};

// The bag type under another name: Group's member of the same name hides it.
using GroupCustomData = CustomData;

class Group {
 public:
  static constexpr const char* defaultNamespace = "qw";

  Group();
  Group(GroupType type, std::string name);

  GroupType Type = GroupType::AccountID;
  std::optional<std::string> Name;
  std::optional<std::string> Tag;
  std::set<std::string> Permissions;
  GroupCustomData CustomData;
  std::set<std::string> Members;
  std::vector<std::string> Inherits;

  bool IsMember(const ShPlayer& player) const;
  std::optional<std::string> GetInputByType(const ShPlayer& player) const;
  // A member's permission, or an inherited group's (asked for its
  // permissions, not for membership). A parent missing from the groups
  // ends the check with a warning and false; a parent met a second time in
  // one check (a cycle) adds nothing.
  bool HasPermission(const ShPlayer& player, std::string_view permission,
                     bool inheritedGroup = false) const;
  bool AddMember(const ShPlayer& player);
  bool RemoveMember(const ShPlayer& player);
  void ClearMembers() { Members.clear(); }
  void ClearPermissions() { Permissions.clear(); }

  // This group's own grant, without inheritance.
  bool Grants(std::string_view permission) const;

 private:
  bool HasPermission(const ShPlayer& player, std::string_view permission, bool inheritedGroup,
                     std::vector<const Group*>& visited) const;
  std::map<GroupType, std::function<std::optional<std::string>(const ShPlayer&)>> keys_;
};

class GroupManager {
 public:
  // By name; the order of iteration is the order of checks and of the file.
  using GroupMap = std::vector<std::pair<std::string, Group>>;
  static GroupMap& Groups;
  static std::recursive_mutex& Mutex();
  // How a player's address and job are found (the server player sets it).
  static MemberKeys& Keys;

  static Group* Find(std::string_view name);
  // Adds or replaces the group under its name.
  static Group& Set(Group group);

  // Raises ManagerReadGroups.
  static void ReadGroups();
  // Every group to "groups.json" beside the program, replacing the file.
  static void WriteGroups();
  // The groups file's text for these groups.
  static std::string GroupsText(const GroupMap& groups);
  static std::vector<std::pair<std::string, const Group*>> GetOverrideGroups();

  // Whether some group grants the player the permission, in group order.
  static bool HasPermission(const ShPlayer& player, std::string_view permission);
  // "qw." + the permission's name.
  static bool HasPermissionQW(const ShPlayer& player, PermEnum p);
  // The groups the player is a direct member of, by type, in group order.
  static std::map<GroupType, std::vector<const Group*>> GroupsOf(const ShPlayer& player);
};

// The name of a permission value ("Kick").
std::string_view Name(PermEnum p);
// The name of a job group ("LawEnforcement").
std::string_view Name(GroupIndex g);

}  // namespace qw
