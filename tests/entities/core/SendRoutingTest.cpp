/*
 * Checks who receives a message sent from an entity, in which order, on which delivery and with
 * which bytes. The fixture puts players and a crate into a server world; each test sends through
 * an entity's server half and reads what the fake host recorded. Further tests follow the states
 * that change routing: a player whose packets are held, an entity limited to subscribers, one not
 * yet initialised and one being destroyed. Since creating entities sends messages too, the record
 * is cleared before the part under test.
 */
#include <gtest/gtest.h>

#include "tests/support/EntityFakes.h"
#include "tests/support/LooseSend.h"

namespace qw::test {
namespace {

using Bytes = std::vector<uint8_t>;
using engine::Delivery;

// Three humans: A (peer 10) and B (peer 11) share a sector window with a
// crate and a computer character; C (peer 12) is out of their view.
struct Routing : ServerWorldFixture {
  ShPlayer *a = nullptr, *b = nullptr, *c = nullptr, *bot = nullptr;
  ShEntity* crate = nullptr;

  // The order of creation matters: deliveries to several players are expected as 10, 11, 12, and
  // the five entities made here take the first IDs, so the next one made in a test gets ID 6.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    a = Human("a", 10);
    b = Human("b", 11);
    c = Human("c", 12, {3000, 0, 0});
    bot = Add(Make<ShPlayer, FakeServerPlayer>("Bot", Exterior()));
    crate = Add(Make("Crate", Exterior()));
    // Drops the messages caused by creating the entities, so that tests count only their own.
    core->host.sent.clear();
  }
  // TransferItem {byte 3, int 5, int 7}
  static Bytes Message() { return {10, 3, 5, 0, 0, 0, 7, 0, 0, 0}; }
  // The payload must stay in step with Message(): one id byte, one byte and two little-endian
  // ints, ten bytes in all.
  void SendFrom(ShEntity* e, SvSendType type, Channel channel = Channel::Reliable) {
    test::SendLoose(*e->svEntity, type, channel, ClPacket::TransferItem, uint8_t{3}, int32_t{5},
                    int32_t{7});
  }
};

TEST_F(Routing, EachRecipientSetGetsOnePacketOfTheSameBytes) {
  struct Case {
    const char* name;
    ShEntity* Routing::*from;
    SvSendType type;
    std::vector<engine::PeerId> peers;  // in delivery order
  };
  // The crate has no connection, so Self reaches nobody and the Others types match their full
  // sets. For player a, the Others types leave out peer 10. The bot is in view but never listed,
  // as it has no connection either.
  const std::vector<Case> cases = {
      {"crate Self", nullptr, SvSendType::Self, {}},
      {"crate Local", nullptr, SvSendType::Local, {10, 11}},
      {"crate LocalOthers", nullptr, SvSendType::LocalOthers, {10, 11}},
      {"crate All", nullptr, SvSendType::All, {10, 11, 12}},
      {"crate AllOthers", nullptr, SvSendType::AllOthers, {10, 11, 12}},
      {"player Self", nullptr, SvSendType::Self, {10}},
      {"player Local", nullptr, SvSendType::Local, {10, 11}},
      {"player LocalOthers", nullptr, SvSendType::LocalOthers, {11}},
      {"player All", nullptr, SvSendType::All, {10, 11, 12}},
      {"player AllOthers", nullptr, SvSendType::AllOthers, {11, 12}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    // The sender follows from the row's position: rows 0 to 4 use the crate, rows 5 to 9 player a.
    // A row added for the crate has to move this boundary.
    ShEntity* from = i < 5 ? crate : static_cast<ShEntity*>(a);
    core->host.sent.clear();
    SendFrom(from, k.type);
    std::vector<SentPacket> expected;
    for (engine::PeerId p : k.peers) expected.push_back({p, Delivery::Reliable, Message()});
    // Compares peer, delivery and bytes of the whole list, so a wrong order or an extra packet
    // fails as well.
    EXPECT_EQ(core->host.sent, expected) << k.name;
  }
}

// A message for several receivers is written once and handed to the
// transport once, as one packet they share; one for a single receiver too.
TEST_F(Routing, AMessageForManyIsOnePacketTheyShare) {
  struct Case {
    SvSendType type;
    std::size_t receivers;
  };
  for (const Case& k : {Case{SvSendType::Local, 2}, Case{SvSendType::All, 3},
                        Case{SvSendType::AllOthers, 2}, Case{SvSendType::Self, 1}}) {
    core->host.sent.clear();
    core->host.sharedPackets = 0;
    SendFrom(a, k.type);
    // The host records one entry per receiver but counts each shared packet once: All from a gives
    // three entries and a count of 1.
    EXPECT_EQ(core->host.sent.size(), k.receivers) << static_cast<int>(k.type);
    EXPECT_EQ(core->host.sharedPackets, 1u) << static_cast<int>(k.type);
  }
  core->host.sharedPackets = 0;
  SendFrom(crate, SvSendType::Self);  // nobody: nothing handed over
  EXPECT_EQ(core->host.sharedPackets, 0u);
}

TEST_F(Routing, ChannelsTravelAsTheirDelivery) {
  SendFrom(crate, SvSendType::All, Channel::Unsequenced);
  SendFrom(crate, SvSendType::All, Channel::Unreliable);
  ASSERT_EQ(core->host.sent.size(), 6u);
  EXPECT_EQ(core->host.sent[0].delivery, Delivery::Unsequenced);
  // Each send to All makes three entries, so 0 to 2 belong to the first send and 3 to 5 to the
  // second.
  EXPECT_EQ(core->host.sent[3].delivery, Delivery::Unreliable);
}

TEST_F(Routing, AJoiningPlayerGetsItsReliableMessagesInOrderOnceReady) {
  ShPlayer* d = Human("d", 13, {}, /*held=*/true);
  d->svEntity->packetQueue.clear();  // its window's activations, held as well
  // Four messages with the numbers 1 to 4 go out on mixed channels while d is held. Only the
  // reliable ones, 1 and 4, are queued for d; the other two are dropped for it, since late
  // delivery is not wanted on those channels.
  test::SendLoose(*d->svEntity, SvSendType::All, Channel::Reliable, ClPacket::DestroyEntity,
                  int32_t{1});
  test::SendLoose(*d->svEntity, SvSendType::All, Channel::Unsequenced, ClPacket::DestroyEntity,
                  int32_t{2});
  test::SendLoose(*d->svEntity, SvSendType::All, Channel::Unreliable, ClPacket::DestroyEntity,
                  int32_t{3});
  test::SendLoose(*d->svEntity, SvSendType::All, Channel::Reliable, ClPacket::DestroyEntity,
                  int32_t{4});
  EXPECT_TRUE(core->host.To(13).empty());
  ASSERT_EQ(d->svEntity->packetQueue.size(), 2u);
  EXPECT_EQ(core->host.To(10).size(), 4u);  // the others had them at once

  core->host.sent.clear();
  // Releasing sends the queue in its original order, empties it, ends the hold and raises
  // PlayerReady once. Each expected packet is the id 2 followed by the number as a little-endian
  // int.
  d->svEntity->ReleaseHeldPackets();
  std::vector<SentPacket> expected = {{13, Delivery::Reliable, {2, 1, 0, 0, 0}},
                                      {13, Delivery::Reliable, {2, 4, 0, 0, 0}}};
  EXPECT_EQ(core->host.sent, expected);
  EXPECT_TRUE(d->svEntity->packetQueue.empty());
  EXPECT_FALSE(d->svEntity->holdPackets);
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerReady).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerReady)[0].args,
            std::vector<std::string>{"#" + std::to_string(d->ID)});

  // Live now: straight to the connection.
  core->host.sent.clear();
  // An unreliable message, which would have been dropped during the hold, now arrives.
  test::SendLoose(*d->svEntity, SvSendType::Self, Channel::Unreliable, ClPacket::DestroyEntity,
                  int32_t{5});
  EXPECT_EQ(core->host.To(13).size(), 1u);
}

