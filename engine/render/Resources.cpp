/*
 * Answers a load from three sources in turn: the table of registered resources, the providers in
 * the order they were added and, for textures only, a PNG file in the program's folder. The table
 * and the provider list are process-wide pieces, so a process reset empties both. What a provider
 * or a file yields is not put into the table, so the next load asks again.
 */
#include "engine/render/Resources.h"

#include "engine/io/Files.h"
#include "engine/render/Texture.h"
#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
struct ProviderEntry {
  int id;
  Resources::Provider provider;
};
std::vector<ProviderEntry>& Providers() {
  static std::vector<ProviderEntry>& providers =
      ProcessWide<std::vector<ProviderEntry>>("Resources providers");
  return providers;
}
// Not part of the process state: ids keep rising after a Clear or a reset, so an old id can't
// remove a newer provider.
int nextProviderId = 1;

std::shared_ptr<void> PictureFile(const std::string& path) {
  // Built-in paths are fixed texts of the program; refuse anything that
  // would leave the resources folder all the same.
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return nullptr;
  fs::path file = ProgramDir() / "Resources" / (path + ".png");
  auto bytes = ReadFile(file);
  if (!bytes) return nullptr;
  // The texture is named by the last part of the path: "Sprites/White" gives "White".
  auto texture = std::make_shared<Texture>(fs::path(path).filename().string());
  if (!texture->LoadImage(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())))
    return nullptr;
  return texture;
}
}  // namespace

std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>>& Resources::Table() {
  static auto& table =
      ProcessWide<std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>>>(
          "Resources table");
  return table;
}

int Resources::AddProvider(Provider provider) {
  int id = nextProviderId++;
  Providers().push_back({id, std::move(provider)});
  return id;
}

void Resources::RemoveProvider(int id) {
  auto& list = Providers();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->id == id) {
      list.erase(it);
      return;
    }
}

void Resources::Clear() {
  Table().clear();
  Providers().clear();
}

std::shared_ptr<void> Resources::Find(const std::string& path, std::type_index kind) {
  auto& table = Table();
  if (auto it = table.find({path, kind}); it != table.end()) return it->second;
  // The first non-null answer wins. It must point to an object of the kind asked for, since Load
  // casts it without a check.
  for (const auto& p : Providers())
    if (auto r = p.provider(path, kind)) return r;
  if (kind == std::type_index(typeid(Texture))) return PictureFile(path);
  return nullptr;
}

}  // namespace qw::engine
