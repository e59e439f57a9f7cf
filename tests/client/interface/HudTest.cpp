// The heads-up display, the crime and health menus, the vote panels and the
// missions menu on a headless client with the interface: the texts and
// bars, the map panel's switch, the menus' rows and totals, one vote per
// panel and its time-out, and the exact requests they send.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "client/interface/Hud.h"
#include "client/interface/RecordMenus.h"
#include "client/interface/VotePanels.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Window.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/time/Time.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "foundation/messages/ToClientVotes.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// Feeds a connected headless client with server packets, scripted keys and direct calls, then
// reads the widgets and the packets it sends. HudFixture starts the client with this window and
// connects it; AddPlayer then delivers players as the server would, and the arrival of the local
// one starts the display, so it comes before any use of Hud(). A callback in `next` runs in one
// poll and is dropped. Tests that depend on seconds also hold a HeldClock, which replaces the
// global clock until it is destroyed.
class ScriptedWindow final : public engine::Window {
 public:
  std::function<void(engine::InputState&)> next;
  int width() const override { return 800; }
  int height() const override { return 600; }
  bool hasGraphics() const override { return false; }
  void PollEvents(engine::InputState& input) override {
    input.BeginFrame();
    if (auto events = std::exchange(next, nullptr)) events(input);
  }
  void SwapBuffers() override {}
  void SetTitle(const std::string&) override {}
};

// The clock stands still unless a test moves it: a slow frame would count
// a panel's seconds down.
struct HeldClock {
  // Starts at the present real time, so the switch itself does not make the game's time jump.
  std::shared_ptr<engine::SimulatedClock> clock =
      std::make_shared<engine::SimulatedClock>(engine::Time::Get().RealtimeNow());
  HeldClock() { engine::Time::Get().UseClock(clock); }
  // The clock is global, so the running one is put back; otherwise later tests would wait on a
  // clock that stands still.
  ~HeldClock() { engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>()); }
};

