// The details of one entity as error lines, for reports of an entity found
// where it should not be (such as one left inside an apartment copy that
// is being removed). Main thread only.
#pragma once

namespace qw {

class ShEntity;

namespace Util {

// "[SVR] EntityData: " with the object's name, its parent's name (empty
// without one) and whether it is a random spawn; for a player also
// "[SVR] PlayerData: " with the account name, whether it is human, its job
// index and the name of what it is mounted on (empty on foot).
void LogEntity(const ShEntity& entity);

}  // namespace Util
}  // namespace qw