TEST_F(Routing, APrivateEntityReachesOnlyItsSubscribersWherever) {
  ShEntity* note = Make("Note", Exterior());
  // The collection is in place before the note is added, so the note is already private when it
  // enters the world.
  note->svEntity->subscribers = std::make_unique<IDCollection<ShPlayer>>();
  Add(note, /*respawnable=*/false);
  core->host.sent.clear();
  note->svEntity->AddSubscribedPlayer(a);
  note->svEntity->AddSubscribedPlayer(c);
  note->svEntity->AddSubscribedPlayer(c);  // once only
  // Each subscriber alone learns of the entity and sees it.
  EXPECT_EQ(core->host.Peers(), (std::vector<engine::PeerId>{10, 10, 12, 12}));
  // One id byte, four for the index, four for the ID, one for the text length and two for the text
  // itself make 12.
  ASSERT_EQ(core->host.sent[0].bytes.size(), 12u);  // index, ID, "{}"
  EXPECT_EQ(core->host.sent[0].bytes[0], static_cast<uint8_t>(ClPacket::AddEntity));
  EXPECT_EQ(core->host.sent[1].bytes[0], static_cast<uint8_t>(ClPacket::ActivateEntity));
  auto* aHalf = static_cast<FakeServerPlayer*>(a->svEntity);
  // The link is kept on both sides: the note lists its subscribers and the player's server half
  // lists the note. Unsubscribing has to clear both.
  EXPECT_EQ(aHalf->subscribedEntities.count(note), 1u);

  // For a private entity these four types all come down to the subscriber list. Player b stands
  // near the note and gets nothing, while c is far away and still gets each message.
  for (SvSendType t :
       {SvSendType::Local, SvSendType::LocalOthers, SvSendType::All, SvSendType::AllOthers}) {
    core->host.sent.clear();
    SendFrom(note, t);
    EXPECT_EQ(core->host.Peers(), (std::vector<engine::PeerId>{10, 12})) << static_cast<int>(t);
  }

  core->host.sent.clear();
  // With true, the leaving player is told to destroy its copy: id 2, then the note's ID 6. The
  // note itself stays registered because c is still subscribed.
  note->svEntity->RemoveSubscribedPlayer(a, true);
  EXPECT_EQ(core->host.sent, (std::vector<SentPacket>{{10, Delivery::Reliable, {2, 6, 0, 0, 0}}}));
  EXPECT_EQ(aHalf->subscribedEntities.count(note), 0u);
  EXPECT_NE(EntityCollections::FindByID(note->ID), nullptr);
  // The last subscriber of a non-respawnable private entity takes it along.
  note->svEntity->RemoveSubscribedPlayer(c, false);
  EXPECT_EQ(EntityCollections::FindByID(note->ID), nullptr);
}

