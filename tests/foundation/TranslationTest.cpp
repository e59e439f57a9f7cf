/*
 * Checks which text a Translation yields, either one fixed text or a set of per-language labels
 * read from JSON. The language comes from the installed ClientChoices, so the fixture installs a
 * fake whose index the tests change between calls to Text().
 */
#include <gtest/gtest.h>

#include "engine/reflect/Fields.h"
#include "foundation/ClientChoices.h"
#include "foundation/Translation.h"

namespace qw {
namespace {

struct FakeChoices : ClientChoices {
  int language = 0;
  int languageIndex() const override { return language; }
  int shaderLevel() const override { return 0; }
};

class TranslationByLanguage : public ::testing::Test {
 protected:
  void SetUp() override { ClientChoices::Install(&choices); }
  // The installed pointer refers to a member of this fixture, so it is taken out before the
  // fixture is destroyed.
  void TearDown() override { ClientChoices::Install(nullptr); }
  FakeChoices choices;
};

TEST_F(TranslationByLanguage, FixedTextIgnoresTheLanguage) {
  Translation fixed("Open");
  for (int language : {0, 7, 9}) {
    choices.language = language;
    EXPECT_EQ(fixed.Text(), "Open");
  }
}

TEST_F(TranslationByLanguage, LabelsFromTheFileFollowTheClientsLanguage) {
  Translation read;
  engine::FromJson(engine::Json::parse(R"({"EN": "Open", "DE": "Öffnen", "PL": "Otwórz"})"), read);
  EXPECT_EQ(read.RU, "Undefined");  // absent in the file
  Translation label = Translation::FromLanguages(read);
  EXPECT_FALSE(label.main);
  EXPECT_EQ(label.DE, "Undefined");  // its own fields are not copied
  struct Case {
    int language;
    // Language 2 exists but has no label in the file, so it reads "Undefined". Index 42 matches no
    // language and falls back to the English text.
    std::string text;
  } cases[] = {{0, "Open"}, {1, "Otwórz"}, {7, "Öffnen"}, {2, "Undefined"}, {42, "Open"}};
  for (const auto& c : cases) {
    choices.language = c.language;
    EXPECT_EQ(label.Text(), c.text) << "language " << c.language;
  }
}

TEST(Translation, WithoutAClientReadsTheFirstLanguage) {
  Translation t;
  t.EN = "Buy";
  EXPECT_EQ(Translation::FromLanguages(t).Text(), "Buy");
  EXPECT_EQ(Translation().Text(), Translation::undefined);
}

}  // namespace
}  // namespace qw
