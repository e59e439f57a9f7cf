/*
 * Answers each map question by finding the scene manager on the shared object and asking it
 * afresh, so no template or setting is cached here. Template questions take one path, from index
 * to prefab path to template, and a null at either step becomes an empty answer. Reading a map and
 * building one run as routines of this component and report through their callbacks. Builder calls
 * go to hooks that may be absent, and then do nothing or return a default.
 */
#include "world/SceneMap.h"

#include "engine/time/Time.h"
#include "foundation/Buffers.h"
#include "foundation/Util.h"
#include "foundation/WorldBuilderHooks.h"
#include "world/ClientMapStream.h"
#include "world/InterfaceService.h"
#include "world/MapWriter.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

SceneMap& SceneMap::Of(SceneManager& sceneManager) {
  if (auto* m = sceneManager.gameObject()->GetComponent<SceneMap>()) return *m;
  return *sceneManager.gameObject()->AddComponent<SceneMap>();
}

// Dereferenced unchecked: this component has to sit on the object that carries the SceneManager,
// which is where Of puts it.
SceneManager& SceneMap::Manager() const { return *gameObject()->GetComponent<SceneManager>(); }

void SceneMap::ReadLevel(const std::filesystem::path& path, std::function<void()> completion,
                         std::function<void(const std::string&)> onError) {
  StartRoutine(reader_->ReadLevel(path, std::move(completion), std::move(onError)));
}

bool SceneMap::SaveFile(const std::filesystem::path& path, bool checkSave) {
  return MapWriter(*this).SaveFile(path, checkSave);
}

// The writer is shared with Sectors::SendSector, which rewinds it before writing, so the two must
// not interleave.
bool SceneMap::BuildStream() { return ClientMapStream::Build(*this, Buffers::writer); }

void SceneMap::BuildMap(std::function<void()> completion,
                        std::function<void(const std::string&)> onError) {
  StartRoutine(
      ClientMapStream::BuildMap(*this, *reader_, std::move(completion), std::move(onError)));
}

// Null means either that the index is not in the prefab collection or that GetPrefab gave nothing
// for its path; HasTemplate tests the first step only.
std::shared_ptr<const Template> SceneMap::TemplateFor(int32_t index) const {
  SceneManager& sm = Manager();
  const std::string* path = sm.prefabCollection.Find(index);
  return path ? sm.GetPrefab(*path) : nullptr;
}

engine::Scene& SceneMap::scene() { return *gameObject()->scene(); }
engine::Transform* SceneMap::PlacesRoot() { return Manager().root(); }
bool SceneMap::SetMinInteriors(int index) { return Manager().SetMinInteriors(index); }
bool SceneMap::HasTemplate(int32_t index) const {
  return Manager().prefabCollection.Contains(index);
}

std::string SceneMap::TemplateName(int32_t index) const {
  auto t = TemplateFor(index);
  return t ? t->name() : std::string();
}

// Gives the class names of one script, its own class first and its bases after. An empty result
// covers both an unknown index and a template without a map-stored script.
std::vector<std::string> SceneMap::SerializedChain(int32_t index) const {
  auto t = TemplateFor(index);
  if (!t) return {};
  const TemplateClasses& classes = TemplateClasses::Instance();
  auto chainOf = [&](const std::string& name) {
    std::string full = Template::FullClassName(name);
    std::vector<std::string> chain = classes.Chain(full);
    // A class the registry does not know stands as a chain of its own name, so chain.front() below
    // is valid.
    if (chain.empty()) chain.push_back(full);
    return chain;
  };
  // The shared half of an entity is its map-stored script.
  if (t->shared()) {
    std::vector<std::string> chain = chainOf(t->shared()->className);
    // An unregistered entity script has no known bases; adding the entity class turns {X} into {X,
    // kEntityClass}, so it can still be matched as an entity.
    if (!classes.Has(chain.front()) && t->IsEntity()) chain.push_back(Template::kEntityClass);
    return chain;
  }
  // Otherwise the first script of a map-stored kind.
  for (const auto& c : t->root().components) {
    std::vector<std::string> chain = chainOf(c.className);
    for (const auto& n : chain)
      if (RecordKinds::ShortName(n) == "Serialized") return chain;
    // A chain without Serialized still counts when it resolves to a kind other than Prop. Kinds
    // are compared by address, so this works only while each kind is a single shared object.
    if (&RecordKinds::ForChain(chain) != &RecordKinds::Prop()) return chain;
  }
  return {};
}

engine::GameObject* SceneMap::Instantiate(int32_t index, engine::Vector3 position,
                                          engine::Quaternion rotation) {
  auto t = TemplateFor(index);
  return t ? Manager().Instantiate(t, nullptr, position, rotation) : nullptr;
}

engine::GameObject* SceneMap::InstantiateNull(engine::Vector3 position,
                                              engine::Quaternion rotation) {
  return Instantiate(Util::GetPrefabIndex(kNullObject), position, rotation);
}

bool SceneMap::IsServer() const { return ShManager::isServer; }
bool SceneMap::IsBuilder() const { return ShManager::isBuilder; }
double SceneMap::SceneTime() const { return engine::Time::Get().time(); }
void SceneMap::ResetLoadingWindow(int total) { Manager().ResetLoadingWindow(total); }
void SceneMap::IncrementTransferProgress(int amount) {
  Manager().IncrementTransferProgress(amount);
}

void SceneMap::StripEditorComponents(engine::GameObject* object) {
  if (WorldBuilderHooks* b = WorldBuilderHooks::Current()) b->StripEditorComponents(object);
}
void SceneMap::UpdateRendering(engine::GameObject* object) { Manager().UpdateRendering(object); }
float SceneMap::BuilderFarClip() const {
  WorldBuilderHooks* b = WorldBuilderHooks::Current();
  return b ? b->FarClip() : WorldBuilderHooks::kNoFarClip;
}
void SceneMap::ClearSelection() {
  if (WorldBuilderHooks* b = WorldBuilderHooks::Current()) b->ClearSelection();
}
int SceneMap::CurrentInterior() const { return Manager().currentInterior; }
void SceneMap::BuilderSetInterior(int index) {
  if (WorldBuilderHooks* b = WorldBuilderHooks::Current()) b->SetInterior(index);
}
void SceneMap::AppendHistory() {
  if (WorldBuilderHooks* b = WorldBuilderHooks::Current()) b->AppendHistory();
}

}  // namespace qw
