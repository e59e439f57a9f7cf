// One text in the ten client languages (EN, PL, RU, ES, BR, TR, FR, DE, TH,
// CZ, the order of Util::languages), or one fixed text. The translations of
// "translations.json" carry their texts in the ten language fields; the
// FromLanguages turns those into the array that Text() reads.
// Main thread only (Text reads the client's chosen language).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qw {

class Translation {
 public:
  static constexpr int kLanguageCount = 10;
  static inline const std::string undefined = "Undefined";

  // Every language field and array entry "Undefined", no fixed text.
  Translation();
  explicit Translation(std::string text);
  // A translation whose array holds the other's ten language fields in
  // language order and that has no fixed text (how labels read from
  // "translations.json" become usable). Plain copies copy everything.
  static Translation FromLanguages(const Translation& other);

  // The fixed text when set, else the text of the client's language.
  const std::string& Text() const;

  std::optional<std::string> main;
  std::array<std::string, kLanguageCount> translationArray;
  std::string EN, PL, RU, ES, BR, TR, FR, DE, TH, CZ;

  template <class V>
  void VisitFields(V& v) {
    v("EN", EN);
    v("PL", PL);
    v("RU", RU);
    v("ES", ES);
    v("BR", BR);
    v("TR", TR);
    v("FR", FR);
    v("DE", DE);
    v("TH", TH);
    v("CZ", CZ);
  }
};

}  // namespace qw
