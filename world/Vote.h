// The base of the votes (gameplay modules) as the shared manager's votes
// table holds them: the manager and the client's panel template. The
// gameplay modules derive their votes from it and register factories with
// GameplayFactories. Main thread only.
#pragma once

#include <memory>

namespace qw {

class ShManager;
class Template;

class Vote {
 public:
  Vote(ShManager* manager_, std::shared_ptr<const Template> panel_)
      : manager(manager_), panel(std::move(panel_)) {}
  virtual ~Vote() = default;

  ShManager* manager;
  std::shared_ptr<const Template> panel;  // may be null on a server
};

}  // namespace qw
