/*
 * Keeps one current workshop service per process and joins the files of its installed items into
 * one list. The constructor puts the new service in a shared slot that Current reads, and the
 * destructor empties it. MakeLocal creates the object, has it kept across scene loads and starts
 * it over the local catalogue. From then on Update pumps the backend, and ItemFileArray asks it
 * for subscriptions and folders on each call.
 */
#include "world/WorkshopService.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Scenes.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "world/LocalWorkshop.h"

namespace qw {

namespace {
engine::Handle<WorkshopService>& Slot() {
  static engine::Handle<WorkshopService>& instance =
      engine::ProcessWide<engine::Handle<WorkshopService>>("WorkshopService::Current");
  return instance;
}
}  // namespace

WorkshopService* WorkshopService::Current() { return Slot().Get(); }

std::function<WorkshopService*(engine::Scene&)>& WorkshopService::Factory() {
  static std::function<WorkshopService*(engine::Scene&)>& factory =
      engine::ProcessWide<std::function<WorkshopService*(engine::Scene&)>>(
          "WorkshopService::Factory");
  return factory;
}

WorkshopService* WorkshopService::MakeLocal(engine::Scene& scene) {
  engine::GameObject* object = scene.CreateObject("WorkshopService");
  engine::Scenes::KeepAcrossLoads(object);
  auto* service = object->AddComponent<WorkshopService>();
  // A catalogue that fails to open is only logged: the service is still returned, but without a
  // backend, so Update does nothing and file lists are empty.
  try {
    service->Start(std::make_unique<LocalWorkshop>(LocalWorkshop::DefaultFolder()));
  } catch (const std::exception& e) {
    engine::Log::Error("[WORKSHOP] Cannot open the local catalogue: {0}", e.what());
  }
  return service;
}

WorkshopService::WorkshopService() { Slot() = this; }

WorkshopService::~WorkshopService() {
  // A later service may have taken the slot; destroying the older one must then leave it alone.
  if (Slot().Get() == this) Slot().Reset();
}

void WorkshopService::Start(std::unique_ptr<WorkshopBackend> backend) {
  backend_ = std::move(backend);
}

void WorkshopService::Update() {
  if (backend_) backend_->RunCallbacks();
}

std::vector<std::string> WorkshopService::ItemFileArray(const std::string& extension) {
  std::vector<std::string> files;
  if (!backend_) return files;
  for (PublishedFileId id : backend_->SubscribedItems()) {
    auto folder = backend_->InstallFolder(id);
    if (!folder) continue;
    std::vector<std::string> found;
    try {
      for (const auto& entry : std::filesystem::directory_iterator(*folder))
        if (entry.path().extension().string() == extension && entry.is_regular_file())
          found.push_back(entry.path().string());
    } catch (const std::exception& e) {
      engine::Log::Error("[WORKSHOP] File Exception: {0}", e.what());
      // Drops this item whole, even files found before the error, and goes on with the next.
      continue;
    }
    // Sorted, so every start lists an item's files the same way.
    std::sort(found.begin(), found.end());
    for (auto& f : found) files.push_back(std::move(f));
  }
  return files;
}

}  // namespace qw