struct HudFixture : test::InterfaceFixture {
  ScriptedWindow* window = nullptr;
  HudFixture() {
    auto owned = std::make_unique<ScriptedWindow>();
    window = owned.get();
    manager = &Start(std::move(owned));
    Connect();
  }
  // Goes through the packet handler, so the client does all it does for a player arriving from the
  // server. Returns null when no player with that id came out of it, which the tests check first.
  ShPlayer* AddPlayer(int32_t id, bool local, const std::string& name) {
    struct FromServer : test::ByteBuilder<FromServer> {
      explicit FromServer(ClPacket id) : ByteBuilder(id) {}
      FromServer& Bool(bool v) { return Byte(v ? 1 : 0); }
    };
    // The fields are read back by position, so their order and widths have to match the client's
    // reader. The name is sent twice.
    Receive(FromServer(ClPacket::AddEntity)
                .Int(Util::GetPrefabIndex("Citizen"))
                .Int(id)
                .Str("{}")
                .Bool(true)
                .Bool(local)
                .Str(name)
                .Str(name)
                .Byte(0)
                .Str("")
                .b);
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  HUD& Hud() { return *ui().hud; }
  // One frame with the key down and one with it up, so the next press of the same key counts as a
  // new one.
  void PressKey(engine::Key k) {
    window->next = [k](engine::InputState& in) { in.SetKey(k, true); };
    Frames();
    window->next = [k](engine::InputState& in) { in.SetKey(k, false); };
    Frames();
  }
  std::vector<std::string> GameMessages() {
    std::vector<std::string> out;
    for (const auto& c : ui().gameMessageBox->children())
      if (auto* l = dynamic_cast<ui::Label*>(c.get()); l && !l->destroyed())
        out.push_back(l->VisibleText());
    return out;
  }
};

// For values that went through float arithmetic, such as 1 - 0.4, where an exact comparison could
// fail.
bool Near(float a, float b) { return std::abs(a - b) < 1e-4f; }

TEST(Hud, TheLinesReadAsThePlayerSeesThem) {
  // Ranks count from 0 but are shown from 1, so rank 4 reads as 5.
  EXPECT_EQ(HUD::JobLine("Citizen", 0), "Citizen 1") << "rank 0 shows as 1";
  EXPECT_EQ(HUD::JobLine("Police", 4), "Police 5");
  EXPECT_EQ(HUD::ExperienceLine(7), "7/25");
  EXPECT_EQ(HUD::MessagesLine(3), "3 Msg");
  EXPECT_EQ(HUD::MessagesLine(0), "");
  EXPECT_EQ(HUD::MessagesLine(-2), "");
}

TEST(Hud, StartsWithTheLocalPlayerAndShowsItsState) {
  HudFixture f;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ASSERT_TRUE(me);
  ASSERT_TRUE(f.ui().hud) << "the display starts when the local player arrives";
  HUD& hud = f.Hud();
  f.Frames(1);
  EXPECT_TRUE(hud.root->active) << "shown when made";
  f.manager->ToggleInterface();
  f.Frames(1);
  EXPECT_FALSE(hud.root->active) << "hidden as a whole";
  f.manager->ToggleInterface();
  f.Frames(1);
  EXPECT_TRUE(hud.root->active);
  EXPECT_EQ(hud.experience->text(), std::to_string(me->experience) + "/25");
  // Only the end is compared, so the test does not depend on the job's name.
  EXPECT_EQ(hud.job->text().substr(hud.job->text().size() - 2), " 1");

  // The unread badge, with the alert only for a count above 0.
  f.ui().UpdateMessages(3, true);
  EXPECT_EQ(hud.messages->text(), "3 Msg");
  EXPECT_EQ(hud.alertsPlayed(), 1);
  f.ui().UpdateMessages(0, true);
  EXPECT_EQ(hud.messages->text(), "");
  EXPECT_EQ(hud.alertsPlayed(), 1) << "no alert at 0 even when asked";
  f.ui().UpdateMessages(2, false);
  EXPECT_EQ(hud.alertsPlayed(), 1);

  // The ammunition text hides while blank.
  f.ui().SetPrimaryAmmo("12/30");
  EXPECT_TRUE(hud.ammo->active);
  EXPECT_EQ(hud.ammo->text(), "12/30");
  f.ui().SetPrimaryAmmo("");
  EXPECT_FALSE(hud.ammo->active);

  // Health bar, body picture and stars follow the shared player's changes.
  me->health = me->maxStat / 4;
  f.ui().UpdateHealth();
  // A quarter of the full health gives a bar scaled to 0.25 of its width.
  EXPECT_TRUE(Near(hud.healthVisual.healthBar->scale.x, 0.25f));
  // One injury to the legs has to colour both leg images, checked one by one below.
  me->AddInjury(BodyPart::Legs, BodyEffect::Fracture, 50);
  f.ui().RefreshInjuries();  // what a joined client's player calls after the change
  EXPECT_EQ(hud.healthVisual.legLeftImage->color.g, 0) << "half injured: red";
  EXPECT_EQ(hud.healthVisual.legRightImage->color.r, 1);
  EXPECT_EQ(hud.healthVisual.headImage->color.g, 1) << "the head is unhurt: white";
  f.ui().RefreshCrimes(0.4f);
  // The picture is shifted by what is missing to full: 1 - 0.4 = 0.6. Its width stays 1, so the
  // stars are moved and not squeezed.
  EXPECT_TRUE(Near(hud.starsImage->uvRect.x, 0.6f));
  EXPECT_TRUE(Near(hud.starsImage->uvRect.width, 1));

  // The crosshair pieces grow in width only.
  f.ui().ScaleCrosshairs(2);
  for (ui::Image* c : hud.crosshairs) {
    EXPECT_EQ(c->sizeDelta.x, 60);
    EXPECT_EQ(c->sizeDelta.y, 2);
  }
}

TEST(Hud, ANeedWarnsOnceAsItFallsToTheWarningLevelAndAgainAfterRising) {
  HudFixture f;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ShPlayer* other = f.AddPlayer(8, false, "bob");
  ASSERT_TRUE(me && other);
  HealthVisual& view = f.Hud().healthVisual;
  std::vector<std::string> shown;
  // Replaces the display's message output, so the warnings land in `shown` in the order they are
  // given.
  view.showMessage = [&](const std::string& t) { shown.push_back(t); };
  // The warning level is 0.25 and counts as reached. 0.3 is above it; 0.2 crosses it and warns;
  // 0.1 was already below and stays silent; 0.26 rises above it; 0.25 falls to it and warns again.
  // That makes two messages for five steps.
  const float steps[] = {0.3f, 0.2f, 0.1f, 0.26f, 0.25f};
  for (float level : steps) view.UpdateStat(1, level);
  EXPECT_EQ(shown, (std::vector<std::string>{"You're thirsty, get something to drink",
                                             "You're thirsty, get something to drink"}));
  EXPECT_TRUE(Near(me->stats[1], 0.25f));
  EXPECT_TRUE(Near(view.stats[1]->scale.x, 0.25f));

  // Another player's view never warns.
  shown.clear();
  // Binds the same view to the other player. The fall from 0.3 to 0.1 would warn for the local
  // player, so the silence comes from whose view it is.
  view.Initiailize(other);
  view.UpdateStat(0, 0.3f);
  view.UpdateStat(0, 0.1f);
  EXPECT_TRUE(shown.empty());
}

TEST(Hud, TheFullMapSwitchTakesEffectOnceAndTheMinimapComesBack) {
  HudFixture f;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  HUD& hud = f.Hud();
  EXPECT_FALSE(hud.isFullMap) << "the first switch to the minimap took effect";
  // Copied before the switch, to compare with after the map has gone back.
  const engine::Vector2 mini = hud.minimapRect->anchoredPosition;
  const engine::Vector2 miniSize = hud.minimapRect->sizeDelta;
  ASSERT_TRUE(hud.renderTexture);
  // The texture is as wide as the panel, so the map is drawn at one texel per unit of the panel.
  EXPECT_EQ(hud.renderTexture->width(), static_cast<int>(miniSize.x));
  ASSERT_TRUE(hud.mapCameraT);
  EXPECT_EQ(hud.mapCameraT->localPosition().y, HUD::minimapOffset.y);

  f.ui().ToggleMap();
  ASSERT_TRUE(hud.isFullMap);
  EXPECT_EQ(hud.minimapRect->sizeDelta.x, HUD::mapSize);
  EXPECT_EQ(hud.minimapRect->anchorMin.x, 0.5f);
  EXPECT_EQ(hud.renderTexture->width(), 550);
  EXPECT_EQ(hud.renderTexture->height(), 550);
  EXPECT_EQ(hud.mapCameraT->localPosition().y, HUD::mapOffset.y);
  // Kept only to compare addresses: a repeated switch must not make a new texture.
  const engine::RenderTexture* taken = hud.renderTexture.get();
  hud.SetMapFull(true);
  EXPECT_EQ(hud.renderTexture.get(), taken) << "the second switch does nothing";

  // A camera retarget returns it to the minimap where it was.
  f.ui().ResetCamera();
  EXPECT_FALSE(hud.isFullMap);
  EXPECT_EQ(hud.minimapRect->anchoredPosition.x, mini.x);
  EXPECT_EQ(hud.minimapRect->anchoredPosition.y, mini.y);
  EXPECT_EQ(hud.minimapRect->sizeDelta.x, miniSize.x);
  EXPECT_EQ(hud.renderTexture->width(), static_cast<int>(miniSize.x));
}

// Every placement of the camera resets the display: the camera key brings
// the minimap back and shows the crosshairs only in first person.
TEST(Hud, TheCameraKeyBringsTheMinimapBackAndSetsTheCrosshairs) {
  HudFixture f;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ASSERT_TRUE(me && me->clPlayer);
  HUD& hud = f.Hud();
  ASSERT_FALSE(hud.crosshairs.empty());
  for (int press = 1; press <= 3; ++press) {
    // Opened again in each round, since the press before has closed it.
    f.ui().ToggleMap();
    ASSERT_TRUE(hud.isFullMap);
    f.ui().CycleCamera();
    EXPECT_FALSE(hud.isFullMap) << "press " << press;
    // Worked out from the camera and the player after the press, so the test does not depend on
    // which camera mode comes first. First person alone is not enough: the player also has to be
    // up.
    const bool firstPerson = f.ui().CameraFirstPerson() && me->IsUp();
    EXPECT_EQ(me->clPlayer->FirstPerson(), firstPerson);
    for (ui::Image* c : hud.crosshairs) EXPECT_EQ(c->active, firstPerson) << "press " << press;
  }
}

Offense OffenseOf(const std::string& name, bool needsWitness, float jailtime, bool disguised,
                  float age) {
  // No witness is set here, so an offense that needs one reads as "Gone" until a test fills the
  // handle.
  Offense o(Crime(0, name, needsWitness, 0, jailtime), {}, {}, age);
  o.disguised = disguised;
  return o;
}

TEST(CrimeMenu, RowsTotalsAndTheExpiryOfEachOffense) {
  HudFixture f;
  // Declared after the fixture and so destroyed before it: the running clock is back when the
  // client shuts down. While it is held, an offense aged 10 seconds stays at 10 however slow the
  // frames are.
  HeldClock held;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ShPlayer* bob = f.AddPlayer(8, false, "bob");
  ASSERT_TRUE(me && bob);

  f.ui().ShowCrimeMenu(*me);
  auto* menu = f.Current<CrimeMenu>();
  ASSERT_TRUE(menu);
  {
    // A menu opened in play is drawn over the display, not under it.
    const auto order = f.ui().canvas().Layers();
    // Gives the position in the drawing order, where what comes later is drawn on top.
    const auto at = [&](const ui::Element* e) { return std::find(order.begin(), order.end(), e); };
    ASSERT_TRUE(f.ui().hud);
    EXPECT_LT(at(f.Hud().root), at(menu->root));
  }
  EXPECT_TRUE(menu->buttonList.empty());
  EXPECT_EQ(menu->fineText->text(), "$0");
  EXPECT_EQ(menu->jailtimeText->text(), "00:00");

  me->offenses.push_back(OffenseOf("Theft", true, 90, true, 10));  // witness gone
  me->offenses.push_back(OffenseOf("Murder", false, 3600, false, 0));
  Offense seen = OffenseOf("Assault", true, 30, false, 0);
  seen.witness = engine::Handle<ShPlayer>(bob);
  me->offenses.push_back(seen);
  me->wantedNormalized = 0.6f;
  // The rows are built when the menu is shown, so it is shown again after the offenses were added,
  // and the pointer is fetched anew.
  f.ui().ShowCrimeMenu(*me);
  menu = f.Current<CrimeMenu>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 3u);
  auto row = [&](size_t i) { return dynamic_cast<ClCrimeButton*>(menu->buttonList[i].Get()); };
  ASSERT_TRUE(row(0) && row(1) && row(2));
  EXPECT_EQ(row(0)->crimeLabel->text(), "Theft");
  EXPECT_EQ(row(0)->jailtimeLabel->text(), "01:30");
  EXPECT_EQ(row(0)->expirationLabel->text(), "00:45") << "a quarter of twice the jail time";
  EXPECT_EQ(row(0)->witnessLabel->text(), "Gone");
  EXPECT_EQ(row(0)->disguisedLabel->text(), "Yes");
  EXPECT_EQ(row(1)->jailtimeLabel->text(), "01:00:00") << "an hour shows its hours";
  EXPECT_EQ(row(1)->witnessLabel->text(), "-") << "no witness needed: the template's text";
  EXPECT_EQ(row(1)->disguisedLabel->text(), "No");
  EXPECT_EQ(row(2)->witnessLabel->text(), "bob");
  // The jail times add up to 90 + 3600 + 30 = 3720 seconds, which is 01:02:00 below, and the fine
  // comes to the same number in dollars.
  EXPECT_EQ(menu->fineText->text(), "$3720");
  EXPECT_EQ(menu->jailtimeText->text(), "01:02:00");
  // 1 - 0.6 = 0.4, the same shift as on the display.
  EXPECT_TRUE(Near(menu->starsImage->uvRect.x, 0.4f));