TEST_F(Routing, ARespawnablePrivateEntityOutlivesItsLastSubscriber) {
  ShEntity* note = Make("Note", Exterior());
  note->svEntity->subscribers = std::make_unique<IDCollection<ShPlayer>>();
  Add(note, /*respawnable=*/true);
  note->svEntity->AddSubscribedPlayer(a);
  // Same steps as for the last subscriber above, but the respawnable flag keeps the note
  // registered with nobody left to see it.
  note->svEntity->RemoveSubscribedPlayer(a, false);
  EXPECT_NE(EntityCollections::FindByID(note->ID), nullptr);
}

TEST_F(Routing, AnUnknownSendTypeOrAnUninitialisedEntitySendsNothing) {
  // A value beyond the known types and a negative one both throw instead of falling back to some
  // default set of receivers.
  EXPECT_THROW(SendFrom(crate, static_cast<SvSendType>(5)), SendRoutingError);
  EXPECT_THROW(SendFrom(crate, static_cast<SvSendType>(-1)), SendRoutingError);
  ShEntity* fresh = Make("Fresh", Exterior());
  // Only the first of the two set-up stages has run. The entity has an ID but is not initialised,
  // and sending from it throws before anything reaches the host.
  fresh->PreInitialize(99, shm, core);
  EXPECT_THROW(SendFrom(fresh, SvSendType::All), SendRoutingError);
  EXPECT_TRUE(core->host.sent.empty());
  // The writer is free again afterwards.
  EXPECT_FALSE(SharedWriterGuard::Busy());
  SendFrom(crate, SvSendType::All);
  EXPECT_EQ(core->host.sent.size(), 3u);
}

