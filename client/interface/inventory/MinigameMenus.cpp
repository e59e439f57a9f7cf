/*
 * Runs the client side of two minigames, finding hidden bugs with probes and finding the angle of
 * a lock, while the server judges the moves. A press on the board makes a short-lived move button
 * whose action sends a probe, a mark or an angle. The answers come in through the InterfaceManager
 * methods at the end, which pass them to the open menu; there they are drawn and the counters in
 * the game object are lowered. Initialize must create that object before StartGame sets
 * gameActive, which lets presses through until GameOver clears it. Circles, lines and the keyhole
 * are animated by routines that look up their target again each frame.
 */
#include "client/interface/inventory/MinigameMenus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerMinigames.h"

namespace qw {

namespace {

// Narrowed to float to match the animation arithmetic, which works on differences from a start
// time.
float Now() { return static_cast<float>(engine::Time::Get().time()); }

ui::Color Lerp(ui::Color a, ui::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// A GraphicRef is a shared cell holding a plain pointer, so all its holders see the change when
// Fill swaps the graphic or Drop clears it. The result is null for an empty reference, a cleared
// cell or a destroyed graphic.
ui::Graphic* Get(const GraphicRef& ref) {
  ui::Graphic* g = ref ? *ref : nullptr;
  return g && !g->destroyed() ? g : nullptr;
}

// Clearing the cell also ends a SmoothSize still running on it, because its loop tests Get each
// frame.
void Drop(GraphicRef& ref) {
  if (ui::Graphic* g = Get(ref)) g->Destroy();
  if (ref) *ref = nullptr;
}

}  // namespace

// The panel.

void MinigamePanel::DestroyStartMenu() {
  // The info label and the start button are children of the overlay and go with it, so neither may
  // be used after this call.
  if (startMenu) startMenu->Destroy();
  startMenu = nullptr;
}

// The base.

void MinigameMenu::BuildTemplate() {
  root->SetStretch();
  auto* rect = root->Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {520, 560};
  rect->background = {0.07f, 0.09f, 0.12f, 0.96f};
  minigamePanel.title = rect->Add<ui::Label>("Title");
  minigamePanel.title->SetFixed(12, 10, 440, 26);
  minigamePanel.closeButton = rect->Add<ui::Button>("Close", "X", [this] { CloseMenu(); });
  minigamePanel.closeButton->anchorMin = minigamePanel.closeButton->anchorMax = {1, 0};
  minigamePanel.closeButton->pivot = {1, 0};
  minigamePanel.closeButton->anchoredPosition = {-8, 8};
  minigamePanel.closeButton->sizeDelta = {28, 26};
  auto* board = rect->Add<ui::Element>("Board");
  board->anchorMin = board->anchorMax = {0.5f, 0};
  board->pivot = {0.5f, 0};
  board->anchoredPosition = {0, 44};
  // The board is square, and CrackingMenu's ring is centred with fixed numbers taken from this
  // size, so a change here has to be made there too.
  board->sizeDelta = {500, 500};
  board->background = {0.03f, 0.05f, 0.07f, 1};
  board->onPointer = [this](ui::PointerEvent& e) {
    // Only the press of button 0 is a move; other events pass without being marked as used.
    if (e.type != ui::PointerEvent::Type::Down || e.button != 0) return;
    e.used = true;
    OnPointerPressed(e.position);
  };
  minigamePanel.backgroundT = board;
  // Added last and stretched over the whole panel, the overlay covers the board and the X button
  // until the game starts, which is why it has a Close button of its own.
  auto* overlay = rect->Add<ui::Element>("StartMenu");
  overlay->SetStretch();
  overlay->background = {0, 0, 0, 0.8f};
  minigamePanel.startMenu = overlay;
  minigamePanel.info = overlay->Add<ui::Label>("Info");
  minigamePanel.info->SetFixed(40, 120, 440, 220);
  minigamePanel.startButton = overlay->Add<ui::Button>("Start", "Start", [this] { StartGame(); });
  minigamePanel.startButton->SetFixed(160, 380, 200, 40);
  auto* back = overlay->Add<ui::Button>("Back", "Close", [this] { CloseMenu(); });
  back->SetFixed(160, 430, 200, 34);
}

ui::Element* MinigameMenu::AddLayer(const std::string& name) {
  auto* layer = minigamePanel.backgroundT->Add<ui::Element>(name);
  layer->SetStretch();
  // The layers cover the whole board and would otherwise take the presses meant for its onPointer.
  layer->raycastTarget = false;
  return layer;
}

// The derived menus call this before they create their game, so game is not yet set for this menu
// while it runs.
void MinigameMenu::Initialize(const MinigameArgs& args) {
  minigamePanel.title->SetText(args.title);
  minigamePanel.info->SetText(infoText);
  Menu::Initialize();
}

void MinigameMenu::StartGame() {
  minigamePanel.DestroyStartMenu();
  if (game) game->gameActive = true;
  Play(start);
  // The title is built from the derived menu's game object, so Initialize must have finished
  // before the game can start.
  UpdateTitleText();
}

void MinigameMenu::CloseMenu(bool manual) {
  // Sent on every close made through here, including one before the start or after the end of a
  // game, and before DestroyMenu takes the menu down.
  if (ui) clManager().Send(Channel::Reliable, msg::sv::MinigameStop{});
  DestroyMenu(manual);
}

void MinigameMenu::OnPointerPressed(engine::Vector2 screen) {
  // Presses before StartGame and after GameOver are ignored here.
  if (!game || !game->gameActive || !host) return;
  engine::GameObject* o = gameObject()->scene()->CreateObject("MoveButton", transform());
  ClButton* b = MakeMoveButton(*o);
  b->host = host;
  host->Adopt(*b);
  // The position has to be set before BuildTemplate, which places the spot by it, and before
  // Initialize, where the cracking button derives its angle from it.
  if (auto* h = dynamic_cast<ClHackingButton*>(b)) h->at = screen;
  if (auto* c = dynamic_cast<ClCrackingButton*>(b)) c->at = screen;
  b->BuildTemplate(*minigamePanel.backgroundT);
  auto info = std::make_shared<ButtonInfo>();
  info->parent = minigamePanel.backgroundT;
  b->Initialize(info);
}

void MinigameMenu::GameOver(bool successful) {
  SetTitle(successful ? "SUCCESS" : "FAILED", false);
  Play(successful ? success : fail);
  // Only new presses are stopped; the board stays open, so ShowBugs can still draw on it
  // afterwards.
  if (game) game->gameActive = false;
}

engine::Vector2 MinigameMenu::ScreenToNormal(engine::Vector2 screen) const {
  const ui::Rect& r = minigamePanel.backgroundT->rect();
  // A board that has not been laid out has no height, and dividing by it would give no usable
  // point.
  if (r.height <= 0) return {0, 0};
  const float px = r.x + pivot.x * r.width, py = r.y + (1 - pivot.y) * r.height;
  // Both axes are divided by the height, so angles and distances are not distorted, and y is
  // turned to point up. On a 500 by 500 board at (100, 50), the screen point (350, 175) becomes
  // (0.5, 0.75) with pivot (0, 0), and (0, 0.25) with pivot (0.5, 0.5).
  return {(screen.x - px) / r.height, (py - screen.y) / r.height};
}

// Undoes ScreenToNormal but leaves out the board's own position, since graphics are placed within
// layers that fill the board. With pivot (0, 0) and a 500 by 500 board, (0.5, 0.75) becomes (250,
// 125).
engine::Vector2 MinigameMenu::NormalToLocal(engine::Vector2 normal) const {
  const ui::Rect& r = minigamePanel.backgroundT->rect();
  return {pivot.x * r.width + normal.x * r.height, (1 - pivot.y) * r.height - normal.y * r.height};
}

float MinigameMenu::NormaltoScreen(float length) const {
  return length * minigamePanel.backgroundT->rect().height;
}

void MinigameMenu::Play(const std::shared_ptr<const engine::AudioClip>& clip) const {
  // Without an audio output or a clip the game simply goes on in silence.
  if (engine::AudioOutput* out = ClManager::platform().audio; out && clip)
    out->Play(clip, {}, false, 1, false);
}

void MinigameMenu::SetTitle(const std::string& text, bool red) {
  minigamePanel.title->SetText(text);
  minigamePanel.title->color = red ? ui::Color{1, 0, 0, 1} : ui::Color{1, 1, 1, 1};
}

GraphicRef MinigameMenu::AddGraphic(ui::Element& layer, ui::Graphic::Shape shape) {
  auto* g = layer.Add<ui::Graphic>("Graphic", shape);
  g->SetStretch();
  // The new cell is what the routines and the lists share, so a later swap of the graphic reaches
  // both.
  return std::make_shared<ui::Graphic*>(g);
}

// Hacking.

HackingMenu::HackingMenu() {
  // The board runs from its lower left corner, a unit square like the
  // server's.
  pivot = {0, 0};
  infoText =
      "Find the hidden bugs. A probe shows how far the nearest bug is; mark a bug where the "
      "circles meet. Every mark in the wrong place ends the game.";
  start = engine::AudioClip::Tone("MinigameStart", 660, 0.12f, 0.3f);
  success = engine::AudioClip::Tone("MinigameSuccess", 880, 0.4f, 0.3f);
  fail = engine::AudioClip::Tone("MinigameFail", 160, 0.5f, 0.3f);
  ping = engine::AudioClip::Tone("HackingPing", 1320, 0.06f, 0.25f);
  defuse = engine::AudioClip::Tone("HackingDefuse", 520, 0.2f, 0.3f);
}

void HackingMenu::BuildTemplate() {
  MinigameMenu::BuildTemplate();
  // The order of adding sets what lies on top: filled discs at the bottom, open probe circles over
  // them, bug marks above both.
  clearedT = AddLayer("Cleared");
  probesT = AddLayer("Probes");
  bugsT = AddLayer("Bugs");
}

void HackingMenu::Initialize(const MinigameArgs& args) {
  MinigameMenu::Initialize(args);
  ShPlayer* local = ui ? clManager().myPlayer.Get() : nullptr;
  hackingGame = std::make_shared<HackingGame>(local, args.targetID, args.menuData, args.optionID,
                                              args.difficulty);
  // Both pointers hold the same object: the base uses game for gameActive, this class uses
  // hackingGame for probes and counters.
  game = hackingGame;
}

ClButton* HackingMenu::MakeMoveButton(engine::GameObject& object) {
  return object.AddComponent<ClHackingButton>();
}

// Nothing is drawn here; the circle appears when the answer reaches RecievedProbe.
void HackingMenu::PlaceProbe(engine::Vector2 screen) {
  if (ui) clManager().Send(Channel::Reliable, msg::sv::HackingProbe{ScreenToNormal(screen)});
}

void HackingMenu::PlaceMark(engine::Vector2 screen) {
  if (ui) clManager().Send(Channel::Reliable, msg::sv::HackingMark{ScreenToNormal(screen)});
}

void HackingMenu::RecievedProbe(engine::Vector2 point, float distance, bool discovered,
                                uint8_t probeID) {
  auto probe = std::make_unique<HackingProbe>();
  probe->location = point;
  probe->probeID = probeID;
  // The probes list and probeCircles grow together in this method, and Fill relies on the same
  // index meaning the same probe in both.
  hackingGame->probes.push_back(std::move(probe));
  probeCircles.push_back(SpawnObject(false, point, distance));
  // The circle just added is the last one, so its index is the size less one.
  if (discovered) Fill(probeCircles.size() - 1);
  Play(ping);
  --hackingGame->probesLeft;
  UpdateTitleText();
}

void HackingMenu::RecievedMark(engine::Vector2 point, const std::vector<uint8_t>& revealed) {
  bugMarks.push_back(SpawnObject(true, point, HackingGame::hitDistance));
  // The revealed list holds probe ids, not positions, so each probe is looked up in it. With ids
  // 4, 7 and 9 on the board, a list of 9 and 4 fills circles 0 and 2.
  for (size_t i = 0; i < hackingGame->probes.size(); ++i)
    if (std::find(revealed.begin(), revealed.end(), hackingGame->probes[i]->probeID) !=
        revealed.end())
      Fill(i);
  Play(defuse);
  --hackingGame->bugsLeft;
  UpdateTitleText();
}

void HackingMenu::Fill(size_t probe) {
  // The cleared disc goes to the layer under the open probes.
  GraphicRef& ref = probeCircles[probe];
  ui::Graphic* old = Get(ref);
  // A circle already on the cleared layer has been filled before, so a probe revealed twice is not
  // rebuilt.
  if (!old || old->parent() == clearedT) return;
  auto* disc = clearedT->Add<ui::Graphic>("Graphic", ui::Graphic::Shape::Circle);
  disc->SetStretch();
  // The disc takes over the radius reached so far, so a circle filled while it is still growing
  // does not jump.
  disc->points = old->points;
  disc->radius = old->radius;
  disc->filled = true;
  disc->color = {0.1f, 0.2f, 0.3f, 1};
  // With the old circle gone, the cell is pointed at the disc, and a SmoothSize still running on
  // it goes on growing the disc instead.
  old->Destroy();
  *ref = disc;
}

GraphicRef HackingMenu::SpawnObject(bool isBug, engine::Vector2 point, float size) {
  GraphicRef ref = AddGraphic(isBug ? *bugsT : *probesT, ui::Graphic::Shape::Circle);
  ui::Graphic* g = *ref;
  g->points = {NormalToLocal(point)};
  g->radius = 0;
  g->filled = isBug;
  g->thickness = 2;
  g->color = isBug ? ui::Color{1, 0.2f, 0.2f, 1} : ui::Color{0.3f, 0.85f, 1, 1};
  StartRoutine(SmoothSize(ref, 2 * size));
  return ref;
}

// The reference is taken by value so that the routine owns a share of the cell across its
// suspensions; a reference to the caller's variable would dangle.
engine::Routine HackingMenu::SmoothSize(GraphicRef circle, float finalSize) {
  const float t0 = Now(), end = t0 + 0.5f;
  while (Get(circle) && Now() < end) {
    // The factor is twice the elapsed time, so the circle has half its size after 0.25 seconds and
    // all of it after 0.5.
    Get(circle)->radius = NormaltoScreen(finalSize * std::clamp(2 * (Now() - t0), 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
  // The last frame in the loop seldom falls exactly on the end time, so the final radius is set
  // once more here.
  if (ui::Graphic* g = Get(circle)) g->radius = NormaltoScreen(finalSize) + 1;
}

void HackingMenu::UpdateTitleText() {
  SetTitle(std::to_string(hackingGame->bugsLeft) + " Bugs Left - " +
               std::to_string(hackingGame->probesLeft) + " Probes Left",
           hackingGame->probesLeft < 6);
}

void HackingMenu::GameOver(bool successful) { MinigameMenu::GameOver(successful); }

// Draws the positions as marks without lowering bugsLeft, as these bugs were not found by the
// player.
void HackingMenu::ShowBugs(const std::vector<engine::Vector2>& points) {
  for (engine::Vector2 p : points)
    bugMarks.push_back(SpawnObject(true, p, HackingGame::hitDistance));
}

// Cracking.

CrackingMenu::CrackingMenu() {
  infoText =
      "Find the angle that opens the lock. Press on the dial in a direction: the closer the "
      "attempt, the greener its line and the further the keyhole turns.";
  start = engine::AudioClip::Tone("MinigameStart", 660, 0.12f, 0.3f);
  success = engine::AudioClip::Tone("MinigameSuccess", 880, 0.4f, 0.3f);
  fail = engine::AudioClip::Tone("MinigameFail", 160, 0.5f, 0.3f);
  crackAttempt = engine::AudioClip::Tone("CrackAttempt", 240, 0.08f, 0.3f);
}

void CrackingMenu::BuildTemplate() {
  MinigameMenu::BuildTemplate();
  // The dial's pivot is the keyhole's centre, in the middle of the board.
  auto* dial = AddLayer("Dial");
  auto* ring = dial->Add<ui::Graphic>("Ring", ui::Graphic::Shape::Circle);
  ring->SetStretch();
  ring->points = {{250, 250}};
  ring->radius = 110;
  ring->filled = false;
  ring->thickness = 3;
  ring->color = {0.5f, 0.55f, 0.6f, 1};
  crackAttemptsT = AddLayer("Attempts");
  // Added to the board after the attempts layer, so the keyhole stays visible over lines that all
  // start at its centre.
  keyholeT = minigamePanel.backgroundT->Add<ui::Element>("Keyhole");
  keyholeT->anchorMin = keyholeT->anchorMax = {0.5f, 0.5f};
  keyholeT->sizeDelta = {26, 70};
  keyholeT->background = {0.85f, 0.75f, 0.3f, 1};
  keyholeT->raycastTarget = false;
}

void CrackingMenu::Initialize(const MinigameArgs& args) {
  MinigameMenu::Initialize(args);
  ShPlayer* local = ui ? clManager().myPlayer.Get() : nullptr;
  crackingGame = std::make_shared<CrackingGame>(local, args.targetID, args.menuData, args.optionID,
                                                args.difficulty);
  game = crackingGame;
}

ClButton* CrackingMenu::MakeMoveButton(engine::GameObject& object) {
  return object.AddComponent<ClCrackingButton>();
}

// The angle is in radians, as std::atan2 gives it in ClCrackingButton::Initialize.
void CrackingMenu::CrackAttempt(float angle) {
  if (ui) clManager().Send(Channel::Reliable, msg::sv::CrackAttempt{angle});
}

engine::Vector4 CrackingMenu::AttemptColor(float accuracy) {
  const ui::Color red{1, 0, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, green{0, 1, 0, 1};
  // Accuracy 0 is red, 0.5 yellow and 1 green. At 0.25 the first blend is half done, giving about
  // (1, 0.46, 0.01); at 0.75 the second is, giving about (0.5, 0.96, 0.01). Values outside 0 to 1
  // are held at the end colours.
  const ui::Color c = accuracy < 0.5f
                          ? Lerp(red, yellow, std::clamp(2 * accuracy, 0.0f, 1.0f))
                          : Lerp(yellow, green, std::clamp(2 * (accuracy - 0.5f), 0.0f, 1.0f));
  return {c.r, c.g, c.b, c.a};
}

void CrackingMenu::ReceivedAttempt(float angle, float accuracy) {
  const engine::Vector4 c = AttemptColor(accuracy);
  // Two routines would both write the keyhole's rotation each frame, so an earlier turn is stopped
  // before the next one starts.
  if (keyholeRoutine) StopRoutine(keyholeRoutine);
  keyholeRoutine = StartRoutine(TurnKeyhole(accuracy));
  attemptLines.push_back(SpawnObject(angle, 100, ui::Color{c.x, c.y, c.z, c.w}));
  Play(crackAttempt);
  crackingGame->attemptsLeft -= 1;
  UpdateTitleText();
}

GraphicRef CrackingMenu::SpawnObject(float angle, float length, ui::Color color) {
  GraphicRef ref = AddGraphic(*crackAttemptsT, ui::Graphic::Shape::Line);
  const engine::Vector2 origin = NormalToLocal({0, 0});
  (*ref)->points = {origin, origin};
  (*ref)->thickness = 3;
  (*ref)->color = color;
  StartRoutine(SmoothSize(ref, angle, length, color));
  return ref;
}

engine::Routine CrackingMenu::SmoothSize(GraphicRef line, float angle, float length,
                                         ui::Color color) {
  const float t0 = Now(), end = t0 + 0.5f;
  // Board y is up, the interface's down.
  const auto tip = [&](float l) {
    const engine::Vector2 o = NormalToLocal({0, 0});
    return engine::Vector2{o.x + std::cos(angle) * l, o.y - std::sin(angle) * l};
  };
  while (Get(line) && Now() < end) {
    ui::Graphic* g = Get(line);
    g->points = {NormalToLocal({0, 0}), tip(length * std::clamp(2 * (Now() - t0), 0.0f, 1.0f))};
    g->thickness = 3;
    g->color = color;
    co_await engine::NextFrame{};
  }
  // Sets the full length in case the last frame of the loop came before the end time.
  if (ui::Graphic* g = Get(line)) {
    g->points = {NormalToLocal({0, 0}), tip(length)};
    g->thickness = 3;
  }
}

// The keyhole turns at 90 degrees a second for d seconds and back for as long. Accuracy 0.5 gives
// d = 0.425: the turn peaks at about 38 degrees, is 22.5 at 0.6 seconds and is back at 0 after
// 0.85. Only an accuracy of exactly 1 never turns back, and its angle keeps growing.
float CrackingMenu::KeyholeTurn(float accuracy, float seconds) {
  const float d = std::clamp(accuracy, 0.0f, 1.0f) * 0.65f + 0.1f;
  if (accuracy == 1 || seconds < d) return seconds * 90;
  if (seconds < 2 * d) return (2 * d - seconds) * 90;
  return 0;
}

engine::Routine CrackingMenu::TurnKeyhole(float accuracy) {
  const float t0 = Now();
  // Has to stay the same formula as in KeyholeTurn, or the loop would end before the swing is over
  // or run on past it.
  const float d = std::clamp(accuracy, 0.0f, 1.0f) * 0.65f + 0.1f;
  // Clockwise on the screen: the -90 degrees a second about the view axis.
  while (keyholeT && (accuracy == 1 || Now() < t0 + 2 * d)) {
    keyholeT->rotation = KeyholeTurn(accuracy, Now() - t0);
    co_await engine::NextFrame{};
  }
  if (keyholeT) keyholeT->rotation = 0;
}

void CrackingMenu::UpdateTitleText() {
  SetTitle("Difficulty: " + Util::ToPercent(crackingGame->difficulty) +
               " Attempts Left: " + Util::ToStringSafe(crackingGame->attemptsLeft),
           crackingGame->attemptsLeft <= 2);
}

// The move buttons.

void ClHackingButton::BuildTemplate(ui::Element& parent) {
  auto* spot = parent.Add<ui::Element>("MoveButton");
  const ui::Rect& r = parent.rect();
  // Turns the screen position into one within the board and shifts it by half the spot's size. A
  // press at (350, 175) on a board at (100, 50) gives a 6 by 6 spot at (247, 122), centred on the
  // press.
  spot->SetFixed(at.x - r.x - 3, at.y - r.y - 3, 6, 6);
  spot->background = {1, 1, 1, 0.8f};
  spot->raycastTarget = false;
  buttonTransform = spot;
}

// Looked up at each use rather than stored, because the current menu may have changed between the
// press and the choice of an action.
HackingMenu* ClHackingButton::GetHackingMenu() const {
  return ui ? dynamic_cast<HackingMenu*>(ui->currentMenu.Get()) : nullptr;
}

void ClHackingButton::RefreshActions() {
  // One press offers two actions, probe and mark, under the same button index; either of them uses
  // up the button.
  actions->emplace_back(ButtonIndex::HackingButton, MyCallbackReturnBool{}, MyCallback<>([this] {
                          if (HackingMenu* m = GetHackingMenu()) m->PlaceProbe(at);
                          // Comes last because the callback reads its position through this, and
                          // runs even when the menu is gone so that no spot is left behind.
                          DestroySelf();
                        }));
  actions->emplace_back(ButtonIndex::HackingButton, MyCallbackReturnBool{}, MyCallback<>([this] {
                          if (HackingMenu* m = GetHackingMenu()) m->PlaceMark(at);
                          DestroySelf();
                        }));
}

void ClCrackingButton::BuildTemplate(ui::Element& parent) {
  auto* spot = parent.Add<ui::Element>("MoveButton");
  const ui::Rect& r = parent.rect();
  spot->SetFixed(at.x - r.x - 3, at.y - r.y - 3, 6, 6);
  // The spot gets no background of its own, as the white line made in Initialize shows the press.
  spot->raycastTarget = false;
  buttonTransform = spot;
}

CrackingMenu* ClCrackingButton::GetCrackingMenu() const {
  return ui ? dynamic_cast<CrackingMenu*>(ui->currentMenu.Get()) : nullptr;
}

void ClCrackingButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClTempButton::Initialize(std::move(info));
  CrackingMenu* m = GetCrackingMenu();
  if (!m) return;
  const engine::Vector2 p = m->ScreenToNormal(at);
  // Normal y points up, so angles run counterclockwise from the right, between -pi and pi. A press
  // 100 right of and 100 above the pivot of a 500 high board is (0.2, 0.2) and gives about 0.785.
  // A press exactly on the pivot gives 0.
  solution = std::atan2(p.y, p.x);
  // The distance is turned back into pixels so that the line ends where the press was, about 141
  // long in that example.
  lineGraphic = m->SpawnObject(solution, m->NormaltoScreen(std::hypot(p.x, p.y)), {1, 1, 1, 1});
}

void ClCrackingButton::RefreshActions() {
  actions->emplace_back(ButtonIndex::CrackingButton, MyCallbackReturnBool{}, MyCallback<>([this] {
                          if (CrackingMenu* m = GetCrackingMenu()) m->CrackAttempt(solution);
                          DestroySelf();
                        }));
}

void ClCrackingButton::OnDestroy() {
  // The line lies in the menu's attempts layer, not under this button's spot, so it has to be
  // removed separately.
  Drop(lineGraphic);
  ClTempButton::OnDestroy();
}

// The interface manager's part.

void InterfaceManager::ShowHackingMenu(const MinigameArgs& args) {
  ShowMenu<HackingMenu>("hackingMenu", args);
}

void InterfaceManager::ShowCrackingMenu(const MinigameArgs& args) {
  ShowMenu<CrackingMenu>("crackingMenu", args);
}

void InterfaceManager::HackingProbe(engine::Vector2 location, float distance, bool discovered,
                                    uint8_t probeID) {
  // An answer that arrives after the menu has closed or been replaced by another kind finds no
  // hacking menu and is dropped.
  if (auto* m = dynamic_cast<HackingMenu*>(currentMenu.Get()))
    m->RecievedProbe(location, distance, discovered, probeID);
}

void InterfaceManager::HackingMark(engine::Vector2 location, const std::vector<uint8_t>& revealed) {
  if (auto* m = dynamic_cast<HackingMenu*>(currentMenu.Get())) m->RecievedMark(location, revealed);
}

void InterfaceManager::CrackingAttempt(float solution, float accuracy) {
  if (auto* m = dynamic_cast<CrackingMenu*>(currentMenu.Get()))
    m->ReceivedAttempt(solution, accuracy);
}

void InterfaceManager::MinigameOver(bool won, const std::vector<engine::Vector2>& bugs) {
  auto* m = dynamic_cast<MinigameMenu*>(currentMenu.Get());
  if (!m) return;
  m->GameOver(won);
  // The positions are used only after a lost hacking game; a win or a cracking game ignores them.
  if (auto* hacking = dynamic_cast<HackingMenu*>(m); hacking && !won) hacking->ShowBugs(bugs);
}

}  // namespace qw
