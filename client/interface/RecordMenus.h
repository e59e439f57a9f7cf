// The two list menus of a player's record: the crime menu (one row per
// offense with its jail time, expiry, witness and disguise, the fine and
// jail totals and the wanted stars) and the health menu (one row per
// injury beside the player's body and stat view). Each shows the player it
// was opened with, the local one or another whose record the server just
// sent, and is rebuilt whole on each refill. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "client/interface/GameMenu.h"
#include "client/interface/Hud.h"
#include "engine/core/Object.h"
#include "foundation/Injury.h"
#include "foundation/Offense.h"

namespace qw {

class ShPlayer;

struct CrimeInfo : ButtonInfo {
  engine::Handle<ShPlayer> player;
  Offense offense;
};

struct InjuryInfo : ButtonInfo {
  engine::Handle<ShPlayer> player;
  Injury injury;
};

class ClCrimeButton : public ClButton, public ClientReach {
 public:
  ui::Label *crimeLabel = nullptr, *expirationLabel = nullptr, *jailtimeLabel = nullptr,
            *witnessLabel = nullptr, *disguisedLabel = nullptr;
  std::shared_ptr<CrimeInfo> crimeInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  // The two game messages of when the offense was committed and when it
  // expires (never below 0).
  void ViewDetails();
};

class ClInjuryButton : public ClButton {
 public:
  ui::Label *partLabel = nullptr, *injuryLabel = nullptr, *amountLabel = nullptr;
  std::shared_ptr<InjuryInfo> injuryInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  static const char* PartName(BodyPart part);
  static const char* EffectName(BodyEffect effect);
};

class CrimeMenu : public GameListMenu {
 public:
  ui::Label *fineText = nullptr, *jailtimeText = nullptr;
  engine::Handle<ShPlayer> player;
  ui::Image* starsImage = nullptr;

  void BuildTemplate() override;
  void Initialize(ShPlayer* shown);
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

class HealthMenu : public GameListMenu {
 public:
  engine::Handle<ShPlayer> player;
  HealthVisual healthVisual;

  void BuildTemplate() override;
  void Initialize(ShPlayer* shown);
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

}  // namespace qw
