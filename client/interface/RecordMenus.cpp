/*
 * Shows two record lists of a player in windows of the same make: offenses with their totals, and
 * injuries beside a body visual. Each menu stores the player, and its FillButtons copies every
 * record into an info object from which a row fills its columns. Rows therefore show the state at
 * the last fill, and totals and visuals are refreshed in that same pass. The templates create the
 * labels and images that the later steps write to, so they must be built first.
 */
#include "client/interface/RecordMenus.h"

#include <algorithm>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"

namespace qw {

namespace {

// A column of a row, from..to of its width.
ui::Label* Column(ui::Element& row, const char* name, float from, float to) {
  auto* l = row.Add<ui::Label>(name);
  l->anchorMin = {from, 0};
  l->anchorMax = {to, 1};
  l->pivot = {0, 0};
  l->anchoredPosition = {8, 4};
  l->sizeDelta = {-10, -8};
  // One line per cell keeps the fixed row height valid, and labels that take no pointer hits let a
  // click reach the button stretched beneath them.
  l->wrap = false;
  l->raycastTarget = false;
  return l;
}

ui::Element* Window(ui::Element& root, const char* titleText, float w, float h, Menu& menu,
                    ui::Label** title) {
  auto* rect = root.Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {w, h};
  rect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  *title = rect->Add<ui::Label>("Title", titleText);
  (*title)->SetFixed(12, 10, w - 60, 24);
  // The handler keeps a reference to the menu, so the menu has to outlive this button.
  auto* close = rect->Add<ui::Button>("Close", "X", [&menu] { menu.CloseMenu(); });
  close->SetFixed(w - 36, 8, 28, 26);
  return rect;
}

double Now() { return engine::Time::Get().time(); }

}  // namespace

// ---- the crime menu ----

void ClCrimeButton::BuildTemplate(ui::Element& parent) {
  auto* row = parent.Add<ui::Element>("CrimeButton");
  row->sizeDelta = {0, 32};
  buttonTransform = row;
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  button->onClick.push_back([this] { ViewDetails(); });
  // These fractions are repeated in the header of CrimeMenu::BuildTemplate; change both together
  // or the captions no longer stand over their columns.
  crimeLabel = Column(*row, "Crime", 0, 0.34f);
  expirationLabel = Column(*row, "Expiration", 0.34f, 0.5f);
  jailtimeLabel = Column(*row, "Jailtime", 0.5f, 0.66f);
  witnessLabel = Column(*row, "Witness", 0.66f, 0.86f);
  // Initialize overwrites this dash only if the witness handle resolves or the crime's witness
  // flag is set, so it remains for a crime without either.
  witnessLabel->SetText("-");
  disguisedLabel = Column(*row, "Disguised", 0.86f, 1);
}

void ClCrimeButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  crimeInfo = std::static_pointer_cast<CrimeInfo>(info);
  const Offense& o = crimeInfo->offense;
  crimeLabel->SetText(o.crime.crimeName);
  // This is the whole adjusted duration counted from the offense, not the time left; ViewDetails
  // works that out.
  expirationLabel->SetText(Util::TimeStringFromSeconds(o.AdjustedExpiration()));
  jailtimeLabel->SetText(Util::TimeStringFromSeconds(o.crime.jailtime));
  if (const ShPlayer* w = o.witness.Get())
    witnessLabel->SetText(w->username);
  else if (o.crime.witness)
    witnessLabel->SetText("Gone");
  disguisedLabel->SetText(o.disguised ? "Yes" : "No");
}

void ClCrimeButton::ViewDetails() {
  if (!crimeInfo || !ui) return;
  const Offense& o = crimeInfo->offense;
  // The commit time is on the engine clock. Committed at 100 and viewed at 160, an offense with an
  // adjusted expiration of 300 is 60 seconds old and has 240 left; with an expiration of 50 the
  // difference is -10 and is shown as zero.
  const double elapsed = Now() - o.commitTime;
  ClManager& m = ui->clManager();
  m.ShowGameMessage("Commited " + Util::TimeStringFromSeconds(elapsed) + " ago");
  // A lapse not yet swept away reads 00:00, not a negative time.
  const double left = std::max(0.0, o.AdjustedExpiration() - elapsed);
  m.ShowGameMessage("Expires in " + Util::TimeStringFromSeconds(left));
}

void CrimeMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  auto* rect = Window(*root, "Crimes", 640, 420, *this, &title);
  starsImage = rect->Add<ui::Image>("Stars", ui::Color{0, 0, 0, 0});
  starsImage->SetFixed(250, 8, 140, 28);
  starsImage->texture = HUD::StarStripTexture();
  starsImage->raycastTarget = false;
  auto* head = rect->Add<ui::Element>("Header");
  head->SetFixed(12, 42, 616, 22);
  const char* names[] = {"Crime", "Expires", "Jail", "Witness", "Disguised"};
  // Six edges bound five columns, so reading at[i + 1] stays in range for the last one. The header
  // has the same left edge and width as the list below, which makes equal fractions line up.
  const float at[] = {0, 0.34f, 0.5f, 0.66f, 0.86f, 1};
  for (int i = 0; i < 5; ++i) Column(*head, names[i], at[i], at[i + 1])->SetText(names[i]);
  auto* scroll = rect->Add<ui::ScrollView>("Scroll");
  scroll->SetFixed(12, 66, 616, 300);
  contentPanel = scroll;
  rect->Add<ui::Label>("FineCaption", "Fine")->SetFixed(12, 378, 60, 28);
  fineText = rect->Add<ui::Label>("Fine");
  fineText->SetFixed(76, 378, 200, 28);
  rect->Add<ui::Label>("JailtimeCaption", "Jail time")->SetFixed(328, 378, 90, 28);
  jailtimeText = rect->Add<ui::Label>("Jailtime");
  jailtimeText->SetFixed(422, 378, 200, 28);
}

