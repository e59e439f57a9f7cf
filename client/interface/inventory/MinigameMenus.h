// The minigame menus. The server owns the game and judges every move; the
// menu shows a start overlay (title, rules, start and close), then turns
// each pointer press on the board into a move button whose action menu
// sends the move, and draws the server's answers: growing probe circles
// and bug marks for hacking, coloured attempt lines and a turning keyhole
// for cracking. A local copy of the game record keeps the counters of the
// title and the active flag that gates moves. Board points are in units of
// the board's height from its pivot, y up. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ClientInterface.h"
#include "client/interface/GameMenu.h"
#include "engine/math/Vector.h"
#include "entities/minigames/CrackingGame.h"
#include "entities/minigames/HackingGame.h"

namespace qw {

namespace engine {
class AudioClip;
}

// The start overlay and the board of a minigame menu.
struct MinigamePanel {
  ui::Element* backgroundT = nullptr;
  ui::Element* startMenu = nullptr;
  ui::Label* title = nullptr;
  ui::Label* info = nullptr;
  ui::Button* startButton = nullptr;
  ui::Button* closeButton = nullptr;
  void DestroyStartMenu();
};

// A drawn graphic that a growing routine may outlive (a probe cleared or
// the menu gone): null once the element is gone.
using GraphicRef = std::shared_ptr<ui::Graphic*>;

class MinigameMenu : public GameMenu {
 public:
  // The board's pivot, fractions of its size with y up.
  engine::Vector2 pivot{0.5f, 0.5f};
  std::string infoText;
  MinigamePanel minigamePanel;
  std::shared_ptr<Minigame> game;
  std::shared_ptr<const engine::AudioClip> start, success, fail;

  void BuildTemplate() override;
  void Initialize(const MinigameArgs& args);
  void StartGame();
  void CloseMenu(bool manual) override;
  using Menu::CloseMenu;
  // A press on the board at a screen point: a move button while active.
  virtual void OnPointerPressed(engine::Vector2 screen);
  virtual void UpdateTitleText() = 0;
  virtual void GameOver(bool successful);

  // Board units from and to the screen (y up on the board).
  engine::Vector2 ScreenToNormal(engine::Vector2 screen) const;
  engine::Vector2 NormalToLocal(engine::Vector2 normal) const;
  float NormaltoScreen(float length) const;

 protected:
  // The move button of the kind.
  virtual class ClButton* MakeMoveButton(engine::GameObject& object) = 0;
  void Play(const std::shared_ptr<const engine::AudioClip>& clip) const;
  void SetTitle(const std::string& text, bool red);
  // A graphic on a board layer, its points in the board's own pixels.
  GraphicRef AddGraphic(ui::Element& layer, ui::Graphic::Shape shape);
  ui::Element* AddLayer(const std::string& name);
  ui::Element* keyholeT = nullptr;
};

class HackingMenu : public MinigameMenu {
 public:
  std::shared_ptr<HackingGame> hackingGame;
  ui::Element *clearedT = nullptr, *probesT = nullptr, *bugsT = nullptr;
  std::shared_ptr<const engine::AudioClip> ping, defuse;
  // The drawn circle of each local probe, by its place in hackingGame->probes.
  std::vector<GraphicRef> probeCircles;
  std::vector<GraphicRef> bugMarks;

  HackingMenu();
  void BuildTemplate() override;
  void Initialize(const MinigameArgs& args);
  void PlaceProbe(engine::Vector2 screen);
  void PlaceMark(engine::Vector2 screen);
  void RecievedProbe(engine::Vector2 point, float distance, bool discovered, uint8_t probeID);
  void RecievedMark(engine::Vector2 point, const std::vector<uint8_t>& revealed);
  void UpdateTitleText() override;
  void GameOver(bool successful) override;
  // After a lost game: the undiscovered bugs the server revealed.
  void ShowBugs(const std::vector<engine::Vector2>& points);
  GraphicRef SpawnObject(bool isBug, engine::Vector2 point, float size);

 protected:
  ClButton* MakeMoveButton(engine::GameObject& object) override;

 private:
  engine::Routine SmoothSize(GraphicRef circle, float finalSize);
  void Fill(size_t probe);
};

class CrackingMenu : public MinigameMenu {
 public:
  std::shared_ptr<CrackingGame> crackingGame;
  ui::Element* crackAttemptsT = nullptr;
  std::shared_ptr<const engine::AudioClip> crackAttempt;
  std::vector<GraphicRef> attemptLines;
  int keyholeRoutine = 0;

  CrackingMenu();
  void BuildTemplate() override;
  void Initialize(const MinigameArgs& args);
  void CrackAttempt(float angle);
  void ReceivedAttempt(float angle, float accuracy);
  void UpdateTitleText() override;
  // The keyhole's turn in clockwise degrees at seconds after an attempt of
  // that accuracy (0 once it has turned back).
  static float KeyholeTurn(float accuracy, float seconds);
  static engine::Vector4 AttemptColor(float accuracy);
  GraphicRef SpawnObject(float angle, float length, ui::Color color);
  ui::Element* keyhole() const { return keyholeT; }

 protected:
  ClButton* MakeMoveButton(engine::GameObject& object) override;

 private:
  engine::Routine SmoothSize(GraphicRef line, float angle, float length, ui::Color color);
  engine::Routine TurnKeyhole(float accuracy);
};

// The move buttons: a spot on the board whose action menu opens at once.
class ClHackingButton : public ClTempButton, public ClientReach {
 public:
  engine::Vector2 at;  // the press on the screen
  void BuildTemplate(ui::Element& parent) override;
  void RefreshActions() override;
  HackingMenu* GetHackingMenu() const;
};

class ClCrackingButton : public ClTempButton, public ClientReach {
 public:
  engine::Vector2 at;
  float solution = 0;
  GraphicRef lineGraphic;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  CrackingMenu* GetCrackingMenu() const;

 protected:
  void OnDestroy() override;
};

}  // namespace qw
