#include "foundation/Translation.h"

#include "foundation/ClientChoices.h"
#include "foundation/Util.h"

namespace qw {

static_assert(Util::languages.size() == Translation::kLanguageCount);

Translation::Translation()
    : EN(undefined),
      PL(undefined),
      RU(undefined),
      ES(undefined),
      BR(undefined),
      TR(undefined),
      FR(undefined),
      DE(undefined),
      TH(undefined),
      CZ(undefined) {
  translationArray.fill(undefined);
}

Translation Translation::FromLanguages(const Translation& other) {
  Translation t;
  t.translationArray = {other.EN, other.PL, other.RU, other.ES, other.BR,
                        other.TR, other.FR, other.DE, other.TH, other.CZ};
  return t;
}

Translation::Translation(std::string text) : Translation() { main = std::move(text); }

const std::string& Translation::Text() const {
  if (main) return *main;
  int i = ClientChoices::CurrentLanguageIndex();
  // A language index from outside the table reads as the first language.
  if (i < 0 || i >= kLanguageCount) i = 0;
  return translationArray[i];
}

}  // namespace qw