void CrimeMenu::Initialize(ShPlayer* shown) {
  player = shown;
  ListMenu::Initialize();
}

ClButton* CrimeMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClCrimeButton>();
}

void CrimeMenu::FillButtons() {
  // The sum is kept in 64 bits so that many fines can add up without overflowing an int.
  int64_t fine = 0;
  double jail = 0;
  float wanted = 0;
  if (const ShPlayer* p = player.Get()) {
    // Rows and totals come from the same pass and therefore agree. Expiration is not tested here:
    // an offense counts for as long as it is in the player's list.
    for (const Offense& o : p->offenses) {
      auto info = std::make_shared<CrimeInfo>();
      info->parent = contentPanel;
      info->player = player;
      info->offense = o;
      CreateButton(info);
      fine += o.crime.fine;
      jail += o.crime.jailtime;
    }
    wanted = p->wantedNormalized;
  }
  fineText->SetText("$" + std::to_string(fine));
  jailtimeText->SetText(Util::TimeStringFromSeconds(jail));
  // The strip texture stays the same; only the part of it that is drawn follows the wanted level.
  // With no player the level is 0, the fine reads $0 and the list is empty.
  engine::Rect uv;
  Util::UpdateCrimeVisual(uv, wanted);
  starsImage->uvRect = {uv.x, uv.y, uv.width, uv.height};
  ListMenu::FillButtons();
}

// ---- the health menu ----

const char* ClInjuryButton::PartName(BodyPart part) {
  // A value outside the named parts gives an empty string, so the cell is blank and the caller
  // never receives null.
  switch (part) {
    case BodyPart::Head:
      return "Head";
    case BodyPart::Chest:
      return "Chest";
    case BodyPart::Abdomen:
      return "Abdomen";
    case BodyPart::Arms:
      return "Arms";
    case BodyPart::Legs:
      return "Legs";
    default:
      return "";
  }
}

const char* ClInjuryButton::EffectName(BodyEffect effect) {
  switch (effect) {
    case BodyEffect::Temporary:
      return "Temporary";
    case BodyEffect::Drugged:
      return "Drugged";
    case BodyEffect::Pain:
      return "Pain";
    case BodyEffect::Bloodloss:
      return "Bloodloss";
    case BodyEffect::Fracture:
      return "Fracture";
    default:
      return "";
  }
}

void ClInjuryButton::BuildTemplate(ui::Element& parent) {
  auto* row = parent.Add<ui::Element>("InjuryButton");
  row->sizeDelta = {0, 30};
  buttonTransform = row;
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  partLabel = Column(*row, "Part", 0, 0.35f);
  injuryLabel = Column(*row, "Injury", 0.35f, 0.75f);
  amountLabel = Column(*row, "Amount", 0.75f, 1);
}

void ClInjuryButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // Expects the InjuryInfo made by HealthMenu::FillButtons; the cast does not check the type.
  injuryInfo = std::static_pointer_cast<InjuryInfo>(info);
  const Injury& i = injuryInfo->injury;
  partLabel->SetText(PartName(i.part));
  injuryLabel->SetText(EffectName(i.effect));
  amountLabel->SetText(Util::ToPercent(i.amount));
}

void HealthMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  auto* rect = Window(*root, "Health", 640, 380, *this, &title);
  auto* view = rect->Add<ui::Element>("HealthVisualRect");
  view->SetFixed(12, 48, 250, 120);
  // The visual is built into its frame before its root is stretched to fill that frame. The frame
  // ends at 262 and the list starts at 276, so they do not overlap.
  healthVisual.Build(*view);
  healthVisual.root->SetStretch();
  auto* scroll = rect->Add<ui::ScrollView>("Scroll");
  scroll->SetFixed(276, 48, 352, 318);
  contentPanel = scroll;
}

void HealthMenu::Initialize(ShPlayer* shown) {
  player = shown;
  // The visual is given its player before the list starts, because FillButtons asks it to update.
  // It must be the same player as the handle above, or the body and the rows would show different
  // people.
  healthVisual.Initiailize(shown);
  ListMenu::Initialize();
}

ClButton* HealthMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClInjuryButton>();
}

void HealthMenu::FillButtons() {
  if (const ShPlayer* p = player.Get())
    for (const Injury& i : p->injuries) {
      auto info = std::make_shared<InjuryInfo>();
      info->parent = contentPanel;
      info->player = player;
      info->injury = i;
      CreateButton(info);
    }
  // These updates stand outside the player test, so they run on each fill, also when there are no
  // injuries or the handle no longer resolves.
  healthVisual.UpdateBodyVisual();
  healthVisual.UpdateHealth();
  healthVisual.UpdateStats();
  ListMenu::FillButtons();
}

}  // namespace qw
