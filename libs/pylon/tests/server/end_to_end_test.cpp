#include <pylon/publisher.h>
#include <pylon/raw_client.h>
#include <pylon/relay.h>
#include <pylon/router.h>
#include <pylon/stats.pb.h>

#include <atomic>
#include <future>

#include "fixtures.h"

namespace pylon {
namespace {

// Nothing here is scripted: each test has the library's own parts at both ends.
class EndToEnd : public AnyServer {
 protected:
  ~EndToEnd() override { server.reset(); }

  void expect_events_from(Publisher& publisher) {
    server->add(route_of("put", "/event/hello", [this](Context&) { subscribed = true; }));
    server->add(route_of("put", "/event/pid", [this](Context& context) {
      pid = context.request.into<Identity>().pid();
    }));
    server->add(route_of("del", "/event/end", [this](Context&) { ended = true; }));
    ASSERT_TRUE(eventually(
        [&] { return publisher.put("/event/hello", "", nullptr)->good() && subscribed; }));

    Identity identity;
    identity.set_pid(7);
    publisher.put_from("/event/pid", identity);
    publisher.del("/event/end", nullptr);
    ASSERT_TRUE(eventually([&] { return ended.load(); }));
    EXPECT_EQ(pid, 7);
  }

  std::atomic<bool> subscribed = false;
  std::atomic<int> pid = 0;
  std::atomic<bool> ended = false;
};
INSTANTIATE_TEST_SUITE_P(Workers, EndToEnd, both_kinds);

TEST_P(EndToEnd, BoundPublisherReachesTheRoutes) {
  expect_events_from(*make_publisher(publications, patient, 0, nullptr, factory));
}

TEST_P(EndToEnd, PublisherIsConfirmedByTheRelayAndReachesTheRoutes) {
  const auto publishers = directory.endpoint("in");
  const auto relay = make_relay(publishers, publications);
  // The server plays the relay daemon too: it counts the probes and reports them.
  const auto stats = std::make_shared<Stats>();
  server->add(route_of("get,put", "/relay/(:what)", [stats](Context& context) {
    if (context.request.message()->has_get()) return context.reply.set_reply_proto(*stats);
    auto& stat = *stats->add_stat();
    *stat.mutable_id() = context.request.head().from();
    stat.set_total_packets(1);
  }));
  expect_events_from(*make_publisher(publishers, patient, 0, endpoint, factory));
}

TEST_P(EndToEnd, LateAnswerIsNotTakenForThatOfTheNextRequest) {
  std::promise<void> release;
  server->add(route_of("get", "/late", [released = release.get_future().share()](Context& context) {
    released.wait();
    context.reply.set_reply_text("late");
  }));
  server->add(route_of("get", "/next", say("next")));
  const auto retrying = make_client(endpoint, default_retries(), factory);
  EXPECT_EQ(retrying->get("/late", nullptr, brief)->status(), RequestTimeout);
  release.set_value();
  EXPECT_EQ(retrying->get("/next", nullptr, patient)->data(), "next");
}

TEST_P(EndToEnd, RetriesReachAServerThatStartsLate) {
  const auto later = directory.endpoint("later");
  auto reply = std::async(std::launch::async, [&] {
    return make_client(later, 600, factory)->get("/index", nullptr, tansy::Milliseconds(100));
  });
  EXPECT_TRUE(eventually([&] { return log.count("request timeout") > 0; }));
  const auto late_server = make_server(GetParam(), settings, {later}, nullptr, factory);
  EXPECT_EQ(reply.get()->status(), Ok);
}

TEST_P(EndToEnd, ClientOfAServerThatHasGoneTimesOut) {
  // ZeroMQ never reconnects in-process, so the client's socket is left without any peer.
  const auto address = tansy::make_uri("inproc://gone");
  auto passing = make_server(GetParam(), settings, {address}, nullptr, factory);
  const auto left_behind = make_client(address, 0, factory);
  ASSERT_TRUE(left_behind->get("/index", nullptr, patient)->good());
  passing.reset();
  EXPECT_TRUE(get("/index")->good());
  EXPECT_EQ(left_behind->get("/index", nullptr, brief)->status(), RequestTimeout);
}

TEST_P(EndToEnd, RawClientGetsTheResultOfARemoteCall) {
  server->add(5, [](Message& message) {
    message.mutable_call()->mutable_result()->add_value()->set_value("five");
  });
  auto message = *call_of(5).message();
  ASSERT_EQ(make_raw_client(endpoint, 0, factory)->visit(message, patient), Ok);
  EXPECT_EQ(message.call().result().value(0).value(), "five");
}

TEST_P(EndToEnd, DocumentGoesThroughTheBrokerInPiecesAndComesBack) {
  const auto service =
      make_server(GetParam(), settings, {service_endpoint("files")}, nullptr, factory);
  const auto stored = std::make_shared<std::string>();
  service->add(route_of("get,put", "/one", [stored](Context& context) {
    if (context.request.message()->has_get()) return context.reply.set_reply(Bin, *stored);
    *stored = context.request.data();
  }));
  const auto front = directory.endpoint("front");
  const auto router = make_router(settings, {front}, nullptr, factory);
  const auto outside = make_client(front, 0, factory);

  std::string document;
  for (int i = 0; document.size() < 2'500'000; ++i) document += std::to_string(i);
  std::istringstream in(document);
  std::ostringstream out;
  EXPECT_EQ(outside->put("/files/one", in, nullptr, patient)->status(), NoContent);
  EXPECT_EQ(outside->get("/files/one", out, nullptr, patient)->status(), Ok);
  EXPECT_TRUE(out.str() == document);
}

}  // namespace
}  // namespace pylon
