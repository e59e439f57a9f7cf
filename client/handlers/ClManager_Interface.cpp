// The handlers of the server messages that put something in front of the
// player: game messages and chat lines, the registration prompt and its
// refusal, the dialogs a server opens, the text panel, the counter and the
// timer. Each hands the decoded fields, typed, to the client interface;
// without one they are dropped.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

template <class Args, class M>
void FillHead(Args& args, const M& m) {
  args.xMin = m.xMin;
  args.yMin = m.yMin;
  args.xMax = m.xMax;
  args.yMax = m.yMax;
  args.menuID = m.menuID.str();
}

}  // namespace

void ClManager::GameMessageHandler(const msg::cl::GameMessage& m) { ShowGameMessage(m.text.str()); }

void ClManager::GlobalChatMessage(const msg::cl::GlobalChatMessage& m) {
  // Only a player speaks; a line from any other ID is dropped.
  auto* player = dynamic_cast<ShPlayer*>(EntityCollections::FindByID(m.speakerID));
  if (!player) return;
  ShowChatMessage(ClPlayer::ShownName(*player), m.text.str());
}

void ClManager::RegisterMenuHandler(const msg::cl::RegisterMenu& m) {
  ShManager* sh = Shared();
  SceneManager* sm = SceneMgr();
  if (!sh || !sm) return;
  sh->skinPrefabs.clear();
  for (size_t i = 0; i < m.skins.size(); ++i) {
    std::string name(m.skins[i]);
    if (auto t = sm->GetEntity(name, "Quenwick.Entities.ShPlayer"))
      sh->skinPrefabs.push_back(std::move(t));
    else
      Util::WarnSkinNotFound(name);
  }
  SetStatus("Register or log in");
  if (ui) ui->ShowRegisterMenu();
}

void ClManager::RegisterFailHandler(const msg::cl::RegisterFail& m) {
  ShowGameMessage(m.message.str());
  if (ui) ui->RegisterFail();
}

void ClManager::TextMenuHandler(const msg::cl::TextMenu& m) {
  TextMenuArgs a;
  FillHead(a, m);
  a.title = m.title.str();
  a.text = m.text.str();
  if (ui) ui->ShowTextMenu(a);
}

void ClManager::OptionMenuHandler(const msg::cl::OptionMenu& m) {
  OptionMenuArgs a;
  FillHead(a, m);
  a.title = m.title.str();
  a.targetID = m.targetID;
  a.options = m.options.str();
  a.actions = m.actions.str();
  if (ui) ui->ShowOptionMenu(a);
}

void ClManager::InputMenuHandler(const msg::cl::InputMenu& m) {
  InputMenuArgs a;
  FillHead(a, m);
  a.title = m.title.str();
  a.targetID = m.targetID;
  a.contentType = m.contentType;
  a.characterLimit = m.characterLimit;
  if (ui) ui->ShowInputMenu(a);
}

void ClManager::ShowTextPanelHandler(const msg::cl::ShowTextPanel& m) {
  if (ui) ui->ShowTextPanel(m.menuID.str(), m.text.str(), m.options.str());
}

void ClManager::DestroyTextPanelHandler(const msg::cl::DestroyTextPanel& m) {
  if (ui) ui->DestroyTextPanel(m.menuID.str());
}

void ClManager::CounterHandler(const msg::cl::Counter& m) {
  if (ui) ui->Counter(m.count);
}

void ClManager::StopCounterHandler(const msg::cl::StopCounter&) {
  if (ui) ui->StopCounter();
}

void ClManager::ShowTimerHandler(const msg::cl::ShowTimer& m) {
  if (ui) ui->ShowTimer(m.seconds);
}

void ClManager::DestroyTimerHandler(const msg::cl::DestroyTimer&) {
  if (ui) ui->DestroyTimer();
}

void ClManager::DestroyMenuHandler(const msg::cl::DestroyMenu& m) {
  DestroyCurrentMenu(m.menuID.str());
}

void ClManager::OpenURLHandler(const msg::cl::OpenURL& m) {
  if (ui) ui->ShowOpenURLMenu({m.url.str(), m.title.str()});
}

}  // namespace qw
