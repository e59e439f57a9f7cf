// The workshop service: the one link to the store of shared items (a
// WorkshopBackend, here the local catalogue). It pumps the backend's answers
// once a frame and lists the installed subscribed items' files that the map
// list, the asset-pack loading and the server's plugin loading read. It is
// one per process and outlives scene loads; the program sets its factory
// (the client's adds the browser's queries), and the shared manager makes it
// when none exists. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "world/WorkshopBackend.h"

namespace qw {

class WorkshopService : public engine::Component {
 public:
  // The live service, or null.
  static WorkshopService* Current();
  // Makes the service in that scene; set by the program.
  static std::function<WorkshopService*(engine::Scene&)>& Factory();
  // A factory of the plain service over the local catalogue in the
  // per-user folder, kept across scene loads.
  static WorkshopService* MakeLocal(engine::Scene& scene);

  WorkshopService();
  ~WorkshopService() override;

  // Starts the service over a backend; with none it stays not initialized.
  void Start(std::unique_ptr<WorkshopBackend> backend);
  bool initialized() const { return backend_ != nullptr; }
  WorkshopBackend* backend() const { return backend_.get(); }

  // Full path of every file with that extension (dot included, letter case
  // exact) directly in the installed subscribed items' folders, items in
  // subscription order; empty while the service is not initialized.
  virtual std::vector<std::string> ItemFileArray(const std::string& extension);

 protected:
  // Delivers the backend's answers.
  void Update() override;
  std::unique_ptr<WorkshopBackend> backend_;
};

}  // namespace qw
