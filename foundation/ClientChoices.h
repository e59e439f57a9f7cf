// What the client core keeps for the foundation: the chosen language's
// index (into Util::languages) and the shader level 0 to 2. The client
// installs its implementation at start; with none installed (a server, the
// tests) both are 0. Main thread only.
#pragma once

namespace qw {

class ClientChoices {
 public:
  virtual ~ClientChoices() = default;
  virtual int languageIndex() const = 0;
  virtual int shaderLevel() const = 0;

  // The installed choices, or null. Install(nullptr) removes them.
  static const ClientChoices* Current();
  static void Install(const ClientChoices* choices);

  static int CurrentLanguageIndex() { return Current() ? Current()->languageIndex() : 0; }
  static int CurrentShaderLevel() { return Current() ? Current()->shaderLevel() : 0; }
};

}  // namespace qw
