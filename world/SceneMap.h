// The map side of the scene manager: a component on the scene manager's
// object that holds the map state (deferred cross-references, bounds, last
// save time, the client map stream and its MD5) and the map reader, and
// answers the map code's questions (MapScene) from the scene manager's
// places and template registry, the shared manager's role flags and the
// world builder's hooks. The server's start-up reads the map through it,
// then builds the client map stream; the client core builds the map from
// the stream; the builder opens and saves maps through it. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "world/MapReader.h"
#include "world/MapScene.h"
#include "world/Template.h"

namespace qw {

class SceneManager;

class SceneMap final : public engine::Component, public MapScene {
 public:
  // The scene manager's map side, added on first use.
  static SceneMap& Of(SceneManager& sceneManager);

  // Reads a map file in slices (see MapReader::ReadLevel).
  void ReadLevel(const std::filesystem::path& path, std::function<void()> completion,
                 std::function<void(const std::string&)> onError = {});
  // Writes the placed objects to a map file (see MapWriter::SaveFile).
  bool SaveFile(const std::filesystem::path& path, bool checkSave);
  void ProcessMap() { reader_->ProcessMap(); }
  // Server: orders the places and builds the client map stream in the
  // process-wide send buffer.
  bool BuildStream();
  // Client: builds the world from mapData in slices.
  void BuildMap(std::function<void()> completion,
                std::function<void(const std::string&)> onError = {});
  MapReader& reader() { return *reader_; }

  // MapScene.
  engine::Scene& scene() override;
  engine::Transform* PlacesRoot() override;
  bool SetMinInteriors(int index) override;
  bool HasTemplate(int32_t index) const override;
  std::string TemplateName(int32_t index) const override;
  std::vector<std::string> SerializedChain(int32_t index) const override;
  engine::GameObject* Instantiate(int32_t index, engine::Vector3 position,
                                  engine::Quaternion rotation) override;
  engine::GameObject* InstantiateNull(engine::Vector3 position,
                                      engine::Quaternion rotation) override;
  bool IsServer() const override;
  bool IsBuilder() const override;
  double SceneTime() const override;
  void ResetLoadingWindow(int total) override;
  void IncrementTransferProgress(int amount) override;
  void StripEditorComponents(engine::GameObject* object) override;
  void UpdateRendering(engine::GameObject* object) override;
  float BuilderFarClip() const override;
  void ClearSelection() override;
  int CurrentInterior() const override;
  void BuilderSetInterior(int index) override;
  void AppendHistory() override;
  MapState& map() override { return map_; }

 private:
  SceneManager& Manager() const;
  std::shared_ptr<const Template> TemplateFor(int32_t index) const;

  MapState map_;
  std::unique_ptr<MapReader> reader_ = std::make_unique<MapReader>(*this);
};

}  // namespace qw