  // The details: when it was committed and what is left, never below 0.
  const size_t before = f.GameMessages().size();
  row(0)->ViewDetails();
  // Ages the offense without moving the clock. At 10 seconds, 45 - 10 leaves 35; at 70 seconds, 45
  // - 70 is below 0 and shows as 00:00.
  row(0)->crimeInfo->offense.commitTime -= 60;  // a minute earlier
  row(0)->ViewDetails();
  const auto lines = f.GameMessages();
  ASSERT_EQ(lines.size(), before + 4);
  EXPECT_EQ(lines[before], "Commited 00:10 ago");
  EXPECT_EQ(lines[before + 1], "Expires in 00:35");
  EXPECT_EQ(lines[before + 2], "Commited 01:10 ago");
  EXPECT_EQ(lines[before + 3], "Expires in 00:00");
}

TEST(HealthMenu, ListsTheShownPlayersInjuriesAndColoursItsBody) {
  HudFixture f;
  ShPlayer* me = f.AddPlayer(7, true, "me");
  ShPlayer* bob = f.AddPlayer(8, false, "bob");
  ASSERT_TRUE(me && bob);
  // The local player gets a head injury that bob lacks, so a menu showing the wrong body would
  // colour the head and list another part.
  me->AddInjury(BodyPart::Head, BodyEffect::Pain, 100);
  bob->AddInjury(BodyPart::Legs, BodyEffect::Fracture, 100);
  bob->AddInjury(BodyPart::Chest, BodyEffect::Bloodloss, 25);
  f.ui().ShowHealthMenu(*bob);
  auto* menu = f.Current<HealthMenu>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 2u);
  auto* first = dynamic_cast<ClInjuryButton*>(menu->buttonList[0].Get());
  auto* second = dynamic_cast<ClInjuryButton*>(menu->buttonList[1].Get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->partLabel->text(), "Legs");
  EXPECT_EQ(first->injuryLabel->text(), "Fracture");
  EXPECT_EQ(first->amountLabel->text(), "100%");
  EXPECT_EQ(second->partLabel->text(), "Chest");
  EXPECT_EQ(second->injuryLabel->text(), "Bloodloss");
  EXPECT_EQ(second->amountLabel->text(), "25%");
  // Bob's body, not the local player's.
  const HealthVisual& v = menu->healthVisual;
  // The colours follow the amounts as fractions: 100 percent is 1 and 25 percent is 0.25.
  const engine::Color legs = Util::FractionToColor(1), chest = Util::FractionToColor(0.25f);
  EXPECT_EQ(v.legLeftImage->color.r, legs.r);
  EXPECT_EQ(v.legRightImage->color.g, legs.g);
  EXPECT_TRUE(Near(v.chestImage->color.g, chest.g));
  EXPECT_EQ(v.headImage->color.g, 1) << "bob's head is unhurt";
}

