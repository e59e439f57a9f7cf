// The client's handler table against the ids: every server message has
// its row, and the row of message N decodes message N's definition, so a
// body of that definition's bytes is taken whole and one byte short of it
// is dropped with its name.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "client/ClManager.h"
#include "engine/log/Log.h"
#include "tests/client/handlers/HandlerFixture.h"

namespace qw {
namespace {

namespace cl = msg::cl;

// Every definition, in id order.
using Definitions = std::tuple<
    cl::UpdateTime, cl::AddEntity, cl::DestroyEntity, cl::ActivateEntity, cl::DeactivateEntity,
    cl::Relocate, cl::RepositionSelf, cl::SetJob, cl::Murder, cl::GameMessage, cl::TransferItem,
    cl::View, cl::Searching, cl::Shopping, cl::ShowTradeInventory, cl::ShowSearchedInventory,
    cl::SetEquipable, cl::SetAttachment, cl::SetWearable, cl::OtherConfirmed, cl::SelfFinalized,
    cl::OtherFinalized, cl::FinishTrade, cl::UpdateShopValue, cl::Mount, cl::Dismount,
    cl::TransportState, cl::TransportOwner, cl::UpdateHealth, cl::HandsUp, cl::ShowCrimes,
    cl::ShowHealth, cl::AddCrime, cl::AddInjury, cl::ClearCrimes, cl::ClearInjuries,
    cl::RemoveCrime, cl::RemoveInjury, cl::Spawn, cl::GlobalChatMessage, cl::LocalChatMessage,
    cl::Reload, cl::Load, cl::Stats, cl::RegisterMenu, cl::RegisterFail, cl::TextMenu,
    cl::OptionMenu, cl::InputMenu, cl::ShowTextPanel, cl::DestroyTextPanel, cl::HackingMenu,
    cl::CrackingMenu, cl::HackingProbe, cl::HackingMark, cl::CrackingAttempt, cl::MinigameOver,
    cl::Force, cl::Jump, cl::Stance, cl::SerializedItems, cl::SerializedAttachments,
    cl::SerializedWearables, cl::SerializedOffenses, cl::SerializedHealth, cl::StartVote,
    cl::VoteUpdate, cl::Counter, cl::StopCounter, cl::SetVault, cl::SetTerritory,
    cl::TerritoryStats, cl::CloneInterior, cl::BuyApartment, cl::SellApartment,
    cl::DestroyApartment, cl::RemoveWitness, cl::Consume, cl::StartProgress, cl::StopProgress,
    cl::AddEntityArray, cl::UpdateAmmo, cl::UpdateMode, cl::UpdateSmooth, cl::DefaultEnvironment,
    cl::CustomEnvironment, cl::SetColor, cl::SetScale, cl::TransferInfo, cl::JobData, cl::AssetData,
    cl::MapData, cl::FinishedData, cl::ExecuteCS, cl::ExecuteJS, cl::SetSiren, cl::LoadingMenu,
    cl::PlayerRecords, cl::BanRecords, cl::BanState, cl::Point, cl::Alert, cl::Disarm, cl::DrawLine,
    cl::ShowTimer, cl::DestroyTimer, cl::Permissions, cl::DestroyMenu, cl::TimeInfo, cl::Experience,
    cl::Rank, cl::Restore, cl::Bind, cl::Unbind, cl::BindAttachment, cl::UnbindAttachment, cl::Fire,
    cl::Explode, cl::Underbarrel, cl::Apps, cl::AppContacts, cl::AppBlocked, cl::AppCalls,
    cl::AppInbox, cl::AppServices, cl::AppDeposit, cl::AppWithdraw, cl::AppMessage,
    cl::AppAddMessage, cl::Call, cl::CallAccepted, cl::CallCanceled, cl::VoiceChat, cl::VoiceCall,
    cl::UnreadMessages, cl::DisplayName, cl::Spectate, cl::OpenURL, cl::AnimatorEnabled,
    cl::AnimatorFloat, cl::AnimatorInt, cl::AnimatorBool, cl::AnimatorTrigger, cl::AnimatorState,
    cl::VideoPlay, cl::VideoStop, cl::AddDynamicAction, cl::RemoveDynamicAction, cl::AddSelfAction,
    cl::RemoveSelfAction, cl::AddTypeAction, cl::RemoveTypeAction>;

// Gives the bytes of a default-made message as the definition itself writes them. The buffer is
// scratch space that has to hold the largest default body and is then cut to what was written.
template <class M>
std::vector<uint8_t> Encoded() {
  std::vector<uint8_t> bytes(4096);
  MyWriter w{std::span<uint8_t>(bytes)};
  msg::Encode(w, M{});
  bytes.resize(w.Written().size());
  return bytes;
}

// Messages whose whole default body starts a join step or builds an
// entity, which these checks do not stand in for.
bool JoinStep(ClPacket id) {
  // For these ids the whole body is not delivered, but the shortened one still is, so their rows
  // are tested for length too.
  return id == ClPacket::AddEntity || id == ClPacket::TransferInfo || id == ClPacket::LoadingMenu ||
         id == ClPacket::AssetData || id == ClPacket::MapData || id == ClPacket::FinishedData;
}

// Runs each definition's bytes through the client's real dispatch and judges the outcome by the
// captured log, since a handler that runs out of bytes shows itself there.
struct ClientHandlerTable : test::HandlerTest {
  engine::LogCapture log;

