/*
 * Exercises a keyed bag of mixed values: writes that call subscribers, reads that name the wanted
 * type, and a trip through JSON. Subscribers get the new and the old value before the new one is
 * stored, so one that throws keeps the old value in place. A read for another type than the stored
 * one goes through the value's JSON form, which is also how loaded values become C++ types again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "foundation/CustomData.h"

namespace qw {
namespace {

// Holds JSON copies, so the values can be checked after the handler's references are gone.
struct Announced {
  std::string key;
  engine::Json now, before;
};

TEST(CustomData, WritesAnnounceNewAndOldBeforeStoring) {
  CustomData bag;
  bag.AddOrUpdate("quiet", 1);  // no handler: stored, nothing called
  std::vector<Announced> seen;
  bag.Subscribe([&](const std::string& k, const CustomValue& now, const CustomValue& before) {
    EXPECT_EQ(bag.Item(k).ToJson(), before.ToJson());  // the bag still holds the old value
    seen.push_back({k, now.ToJson(), before.ToJson()});
  });
  bag.AddOrUpdate("a", 1);
  // With a value, Item writes and announces just as AddOrUpdate does; without one it reads.
  bag.Item("a", 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].key, "a");
  EXPECT_EQ(seen[0].now, 1);
  EXPECT_TRUE(seen[0].before.is_null());
  EXPECT_EQ(seen[1].now, 2);
  EXPECT_EQ(seen[1].before, 1);
  EXPECT_EQ(bag.FetchCustomData<int>("quiet"), 1);

  EXPECT_FALSE(bag.TryRemoveCustomData("absent"));
  EXPECT_TRUE(bag.TryRemoveCustomData("a"));
  EXPECT_EQ(seen.size(), 2u);  // removal announces nothing
  EXPECT_FALSE(bag.Item("a"));
}

TEST(CustomData, AFailingHandlerKeepsTheOldValue) {
  CustomData bag;
  bag.AddOrUpdate("job", std::string("Cop"));
  // The exception passes through AddOrUpdate to the writer, which is how a handler can veto a
  // change.
  bag.Subscribe([](const std::string&, const CustomValue&, const CustomValue&) {
    throw std::runtime_error("refused");
  });
  EXPECT_THROW(bag.AddOrUpdate("job", std::string("Thief")), std::runtime_error);
  EXPECT_EQ(bag.FetchCustomData<std::string>("job"), "Cop");
}

TEST(CustomData, TypedReads) {
  CustomData bag;
  bag.AddOrUpdate("count", 7);
  bag.AddOrUpdate("spot", engine::Vector3{1, 2, 3});
  // A stored null reads as the type's default, 0 for int, just as an absent key does.
  bag.AddOrUpdate("nothing", nullptr);
  bag.AddOrUpdate("name", "Ann");

  EXPECT_EQ(bag.FetchCustomData<int>("absent"), 0);
  EXPECT_EQ(bag.FetchCustomData<std::string>("absent"), "");
  EXPECT_EQ(bag.FetchCustomData<int>("count"), 7);
  EXPECT_EQ(bag.FetchCustomData<double>("count"), 7.0);  // by way of its JSON text
  EXPECT_EQ(bag.FetchCustomData<int>("nothing"), 0);
  EXPECT_EQ(bag.FetchCustomData<std::string>("name"), "Ann");
  EXPECT_EQ(bag.FetchCustomData<engine::Vector3>("spot"), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(bag.FetchCustomData<int>(
                "name",
                [](const CustomValue& v) { return static_cast<int>(v.As<std::string>()->size()); }),
            3);
  int out = -1;
  EXPECT_FALSE(bag.TryFetchCustomData("absent", out));
  // A failed fetch overwrites out with the default; the -1 put there before doesn't survive.
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(bag.TryFetchCustomData("count", out));
  EXPECT_EQ(out, 7);
  // Absent keys give a default, but a value that is present and can't be converted throws.
  EXPECT_THROW(bag.FetchCustomData<int>("name"), engine::FieldError);
}

TEST(CustomData, JsonRoundTripGivesGenericValuesThatTypedReadsConvert) {
  CustomData bag;
  bag.AddOrUpdate("level", 12);
  bag.AddOrUpdate("tags", std::vector<std::string>{"vip", "cop"});
  bag.AddOrUpdate("home", engine::Vector3{4, 5, 6});
  bag.AddOrUpdate("gone", nullptr);
  engine::Json j = bag.ToJson();
  EXPECT_EQ(
      j.dump(),
      R"({"Data":{"level":12,"tags":["vip","cop"],"home":{"x":4.0,"y":5.0,"z":6.0},"gone":null}})");

  CustomData back = CustomData::FromJson(engine::Json::parse(j.dump()));
  // A loaded value stays in a generic form until a typed read converts it.
  EXPECT_EQ(back.Item("level").type(), typeid(CustomForm));
  EXPECT_EQ(back.FetchCustomData<int>("level"), 12);
  EXPECT_EQ(back.FetchCustomData<std::vector<std::string>>("tags"),
            (std::vector<std::string>{"vip", "cop"}));
  EXPECT_EQ(back.FetchCustomData<engine::Vector3>("home"), (engine::Vector3{4, 5, 6}));
  EXPECT_FALSE(back.Item("gone"));
  // A missing "Data" member means an empty bag, not an error.
  EXPECT_EQ(CustomData::FromJson(engine::Json::parse("{}")).Count(), 0u);

  // A value without a JSON form is not saved silently as something else.
  struct Opaque {
    int secret = 1;
  };
  bag.AddOrUpdate("opaque", Opaque{});
  EXPECT_TRUE(bag.ToJson()["Data"]["opaque"].is_null());
  EXPECT_EQ(bag.FetchCustomData<Opaque>("opaque").secret, 1);  // same type: the value itself
}

TEST(CustomData, OnUpdateWatchesOneKeyWithItsType) {
  CustomData bag;
  // An id of 0 means that no subscription was made, as for a blank key or a null handler.
  EXPECT_EQ(bag.OnUpdate<int>("  ", [](const int*, const int*) {}), 0);
  EXPECT_EQ(bag.OnUpdate<int>("", [](const int*, const int*) {}), 0);
  EXPECT_EQ(bag.OnUpdate<int>("a", nullptr), 0);
  EXPECT_EQ(bag.OnDataUpdate.Count(), 0u);

  std::vector<std::pair<int, int>> seen;  // -1 for none
  // The handler gets null pointers for missing values: the first write is seen as {1, -1}, the
  // write of null after it as {-1, 1}. The write to "b" isn't seen.
  int id = bag.OnUpdate<int>("a", [&](const int* now, const int* before) {
    seen.emplace_back(now ? *now : -1, before ? *before : -1);
  });
  EXPECT_NE(id, 0);
  bag.AddOrUpdate("b", 5);
  bag.AddOrUpdate("a", 1);
  bag.AddOrUpdate("a", nullptr);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, -1}, {-1, 1}}));
  // A string can't be handed to an int handler, so the write throws before storing and the earlier
  // null stays.
  EXPECT_THROW(bag.AddOrUpdate("a", std::string("x")), CustomDataTypeError);
  EXPECT_FALSE(bag.Item("a"));  // the wrongly typed write was not stored
  bag.Unsubscribe(id);
  bag.AddOrUpdate("a", 3);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace qw