// Keeps only vote packets, since the client also sends others while frames run. It empties the
// sent list, so a second call sees only what was sent after the first.
std::vector<std::vector<uint8_t>> Votes(test::InterfaceFixture& f) {
  std::vector<std::vector<uint8_t>> out;
  for (auto& p : f.TakeSent())
    if (!p.empty() && (p[0] == static_cast<uint8_t>(SvPacket::VoteYes) ||
                       p[0] == static_cast<uint8_t>(SvPacket::VoteNo) ||
                       p[0] == static_cast<uint8_t>(SvPacket::StartVote)))
      out.push_back(p);
  return out;
}

TEST(VotePanel, ShowsTenSecondsAndClosesItselfWithoutAVote) {
  HudFixture f;
  HeldClock held;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  ASSERT_TRUE(f.AddPlayer(8, false, "bob"));
  // No menu may be open here, or the pointer check below would answer for that menu and not for
  // the vote.
  f.ui().CloseCurrentMenu(true);
  f.Frames(1);
  // The first number picks the kind of vote: 1 is a kick, with the player's id after it, and 0 is
  // a mission, with its index after it.
  f.Receive(msg::cl::StartVote{1, 8});
  VotePanel* panel = f.ui().votePanel.Get();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(f.ui().HasVotePanel());
  EXPECT_EQ(panel->voteText->text(), "Kick bob");
  EXPECT_EQ(panel->timerText->text(), "10") << "at once";
  EXPECT_EQ(panel->yesResult->text(), "0\n(PgUp)");
  EXPECT_EQ(panel->noResult->text(), "0\n(PgDn)");
  EXPECT_FALSE(f.ui().PointerWanted()) << "a vote does not take the pointer from the game";
  f.Receive(msg::cl::VoteUpdate{3, 1});
  EXPECT_EQ(panel->yesResult->text(), "3\n(PgUp)");
  EXPECT_EQ(panel->noResult->text(), "1\n(PgDn)");

  held.clock->Advance(4.5);
  f.Frames(2);
  // 10 - 4.5 = 5.5 seconds are left, and the text shows the whole seconds.
  EXPECT_EQ(panel->timerText->text(), "5");
  // A second vote replaces the panel and restarts its ten seconds.
  f.Receive(msg::cl::StartVote{0, 2});
  f.Frames(1);
  VotePanel* mission = f.ui().votePanel.Get();
  ASSERT_TRUE(mission);
  // The old panel's pointer is only compared, since the panel has been replaced.
  ASSERT_NE(mission, panel);
  EXPECT_EQ(mission->voteText->text(), "Prison Brawl");
  EXPECT_EQ(mission->timerText->text(), "10");
  EXPECT_EQ(mission->yesResult->text(), "0\n(PgUp)");
  // Had the first vote's 4.5 seconds still counted, the panel would be gone by now. 0.1 seconds
  // are left, so it shows 0 but is still open; the next 0.2 take it past ten.
  held.clock->Advance(9.9);
  f.Frames(2);
  EXPECT_TRUE(f.ui().HasVotePanel());
  EXPECT_EQ(f.ui().votePanel->timerText->text(), "0");
  held.clock->Advance(0.2);
  f.Frames(2);
  EXPECT_FALSE(f.ui().HasVotePanel()) << "gone at ten seconds";
  f.Receive(msg::cl::VoteUpdate{1, 1});  // ignored without a panel
  EXPECT_TRUE(Votes(f).empty());
}

