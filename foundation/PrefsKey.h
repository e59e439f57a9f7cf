// Keys of the client's stored preferences (engine::Prefs). The credential
// ("Password") goes through Prefs' protected store (SetSecret/GetSecret),
// never the plain preferences file. Constants: any thread.
#pragma once

#include <string>

namespace qw {

struct PrefsKey {
  static inline const std::string username = "Username";
  static inline const std::string password = "Password";  // protected store only
  static inline const std::string profileURL = "ProfileURL";
  static inline const std::string framerateLimit = "FramerateLimit";
  static inline const std::string xSensitivity = "xSensitivity";
  static inline const std::string ySensitivity = "ySensitivity";
  static inline const std::string masterVolume = "MasterVolume";
  static inline const std::string musicVolume = "MusicVolume";
  static inline const std::string voiceVolume = "VoiceVolume";
  static inline const std::string customProfilesVideos = "CustomProfilesVideos";
  static inline const std::string cefAllowed = "AllowCEF";
  static inline const std::string offlineConsole = "OfflineConsole";
  static inline const std::string autoaim = "Autoaim";
  static inline const std::string fog = "Fog";
  static inline const std::string shader = "Shader";
  static inline const std::string language = "Language";
  static inline const std::string dontAsk = "DontAsk";
  static inline const std::string buttonCustomizations = "ButtonCustomizations";
  static inline const std::string map = "LastMap";
};

}  // namespace qw
