/*
 * Exercises two event registries, one raised by number through GameSourceHandler and one raised by
 * name through EventsHandler, and the sink that lets GameEvents reach both. The registries are
 * static, so whatever one test adds stays until it is cleared; the fixture empties them before and
 * after each test. Most tests build an EventHandler from a callable, add it, raise the event and
 * compare the names recorded in the fixture with the expected order. Arguments or results of the
 * wrong type must come back to the raiser as EventArgumentError.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "foundation/GameEvents.h"
#include "server/plugin/EventsHandler.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/QWAPI.h"

namespace qw {
namespace {

using engine::LogCapture;

class EventRegistries : public ::testing::Test {
 protected:
  // Clearing here as well as in TearDown keeps the tests independent of anything registered
  // earlier in the same process.
  void SetUp() override {
    GameSourceHandler::Clear();
    EventsHandler::Clear();
  }
  // Many handlers capture the fixture or a test's locals, so they must be unregistered before a
  // later raise could call them with those objects gone.
  void TearDown() override {
    GameSourceHandler::Clear();
    EventsHandler::Clear();
  }
  // Names in the order the handlers ran. GoogleTest builds a new fixture for each test, so the
  // list starts empty.
  std::vector<std::string> calls;
};

// One registration of a scenario: mode, name, and a test handler's answer.
struct Reg {
  ExecutionMode mode;
  std::string name;
  // Read only for ExecutionMode::Test; the other modes are registered with a callable that returns
  // nothing.
  bool answer = true;
};

struct ModeCase {
  const char* what;
  std::vector<Reg> regs;
  // The exact sequence of names, so a handler that is refused or stopped shows up as a missing
  // entry.
  std::vector<std::string> expected;
  std::string warning;  // empty: none expected
};

TEST_F(EventRegistries, ExecutionModesRunInTheirOrder) {
  const std::vector<ModeCase> cases = {
      {"a test handler answering false stops everything after it",
       {{ExecutionMode::Test, "A", true},
        {ExecutionMode::Test, "B", false},
        {ExecutionMode::Test, "B2", true},
        {ExecutionMode::Event, "C"},
        {ExecutionMode::PostEvent, "D"}},
       {"A", "B"},
       ""},
      {"the override runs in its place among the normal handlers; a second is refused",
       {{ExecutionMode::Event, "E1"},
        {ExecutionMode::Override, "O"},
        {ExecutionMode::Event, "E2"},
        {ExecutionMode::Override, "O2"}},
       {"E1", "O", "E2"},
       "[GS] Method already overriden - Ignored: O2"},
      {"post handlers run last even when registered first",
       {{ExecutionMode::PostEvent, "P"},
        {ExecutionMode::Event, "E"},
        {ExecutionMode::Test, "T", true}},
       {"T", "E", "P"},
       ""},
      {"an unknown mode counts as an override",
       {{ExecutionMode::Override, "O"},
        {static_cast<ExecutionMode>(7), "X"},
        {ExecutionMode::Event, "E"}},
       {"O", "E"},
       "[GS] Method already overriden - Ignored: X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share event 500, so without this the handlers and the override taken by one case
    // would leak into the next.
    GameSourceHandler::Clear();
    calls.clear();
    // Capturing starts before the handlers are added, because a second override is refused, and
    // logged, at registration and not when the event is raised.
    LogCapture log;
    for (const auto& r : c.regs) {
      // Local copies for the lambdas to capture by value, so a stored handler does not depend on
      // the loop's reference.
      const std::string name = r.name;
      const bool answer = r.answer;
      // A test handler has to return bool, the others return void. The callables therefore differ
      // in type and need separate registrations.
      if (r.mode == ExecutionMode::Test) {
        GameSourceHandler::Add(500,
                               EventHandler::FromCallable(name,
                                                          [this, name, answer](int) {
                                                            calls.push_back(name);
                                                            return answer;
                                                          }),
                               r.mode);
      } else {
        GameSourceHandler::Add(
            500, EventHandler::FromCallable(name, [this, name](int) { calls.push_back(name); }),
            r.mode);
      }
    }
    // The int 42 matches the handlers' single parameter. In the last case O takes the override, X
    // with mode 7 is refused as a second one, and E still runs, which gives O, E.
    GameSourceHandler::Exec(500, 42);
    EXPECT_EQ(calls, c.expected);
    if (!c.warning.empty()) {
      EXPECT_TRUE(log.Contains(c.warning));
    }
  }
}

TEST_F(EventRegistries, EventsWithoutHandlersAndRemoval) {
  // Nothing registered: raising is a no-op.
  GameSourceHandler::Exec(GameSourceEvent::ManagerConsoleInput);
  GameSourceHandler::Exec(123456, std::string("x"));
  // Raising an unknown event must not leave an entry behind either.
  EXPECT_TRUE(GameSourceHandler::RegisteredEvents().empty());

  // The name is taken and captured by value, since the handler outlives this call.
  auto record = [this](std::string n) {
    return EventHandler::FromCallable(n, [this, n] { calls.push_back(n); });
  };
  // Override, post and test handlers are all present, so the removal below has to drop every one
  // of these kinds and not just the normal list.
  GameSourceHandler::Add(GameSourceEvent::ManagerUpdate, record("O"), ExecutionMode::Override);
  GameSourceHandler::Add(GameSourceEvent::ManagerUpdate, record("P"), ExecutionMode::PostEvent);
  GameSourceHandler::Add(GameSourceEvent::ManagerUpdate,
                         EventHandler::FromCallable("T", [] { return true; }), ExecutionMode::Test);
  EXPECT_TRUE(GameSourceHandler::Remove(GameSourceEvent::ManagerUpdate));
  // The result tells whether there was anything to remove, hence false the second time.
  EXPECT_FALSE(GameSourceHandler::Remove(GameSourceEvent::ManagerUpdate));
  GameSourceHandler::Exec(GameSourceEvent::ManagerUpdate);
  EXPECT_TRUE(calls.empty());

  // Removal cleared the override flag with the rest.
  LogCapture log;
  // Had the flag survived, this handler would be refused, the warning logged and the list left
  // empty.
  GameSourceHandler::Add(GameSourceEvent::ManagerUpdate, record("O again"),
                         ExecutionMode::Override);
  GameSourceHandler::Exec(GameSourceEvent::ManagerUpdate);
  EXPECT_EQ(calls, std::vector<std::string>{"O again"});
  EXPECT_FALSE(log.Contains("already overriden"));
}

TEST_F(EventRegistries, AFailureEndsTheEventAndReachesTheRaiser) {
  GameSourceHandler::Add(1,
                         EventHandler::FromCallable("first", [this] { calls.push_back("first"); }),
                         ExecutionMode::Event);
  GameSourceHandler::Add(1,
                         EventHandler::FromCallable(
                             "fails", []() -> void { throw std::runtime_error("handler broke"); }),
                         ExecutionMode::Event);
  GameSourceHandler::Add(1,
                         EventHandler::FromCallable("after", [this] { calls.push_back("after"); }),
                         ExecutionMode::PostEvent);
  // The exception leaves Exec unchanged in type, and the post handler is skipped although it
  // belongs to a later phase.
  EXPECT_THROW(GameSourceHandler::Exec(1), std::runtime_error);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // A failure unregisters nothing. The delegates hold the normal handlers only: first and fails
  // make 2, while the post handler is not counted among them.
  EXPECT_EQ(GameSourceHandler::RegisteredEvents().at(1)->delegates.size(), 2u);

  // A test handler that answers nothing is a failure at that handler.
  GameSourceHandler::Add(2, EventHandler::FromCallable("silent", [] {}), ExecutionMode::Test);
  GameSourceHandler::Add(2,
                         EventHandler::FromCallable("never", [this] { calls.push_back("never"); }),
                         ExecutionMode::Event);
  EXPECT_THROW(GameSourceHandler::Exec(2), EventArgumentError);
  // Still the single entry from event 1, so the normal handler of event 2 was not reached.
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// Stand-ins for the entity classes the events carry.
class Entity : public engine::Component {};
class Player : public Entity {};
// Polymorphic but not an engine component, so it covers the pointer conversion apart from the
// component classes.
struct Record {
  virtual ~Record() = default;
};
struct Connection : Record {};
enum class Part { Head = 0, Chest = 1 };
// Head has the value 0 here and in Part, so only the enumeration's type can tell the two arguments
// apart.
enum class Other { Head = 0 };

TEST_F(EventRegistries, ArgumentsMustMatchTheHandlersParameters) {
  Player player;
  Connection connection;
  // The handler below writes to these locals by reference, so event 1 may be raised only while
  // this test body runs.
  Entity* seenEntity = nullptr;
  Record* seenRecord = nullptr;
  Part seenPart = Part::Head;
  std::string seenText;
  GameSourceHandler::Add(
      1,
      EventHandler::FromCallable("OnDamage",
                                 [&](Entity* e, Record* r, Part p, float, const std::string& t) {
                                   seenEntity = e;
                                   seenRecord = r;
                                   seenPart = p;
                                   seenText = t;
                                 }),
      ExecutionMode::Event);

  // Derived objects reach base-class parameters, by run-time class or by
  // the language's pointer conversion.
  GameSourceHandler::Exec(1, &player, &connection, Part::Chest, 2.5f, "hit");
  EXPECT_EQ(seenEntity, &player);
  EXPECT_EQ(seenRecord, &connection);
  EXPECT_EQ(seenPart, Part::Chest);
  EXPECT_EQ(seenText, "hit");
  Entity* asEntity = &player;
  // A null pointer is a valid argument for a pointer parameter and a string_view one for a
  // std::string. The previous raise left the connection in seenRecord, so reading null afterwards
  // proves that the handler ran again.
  GameSourceHandler::Exec(1, asEntity, nullptr, Part::Head, 0.0f, std::string_view("none"));
  EXPECT_EQ(seenEntity, &player);
  EXPECT_EQ(seenRecord, nullptr);

  const struct {
    const char* what;
    // A callable instead of plain arguments, because the argument types differ per case and two
    // cases must first register a handler of their own.
    std::function<void()> raise;
  } mismatches[] = {
      {"too few", [&] { GameSourceHandler::Exec(1, &player, &connection, Part::Head, 1.0f); }},
      {"too many",
       [&] { GameSourceHandler::Exec(1, &player, &connection, Part::Head, 1.0f, "t", 3); }},
      {"int for float",
       [&] { GameSourceHandler::Exec(1, &player, &connection, Part::Head, 1, "t"); }},
      {"other enumeration",
       [&] { GameSourceHandler::Exec(1, &player, &connection, Other::Head, 1.0f, "t"); }},
      {"unrelated object",
       [&] { GameSourceHandler::Exec(1, &connection, &connection, Part::Head, 1.0f, "t"); }},
      {"base for derived",
       [&] {
         GameSourceHandler::Add(2, EventHandler::FromCallable("OnPlayer", [](Player*) {}),
                                ExecutionMode::Event);
         // The object really is an Entity, so no Player can be found behind the pointer and the
         // argument is refused.
         Entity plain;
         GameSourceHandler::Exec(2, &plain);
       }},
      {"byte for int",
       [&] {
         GameSourceHandler::Add(3, EventHandler::FromCallable("OnInt", [](int32_t) {}),
                                ExecutionMode::Event);
         // The value 4 would fit into an int32_t, yet numbers are not widened: the argument's type
         // has to be the parameter's.
         GameSourceHandler::Exec(3, uint8_t{4});
       }},
  };
  for (const auto& m : mismatches) {
    SCOPED_TRACE(m.what);
    EXPECT_THROW(m.raise(), EventArgumentError);
  }
}

TEST_F(EventRegistries, AHandlerMayRemoveItsOwnEventWhileItRuns) {
  GameSourceHandler::Add(7,
                         EventHandler::FromCallable("self",
                                                    [this] {
                                                      calls.push_back("self");
                                                      // Removing the event from inside its own handler
                                                      // must not cut off the raise in progress: next still
                                                      // runs once. The second raise finds nothing, so the
                                                      // list ends as self, next and not self, next, self,
                                                      // next.
                                                      GameSourceHandler::Remove(7);
                                                    }),
                         ExecutionMode::Event);
  GameSourceHandler::Add(7, EventHandler::FromCallable("next", [this] { calls.push_back("next"); }),
                         ExecutionMode::Event);
  GameSourceHandler::Exec(7);
  GameSourceHandler::Exec(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "next"}));
}

TEST_F(EventRegistries, NamedEventsAreOnePerExactName) {
  // Each handler carries the same method name, OnEnter, and only the recorded tag shows which one
  // ran.
  auto named = [this](std::string tag) {
    return EventHandler::FromCallable("OnEnter", [this, tag](Entity*) { calls.push_back(tag); });
  };
  EXPECT_TRUE(EventsHandler::Add(named("first")));
  EXPECT_FALSE(EventsHandler::Add(named("second")));  // same method name: refused, first stays
  // The explicit name replaces the method name as the key. It differs from OnEnter only in case,
  // which is enough to make it a separate event.
  EXPECT_TRUE(EventsHandler::Add("onenter", named("lower")));
  Entity e;
  EventsHandler::Exec("OnEnter", &e);
  EventsHandler::Exec("onenter", &e);
  EventsHandler::Exec("ONENTER", &e);  // not registered: nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "lower"}));

  EXPECT_TRUE(EventsHandler::Remove("OnEnter"));
  EXPECT_FALSE(EventsHandler::IsRegistered("OnEnter"));
  EXPECT_FALSE(EventsHandler::Remove("OnEnter"));
  EventsHandler::Exec("OnEnter", &e);
  EXPECT_EQ(calls.size(), 2u);
  // Removal frees the name, so the Add that was refused above now succeeds.
  EXPECT_TRUE(EventsHandler::Add(named("again")));
  EventsHandler::Exec("OnEnter", &e);
  EXPECT_EQ(calls.back(), "again");

  // A mismatch propagates to the caller.
  EXPECT_THROW(EventsHandler::Exec("OnEnter", 5), EventArgumentError);
}

TEST_F(EventRegistries, NamedEventResults) {
  EventsHandler::Add(EventHandler::FromCallable("Price", [](int32_t n) { return n * 2; }));
  EventsHandler::Add(EventHandler::FromCallable(
      "Nothing", [](const engine::Json* payload) { EXPECT_EQ(payload, nullptr); }));
  // The handler doubles its argument: 21 gives 42.
  EXPECT_EQ(EventsHandler::Get<int32_t>("Price", 21), 42);
  // An unknown name gives an empty optional and no exception, the same answer as from a handler
  // that returns nothing.
  EXPECT_EQ(EventsHandler::Get<int32_t>("Unknown", 21), std::nullopt);
  EXPECT_FALSE(EventsHandler::Get<int32_t>("Nothing", nullptr).has_value());
  // The argument fits here; what is refused is reading an int32_t result as a std::string.
  EXPECT_THROW(EventsHandler::Get<std::string>("Price", 1), EventArgumentError);

  engine::Json payload = engine::Json::parse(R"({"a": 1})");
  EventsHandler::Add(EventHandler::FromCallable(
      "Payload", [](const engine::Json* p) { return p ? p->at("a").get<int32_t>() : -1; }));
  // A Json object reaches the handler as a pointer to it, and nullptr as a null pointer, which is
  // how the handler tells 1 from -1.
  EXPECT_EQ(EventsHandler::Get<int32_t>("Payload", payload), 1);
  EXPECT_EQ(EventsHandler::Get<int32_t>("Payload", nullptr), -1);
}

TEST_F(EventRegistries, LowerLayersRaiseThroughTheHostsSink) {
  GameSourceHandler::Add(
      GameSourceEvent::PlayerGlobalChatMessage,
      EventHandler::FromCallable(
          "OnChat", [this](Entity*, std::string_view text) { calls.emplace_back(text); }),
      ExecutionMode::Event);
  EventsHandler::Add(
      EventHandler::FromCallable("Door", [this](Entity*) { calls.push_back("door"); }));
  Player player;
  // The handler is already registered, but no host exists yet, so the raise reaches nobody.
  GameEvents::Raise(GameSourceEvent::PlayerGlobalChatMessage, &player, std::string("unheard"));
  {
    // The host connects GameEvents to the registries for as long as it lives; the end of this
    // block disconnects them again.
    QWAPI host;
    GameEvents::Raise(GameSourceEvent::PlayerGlobalChatMessage, &player, std::string("hello"));
    GameEvents::RaiseCustom("Door", &player);
    EXPECT_THROW(GameEvents::RaiseCustom("Door", 1), EventArgumentError);
  }
  GameEvents::RaiseCustom("Door", &player);
  // One hello and one door: the raises before and after the host's lifetime left no trace.
  EXPECT_EQ(calls, (std::vector<std::string>{"hello", "door"}));
  EXPECT_EQ(GameSourceEventName(503), "PlayerGlobalChatMessage");
  EXPECT_EQ(GameSourceEventName(546), "PlayerDismount");
  // A number without a name gives an empty text: 546 has one, 547 has none.
  EXPECT_EQ(GameSourceEventName(547), "");
}

}  // namespace
}  // namespace qw