TEST(VotePanel, TakesOneVoteByButtonOrKey) {
  HudFixture f;
  HeldClock held;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  // No player has the id 99, so there is no name to put into the text.
  f.Receive(msg::cl::StartVote{1, 99});
  VotePanel* panel = f.ui().votePanel.Get();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->voteText->text(), "Vote") << "an unknown player keeps the template's text";
  f.Frames(1);
  // Drops what was sent before the click, so only the vote is compared.
  f.TakeSent();
  panel->noButton->Click();
  EXPECT_EQ(Votes(f), (std::vector<std::vector<uint8_t>>{{61}}));
  EXPECT_FALSE(panel->yesButton->interactable);
  EXPECT_FALSE(panel->noButton->interactable);
  // The keys are a second way to vote, so the one-vote rule has to hold for them and not only for
  // the disabled buttons.
  f.PressKey(engine::Key::PageUp);
  f.PressKey(engine::Key::PageDown);
  EXPECT_TRUE(Votes(f).empty()) << "PgUp after No sends nothing";

  // A new vote brings a new panel, which takes one vote again; this time the key comes first.
  f.Receive(msg::cl::StartVote{1, 7});
  f.Frames(1);
  f.TakeSent();
  f.PressKey(engine::Key::PageUp);
  EXPECT_EQ(Votes(f), (std::vector<std::vector<uint8_t>>{{60}}));
  f.PressKey(engine::Key::PageDown);
  EXPECT_TRUE(Votes(f).empty());
}

