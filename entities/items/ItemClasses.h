// Registers the item classes (the shared halves of the entity core's item
// tree and this family's classes, with their server and client halves)
// under their type names, so templates build them. Called once at start-up
// (and by tests). Main thread only.
#pragma once

namespace qw {

void RegisterItemClasses();

}  // namespace qw
