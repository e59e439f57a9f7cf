// Every file and folder the program reads or writes, the file extensions,
// the database connection texts and the built-in resources loaded by path.
// The locations are made once from the platform's folders (the program's
// folder, the files shipped beside it, the per-user folder and the temporary
// folder); tests that point those folders elsewhere call Rebuild().
// The fields and pure functions may be read from any thread once made;
// GetResource and its pool are main thread only.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/render/Resources.h"

namespace qw {

class Paths {
 public:
  // Files and folders, made once (Rebuild makes them again).
  static std::string translationsFile;
  static std::string snapshotsFile;
  static std::string absoluteSnapshotsPath;
  static std::string absoluteMapsPath;
  static std::string absoluteAssetBundlesPath;
  static std::string absolutePluginsPath;
  static std::string localHttp;
  static std::string settingsFile;
  static std::string groupsFile;
  static std::string videosFile;
  static std::string serverInfoFile;
  static std::string announcementsFile;
  static std::string npcFile;
  static std::string skinsFile;
  static std::string serverStartedFile;
  static std::string persistentFile;
  static std::string defaultDatabaseFile;
  static std::string absoluteCachePath;
  static std::string tempZipPath;
  // On this platform the local single-player server is the running
  // program's own file beside the data folder.
  static std::string windowsAppName;

  static inline const std::string whitelistFile = "whitelist.txt";
  static inline const std::string serverLog = "Server.log";
  static inline const std::string autosaveFile = "Autosave.qwm";
  static inline const std::string mapExtension = ".qwm";
  static inline const std::string assetExtension = ".qwa";
  static inline const std::string pluginExtension = ".so";
  static inline const std::string textureExtension = ".png";
  static inline const std::string buildFolder = "Quenwick/";
  static inline const std::string prefabsDirectory = "Prefab/";
  static inline const std::string customFolder = "Custom";
  static inline const std::string nullObject = "NullObject";
  static inline const std::string selfReferenceName = "self";
  static inline const std::string propertiesPrefix = "Quenwick.Properties.";
  static inline const std::string entitiesPrefix = "Quenwick.Entities.";
  static inline const std::string propertiesSuffix = "Properties";
  static inline const std::string referenceSuffix = "Reference";
  static inline const std::string publicHttp = "/public/";
  static inline const std::string publicHttpCef = "/public/cef/";
  static inline const std::string testSuffix = "test";
  static inline const std::string wildcard = "*";
  static constexpr int maxPath = 260;
  static constexpr char normalPathSeparator = '/';
  static constexpr char resourcePathSeparator = '\\';

  // Paths of the built-in resources (GetResource).
  static inline const std::string matLines = "Materials/Lines";
  static inline const std::string matHandleLine = "Materials/HandleLineMaterial";
  static inline const std::string matHandleOpaque = "Materials/HandleSolidMaterial";
  static inline const std::string matHandleTransparent = "Materials/HandleTransparentMaterial";
  static inline const std::string matGizmoDefault = "Materials/GizmoDefault";
  static inline const std::string matGizmoRed = "Materials/GizmoRed";
  static inline const std::string spriteFolderIcon = "Sprites/Load";
  static inline const std::string spriteNullIcon = "Sprites/Null";
  static inline const std::string spriteWhiteTexture = "Sprites/White";

  // The platform folders the locations are made from.
  struct Folders {
    std::string dataPath;        // the program's data folder
    std::string streamingPath;   // files shipped with the program
    std::string persistentPath;  // per-user persistent data
    std::string temporaryCachePath;
    bool inEditor = false;  // never true here: there is no engine editor
  };
  static const Folders& folders();
  // Makes every location again from the platform's current folders.
  static void Rebuild();

  // The folder that holds the data folder (the data path cut after its
  // last '/'), plus buildFolder inside the editor, plus the relative path.
  static std::string AbsolutePath(const std::string& relativePath);
  static std::string AbsolutePath(const std::string& relativePath, const std::string& dataPath,
                                  bool inEditor = false);
  static std::string StreamingPath(const std::string& relativePath);
  // The part of a catalogue path after its last '\'.
  static std::string ResourceFilename(const std::string& catalogPath);
  static std::string GetConnectionString(const std::string& file);
  static std::string GetConnectionStringReadOnly(const std::string& file);
  // Creates the cache folder when it does not exist.
  static void EnsureCache();

  // A built-in resource of kind T, loaded once per path and kept in the
  // pool; null (with an error logged each time) when there is none.
  template <class T>
  static std::shared_ptr<T> GetResource(const std::string& path) {
    auto& p = pool();
    const std::type_index kind(typeid(T));
    if (auto it = p.find(path); it != p.end() && it->second.kind == kind)
      return std::static_pointer_cast<T>(it->second.resource);
    std::shared_ptr<T> loaded = engine::Resources::Load<T>(path);
    if (!loaded) {
      engine::Log::Error("[CLIENT] Built-in resource not found: {}", path);
      return nullptr;
    }
    p.insert_or_assign(path, PoolEntry{kind, loaded});
    return loaded;
  }
  // Empties the pool (tests, or after the built-ins were replaced).
  static void ClearPool() { pool().clear(); }

 private:
  struct PoolEntry {
    std::type_index kind;
    std::shared_ptr<void> resource;
  };
  static std::unordered_map<std::string, PoolEntry>& pool();
};

}  // namespace qw