TEST(VotePanel, AnIndexOutsideTheTablesIsRefused) {
  HudFixture f;
  HeldClock held;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  engine::LogCapture log;
  // Kinds 0 and 1 exist, so 2 is the first past the end; -1 and 1000 lie further out on either
  // side.
  for (int index : {-1, 2, 1000}) f.ui().ShowVotePanel(index, 0);
  EXPECT_FALSE(f.ui().HasVotePanel());
  // The kind is valid but the mission is not: indices run from 0 to 4. The panel still opens, with
  // the template's text, and the log tells why.
  f.ui().ShowVotePanel(0, 5);
  ASSERT_TRUE(f.ui().HasVotePanel());
  EXPECT_EQ(f.ui().votePanel->voteText->text(), "Vote") << "no mission 5";
  bool logged = false;
  for (const std::string& l : log.Lines()) logged |= l.find("No mission 5") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(MissionsMenu, ListsTheFiveMissionsAndStartsAVoteOnOne) {
  HudFixture f;
  ASSERT_TRUE(f.AddPlayer(7, true, "me"));
  // Asked for by the base type, so the name alone has to lead to a MissionsMenu, which the next
  // line checks.
  f.ui().ShowMenu<Menu>("missionsMenu");
  auto* menu = f.Current<MissionsMenu>();
  ASSERT_TRUE(menu);
  std::vector<std::string> names;
  for (auto& b : menu->buttonList)
    names.push_back(dynamic_cast<ClMissionButton*>(b.Get())->missionLabel->text());
  EXPECT_EQ(names, (std::vector<std::string>{"Battle Royale", "Last Man Standing", "Prison Brawl",
                                             "Drunken Prison Brawl", "Street Race"}));
  f.TakeSent();
  dynamic_cast<ClMissionButton*>(menu->buttonList[3].Get())->button->Click();
  // The packet id 59, one byte for the kind (0, a mission), then the row's index 3 as a four-byte
  // integer with its lowest byte first.
  EXPECT_EQ(Votes(f), (std::vector<std::vector<uint8_t>>{{59, 0, 3, 0, 0, 0}}));
  f.Frames(1);
  EXPECT_FALSE(f.ui().currentMenu) << "the menu closes";
}

}  // namespace
}  // namespace qw