TEST_F(Routing, DestroyingTwiceTellsOnceAndSchedulesTheRespawn) {
  // Destruction can start from either half, so both are tried. Only the first call may act: a
  // second one would repeat the event and the messages.
  crate->svEntity->Destroy();
  crate->svEntity->Destroy();
  crate->Destroy();
  EXPECT_EQ(events.Of(GameSourceEvent::EntityDestroy).size(), 1u);
  Bytes destroy = {2, static_cast<uint8_t>(crate->ID), 0, 0, 0};
  EXPECT_EQ(core->host.sent, (std::vector<SentPacket>{{10, Delivery::Reliable, destroy},
                                                      {11, Delivery::Reliable, destroy},
                                                      {12, Delivery::Reliable, destroy}}));
  ASSERT_EQ(core->respawns.size(), 1u);
  EXPECT_EQ(core->respawns[0].templateIndex, Util::GetPrefabIndex("Crate"));
  EXPECT_EQ(core->respawns[0].placeIndex, 0);
  EXPECT_EQ(core->respawns[0].delay, 60);
  // The ID is freed exactly once. A second entry would let two later entities receive the same ID.
  EXPECT_EQ(core->freeIDs, std::deque<int>{crate->ID});
}

TEST_F(Routing, RandomSpawnsAndHumansAreNotRecreated) {
  ShEntity* spawn = Make("Walker", Exterior());
  spawn->svEntity->randomSpawn = true;
  Add(spawn);
  spawn->Destroy();
  b->Destroy();
  EXPECT_TRUE(core->respawns.empty());
  // The random spawn is reported through its own removal call in place of a respawn. The human b
  // leaves neither record, only its freed ID.
  EXPECT_EQ(core->randomSpawnsRemoved, std::vector<int32_t>{spawn->ID});
  EXPECT_EQ(core->freeIDs, (std::deque<int>{spawn->ID, b->ID}));
  // Freed IDs are handed out oldest first.
  EXPECT_EQ(EntityCollections::NewID(core->freeIDs), spawn->ID);
}

// A server half that writes another message while its own is routed.
class ReentrantHalf : public SvEntity {
 public:
  void SendToAll(Channel) {
    test::SendLoose(*this, SvSendType::All, Channel::Reliable, ClPacket::DestroyEntity, int32_t{1});
  }
  // Runs while the outer message is still being routed and so still occupies the shared writer.
  // The nested send then tries to write a second message into it.
  void SendToSelf(Channel channel) override { SendToAll(channel); }
};

TEST_F(Routing, WritingIntoTheSharedWriterDuringASendIsCaught) {
  // In this style the death test starts the test program afresh for the child process instead of
  // continuing from a bare fork, which matters if other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ShEntity* odd = Add(Make<ShEntity, ReentrantHalf>("Odd", Exterior()));
  // The nested write has to end the process with a message containing this text. An exception, as
  // for a bad send type, would not pass.
  EXPECT_DEATH(SendFrom(odd, SvSendType::Self), "shared writer");
}

}  // namespace
}  // namespace qw::test
