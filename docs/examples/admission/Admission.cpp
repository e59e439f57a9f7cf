// A complete rules module that lets players in: registration of a name not
// taken, login of a stored account whose password matches.
#include <memory>
#include <vector>

#include "server/SvManager.h"
#include "server/plugin/PluginApi.h"

namespace admission {

class CitizenJob : public qw::Job {};

class AdmissionPlugin : public qw::Plugin {
 public:
  AdmissionPlugin() {
    Info = qw::PluginInfo("Admission", "admission", "Registers and logs players in");
    // A new character takes the first job of the server's list.
    JobsAdditive = qw::JobList{std::make_shared<qw::JobInfo>(
        qw::JobType::Of<CitizenJob>(), "Citizen", "Walks about", qw::CharacterType::Human,
        /*maxCount*/ 0, qw::GroupIndex::Citizen, /*attackLevel*/ 0, qw::ColorStruct{1, 1, 1},
        /*spawnRate*/ 1.0f, /*poolSize*/ 0, std::vector<qw::Transports>{},
        std::vector<qw::Upgrades>{})};
  }
};

class Admission {
 public:
  void OnRegister(qw::SvManager* sv, qw::ConnectionData* c) {
    qw::User existing;
    if (sv->TryGetUserData(c->username, existing)) {
      sv->RegisterFail(c->connection, "That name is taken");
      return;
    }
    // The account is stored, with the password's digest, at the first save.
    sv->AddNewPlayer(*c, nullptr);
  }
  void OnLogin(qw::SvManager* sv, qw::ConnectionData* c) {
    qw::User user;
    if (!sv->TryGetUserData(c->username, user) || !user.CheckPassword(c->passwordHash)) {
      sv->RegisterFail(c->connection, "Wrong name or password");
      return;
    }
    sv->LoadSavedPlayer(user, *c);
  }
};

}  // namespace admission

using namespace admission;

QW_PLUGIN_MODULE("Admission") {
  module.Class<CitizenJob>();
  module.Class<AdmissionPlugin>();
  module.Class<Admission>()
      .Target<&Admission::OnRegister>("OnRegister", qw::GameSourceEvent::ManagerTryRegister,
                                      qw::ExecutionMode::Event)
      .Target<&Admission::OnLogin>("OnLogin", qw::GameSourceEvent::ManagerTryLogin,
                                   qw::ExecutionMode::Event);
}
