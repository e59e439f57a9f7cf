// Permission groups: membership keys, wildcard and prefix grants, the
// inheritance chain with missing parents and cycles, and the file layout.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Paths.h"
#include "server/plugin/Group.h"
#include "tests/support/TempDir.h"

namespace qw {
namespace {

// Groups and the key callbacks are static in GroupManager, so they outlive a test. TearDown resets
// both; otherwise a callback set by one test would decide memberships in the next.
class Groups : public ::testing::Test {
 protected:
  void TearDown() override {
    GroupManager::Groups.clear();
    GroupManager::Keys = {};
  }
  // The username is what AccountID groups compare with their members, so it is set to the given
  // name exactly as written.
  ShPlayer& Player(const std::string& name) {
    auto* p = scene.CreateObject(name)->AddComponent<ShPlayer>();
    p->username = name;
    return *p;
  }
  static Group Make(GroupType type, const std::string& name, std::set<std::string> members,
                    std::set<std::string> permissions, std::vector<std::string> inherits = {}) {
    Group g(type, name);
    g.Members = std::move(members);
    g.Permissions = std::move(permissions);
    g.Inherits = std::move(inherits);
    return g;
  }
  engine::Scene scene{"Game", 0};
};

TEST_F(Groups, MembershipIsCaseSensitiveAndPermissionsAreNot) {
  GroupManager::Set(Make(GroupType::AccountID, "A", {"bob"}, {"qw.*"}));
  ShPlayer& bob = Player("bob");
  // Differs from bob only in the first letter, which is enough to fall outside the group.
  ShPlayer& Bob = Player("Bob");
  EXPECT_TRUE(GroupManager::HasPermission(bob, "qw.Kick"));
  EXPECT_TRUE(GroupManager::HasPermission(bob, "QW.KICK"));
  // The enumerated permissions lie under the "qw." prefix, so the "qw.*" grant covers them.
  EXPECT_TRUE(GroupManager::HasPermissionQW(bob, PermEnum::StopServer));
  EXPECT_FALSE(GroupManager::HasPermission(Bob, "qw.Kick"));
  EXPECT_FALSE(GroupManager::HasPermission(bob, "other.Kick"));
}

TEST_F(Groups, GrantsByWildcardAndPrefix) {
  struct Case {
    const char* granted;
    const char* asked;
    bool allowed;
  };
  // The wildcard keeps its dot as part of the prefix: "qw.ban.*" asks for a text starting with
  // "qw.ban.", which "qw.banana" and the bare "qw.ban" do not. The rest may be empty, so "qw.*"
  // covers "qw.". Blank requests are refused even by "*".
  const Case cases[] = {
      {"qw.ban.*", "qw.ban.ip", true},
      {"qw.ban.*", "qw.ban.x.y", true},
      {"qw.ban.*", "qw.ban", false},
      {"qw.ban.*", "qw.banana", false},
      {"*", "anything.at.all", true},
      {"*", "", false},
      {"*", "  ", false},
      {"qw.Kick", "qw.kick", true},
      {"qw.*", "qw.", true},
      {"qw.Kick", "qw.Kick.x", false},
  };
  ShPlayer& p = Player("p");
  for (const Case& c : cases) {
    // The member "*" admits every player, so the outcome depends on the grant alone. The group is
    // asked directly and never registered.
    Group g = Make(GroupType::AccountID, "G", {"*"}, {c.granted});
    EXPECT_EQ(g.HasPermission(p, c.asked), c.allowed) << c.granted << " / '" << c.asked << "'";
  }
}

TEST_F(Groups, InheritedGroupsGiveTheirPermissionsNotTheirMembership) {
  GroupManager::Set(Make(GroupType::AccountID, "A", {"admin"}, {"qw.Kick"}));
  GroupManager::Set(Make(GroupType::AccountID, "B", {"*"}, {}, {"A"}));
  GroupManager::Set(Make(GroupType::AccountID, "Self", {"*"}, {}, {"Self"}));
  ShPlayer& anyone = Player("anyone");
  EXPECT_TRUE(GroupManager::HasPermission(anyone, "qw.Kick"));
  // Asked directly, A refuses a player who is not its member. The same permission passes above
  // because B admits everyone and takes over A's grants without looking at A's members.
  EXPECT_FALSE(GroupManager::Find("A")->HasPermission(anyone, "qw.Kick"));
  engine::LogCapture log;
  EXPECT_FALSE(GroupManager::Find("Self")->HasPermission(anyone, "qw.Ban"));
  EXPECT_FALSE(log.Contains("[GM]"));  // a group naming itself is skipped quietly
}

TEST_F(Groups, AMissingParentEndsTheChainWithAWarning) {
  GroupManager::Set(Make(GroupType::AccountID, "A", {}, {"qw.Kick"}));
  // The order of the parents matters: missing comes before A, so the search stops there and A's
  // qw.Kick is not found.
  GroupManager::Set(Make(GroupType::AccountID, "C", {"*"}, {}, {"missing", "A"}));
  engine::LogCapture log;
  EXPECT_FALSE(GroupManager::HasPermission(Player("p"), "qw.Kick"));
  EXPECT_TRUE(log.Contains("[GM] Could not find group with name: missing Under parent group: C"));
}

TEST_F(Groups, ACycleOfParentsEndsWithAWarning) {
  GroupManager::Set(Make(GroupType::AccountID, "X", {"*"}, {}, {"Y"}));
  GroupManager::Set(Make(GroupType::AccountID, "Y", {}, {}, {"Z"}));
  GroupManager::Set(Make(GroupType::AccountID, "Z", {}, {"qw.Heal"}, {"X"}));
  ShPlayer& p = Player("p");
  engine::LogCapture log;
  // No group grants qw.Kick, so the search follows X, Y, Z and comes back to X. It has to stop
  // there with a warning instead of recursing without end.
  EXPECT_FALSE(GroupManager::HasPermission(p, "qw.Kick"));
  EXPECT_TRUE(log.Contains("[GM] Group Z inherits itself through X"));
  // The grant sits two steps up, in Z, and the cycle does not hide it.
  EXPECT_TRUE(GroupManager::HasPermission(p, "qw.Heal"));
}

TEST_F(Groups, JobAndAddressGroupsReadTheKeysTheServerPlayerGives) {
  GroupManager::Keys.jobGroup = [](const ShPlayer& p) -> std::optional<std::string> {
    // No value means the player has no key of this kind and so matches no job group.
    if (p.username == "jobless") return std::nullopt;
    return std::string(Name(GroupIndex::LawEnforcement));
  };
  GroupManager::Keys.address = [](const ShPlayer&) {
    return std::optional<std::string>("127.0.0.9");
  };
  // The member text has to equal what the jobGroup callback returns, here the name of the
  // LawEnforcement index.
  GroupManager::Set(Make(GroupType::JobGroup, "Police", {"LawEnforcement"}, {"qw.Restrain"}));
  GroupManager::Set(Make(GroupType::ConnectionIP, "Lan", {"127.0.0.9"}, {"qw.Save"}));
  GroupManager::Set(Make(GroupType::JobName, "Jobs", {"Officer"}, {"qw.Heal"}));
  ShPlayer& cop = Player("cop");
  EXPECT_TRUE(GroupManager::HasPermission(cop, "qw.Restrain"));
  EXPECT_FALSE(GroupManager::HasPermission(Player("jobless"), "qw.Restrain"));
  EXPECT_TRUE(GroupManager::HasPermission(cop, "qw.Save"));
  EXPECT_FALSE(GroupManager::HasPermission(cop, "qw.Heal"));  // no job name is given
  auto of = GroupManager::GroupsOf(cop);
  EXPECT_EQ(of[GroupType::JobGroup].size(), 1u);
  EXPECT_TRUE(of[GroupType::AccountID].empty());
  Group& jobs = *GroupManager::Find("Jobs");
  // With no job name for the player there is no key to add, so the call reports false.
  EXPECT_FALSE(jobs.AddMember(cop));
  EXPECT_TRUE(GroupManager::Find("A") == nullptr);
}

TEST_F(Groups, TheFileLayout) {
  Group a = Make(GroupType::JobGroup, "Admins", {"ada"}, {"*"}, {"Base"});
  a.CustomData.AddOrUpdate("level", 3);
  GroupManager::Set(std::move(a));
  Group b(GroupType::AccountID, "Base");
  b.Tag = "b";
  GroupManager::Set(std::move(b));
  const std::string text = GroupManager::GroupsText(GroupManager::Groups);
  // Compared as a whole, so the order of the fields, the indentation and the empty lists are all
  // fixed. Type is written as a number, 3 for JobGroup and 0 for AccountID, and a tag that was not
  // set becomes null.
  EXPECT_EQ(text, R"([
  {
    "Type": 3,
    "Name": "Admins",
    "Tag": null,
    "Permissions": [
      "*"
    ],
    "CustomData": {
      "Data": {
        "level": 3
      }
    },
    "Members": [
      "ada"
    ],
    "Inherits": [
      "Base"
    ]
  },
  {
    "Type": 0,
    "Name": "Base",
    "Tag": "b",
    "Permissions": [],
    "CustomData": {
      "Data": {}
    },
    "Members": [],
    "Inherits": []
  }
])");
  auto overrides = GroupManager::GetOverrideGroups();
  ASSERT_EQ(overrides.size(), 1u);
  EXPECT_EQ(overrides[0].first, "Admins");

  test::TempDir dir{"qwgroups"};
  // The override comes before Rebuild, which derives the paths from it. Both are undone in the
  // same order at the end, so later tests do not use the temporary folder.
  engine::SetProgramDirOverride(dir.path);
  Paths::Rebuild();
  GroupManager::WriteGroups();
  EXPECT_EQ(engine::ReadFile(dir.path / "groups.json"), text);
  engine::SetProgramDirOverride({});
  Paths::Rebuild();
}

}  // namespace
}  // namespace qw
