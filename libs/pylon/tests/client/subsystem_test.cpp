#include <pylon/client.h>
#include <pylon/limits.h>
#include <pylon/publisher.h>
#include <pylon/raw_client.h>
#include <pylon/relay.h>
#include <tansy/queue.h>

#include <latch>

#include "fixtures.h"

namespace pylon {
namespace {

const auto nowhere = tansy::make_uri("inproc://nowhere");

TEST(Subsystem, TheFirstStaysRegisteredUntilItIsDestroyed) {
  {
    ZmqSubsystem first(nullptr);
    { const ZmqSubsystem second(nullptr); }
    EXPECT_EQ(ZmqSubsystem::self(), &first);
  }
  const LogCapture log;
  EXPECT_EQ(make_client(nowhere, 0, factory), nullptr);
  EXPECT_EQ(make_client(0, factory), nullptr);
  EXPECT_EQ(make_raw_client(nowhere, 0, factory), nullptr);
  EXPECT_EQ(make_publisher(nowhere, brief, 0, nullptr, factory), nullptr);
  EXPECT_EQ(make_relay(nowhere, nowhere), nullptr);
  EXPECT_EQ(log.count(", pylon not / no longer initialized"), 5);
}

TEST(Subsystem, CanBeDestroyedWhileOtherThreadsMakeClients) {
  auto subsystem = std::make_unique<ZmqSubsystem>(nullptr);
  std::latch started(4);
  std::vector<std::jthread> threads;
  while (threads.size() < 4) {
    threads.emplace_back([&] {
      EXPECT_NE(make_client(nowhere, 0, factory), nullptr);
      started.count_down();
      // Paced, because ZeroMQ frees closed sockets in the background and has only so many.
      while (const auto client = make_client(nowhere, 0, factory)) client->get("/", nullptr, brief);
    });
  }
  started.wait();
  subsystem.reset();
}

TEST(Subsystem, WorkQueueIsMadeOnFirstUse) {
  int calls = 0;
  const ZmqSubsystem subsystem(nullptr, [&](tansy::Queue&) { ++calls; });
  const auto holder = subsystem.queue();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(holder->get(), holder->get());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tansy::find_providers("zmq.work_queue").size(), 1U);
}

TEST(Subsystem, RelaySettingsMustBeThereAndBeUris) {
  const auto settings =
      headers_of({{"relay_url", "ipc:///a"}, {"relay_sub", std::string(1, '\0')}});
  EXPECT_EQ(relay_zmq_sock(settings)->to_string(), "ipc:///a");
  EXPECT_THAT([&] { relay_pub_sock(settings); },
              ThrowsMessage<Exception>(StrEq("settings missing relay_pub")));
  EXPECT_THROW(relay_sub_sock(settings), Exception);
}

struct MillisecondClock : tansy::Clock {
  std::int64_t ticks() const override { return time; }
  std::int64_t ticks_per_second() const override { return 1000; }
  std::int64_t time = 0;
};

TEST(QueueLimits, RefusedItemsDoNotCountAgainstTheWindow) {
  const LogCapture log;
  const auto clock = std::make_shared<MillisecondClock>();
  ItemsWithin limit(2, tansy::Seconds(1), clock);
  const std::pair<int, bool> arrivals[] = {{0, false},    {500, false}, {600, true},  {999, true},
                                           {1000, false}, {1499, true}, {1500, false}};
  for (const auto& [time, refused] : arrivals) {
    clock->time = time;
    EXPECT_EQ(limit(0, tansy::make_provider("queue")), refused) << time;
  }
  EXPECT_EQ(log.count("too many changes within PT1S; elapsed: "), 2);
}

TEST(QueueLimits, PendingLimitWarnsOncePerRun) {
  const LogCapture log;
  ItemsExceeded limit(100);
  for (const std::size_t pending : {99, 100, 101, 99, 100}) {
    EXPECT_EQ(limit(pending, tansy::make_provider("queue")), pending != 99);
  }
  EXPECT_EQ(log.count("hit limit of 100 items"), 2);
}

}  // namespace
}  // namespace pylon