  void Take(const std::vector<uint8_t>& bytes) {
    // Receive puts the bytes where Dispatch then finds them. A failed assertion here leaves only
    // Take; the calling check goes on.
    ASSERT_TRUE(Buffers::Receive(bytes));
    m->Dispatch();
  }
  // The two deliveries fix the length from both sides. A row that reads more than its definition
  // fails on the whole body, and one that reads less fails on the body cut by a byte, as it would
  // not notice the missing one.
  template <class M>
  void Check(std::size_t position) {
    const std::string name = ToString(M::kId);
    // The position in the tuple has to equal the id, so an entry placed wrongly is reported by
    // name.
    EXPECT_EQ(static_cast<std::size_t>(M::kId), position) << name << " out of id order";
    const std::string dropped = "[CLIENT] Dropped " + name + " message";
    std::vector<uint8_t> bytes = Encoded<M>();
    if (!JoinStep(M::kId)) {
      // The log gathers the lines of every message so far, so it is emptied before each delivery.
      log.Clear();
      Take(bytes);
      EXPECT_FALSE(log.Contains(dropped)) << name << " did not take its own bytes";
    }
    // A message without fields is its id byte alone; cutting that would leave nothing to dispatch.
    if (bytes.size() < 2) return;
    bytes.pop_back();
    log.Clear();
    Take(bytes);
    // This handler reports a bad body in words of its own, not with the general line about a
    // dropped message.
    if (M::kId == ClPacket::TransferInfo)
      EXPECT_TRUE(log.Contains("Invalid transfer information")) << name;
    else
      EXPECT_TRUE(log.Contains(dropped)) << name << " read past its bytes or not at all";
  }
};

TEST_F(ClientHandlerTable, EveryIdHasTheRowOfItsDefinition) {
  // Compares the counts only: an id added without a definition here stops the build, while the
  // order is left to Check.
  static_assert(std::tuple_size_v<Definitions> == static_cast<std::size_t>(ClPacket::Max));
  // EXPECT rather than ASSERT, so one run names every id without a row.
  for (int i = 0; i < static_cast<int>(ClPacket::Max); ++i)
    EXPECT_NE(m->handlers().Find(static_cast<ClPacket>(i)), nullptr)
        << ToString(static_cast<ClPacket>(i));
  // Unpacks the tuple and calls Check for each entry in id order. They all act on one client, so
  // what a default body changes there is still in place for the messages after it. A message that
  // would upset the later ones belongs in JoinStep.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (Check<std::tuple_element_t<I, Definitions>>(I), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<Definitions>>{});
}

}  // namespace
}  // namespace qw
