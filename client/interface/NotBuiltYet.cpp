/*
 * Keeps a process-wide set of the names already warned about, so that each is logged once until
 * the set is cleared.
 */
#include "client/interface/NotBuiltYet.h"

#include <set>

#include "engine/log/Log.h"

namespace qw {

namespace {

std::set<std::string, std::less<>>& Logged() {
  static std::set<std::string, std::less<>> logged;
  return logged;
}

}  // namespace

void NotBuiltYet(const char* what) {
  if (Logged().emplace(what).second) engine::Log::Warn("[CLIENT] Not built yet: {0}", what);
}

void ForgetNotBuiltYet() { Logged().clear(); }

}  // namespace qw
