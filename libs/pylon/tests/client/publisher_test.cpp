#include <pylon/publisher.h>
#include <pylon/relay.h>
#include <pylon/stats.pb.h>

#include "fixtures.h"

namespace pylon {
namespace {

class Subscriber {
 public:
  Subscriber(const Endpoint& endpoint, std::string_view topic, int backlog = 1000) {
    socket_.set(zmq::sockopt::rcvhwm, backlog);
    socket_.set(zmq::sockopt::subscribe, topic);
    socket_.connect(endpoint->to_string());
  }

  /// Publishes on /event until the subscription has taken effect.
  void await(Publisher& publisher) {
    do publisher.del("/event/hello", nullptr);
    while (!receive(brief));
  }

  /// The next event but the greetings of `await`.
  Request next() {
    while (const auto event = receive(patient)) {
      if (event->path() != "/event/hello") return *event;
    }
    return {};
  }

  std::optional<Request> receive(const tansy::Duration& timeout) {
    socket_.set(zmq::sockopt::rcvtimeo, static_cast<int>(timeout.to_milliseconds()));
    zmq::message_t topic, frame;
    if (!socket_.recv(topic) || !socket_.recv(frame)) return std::nullopt;
    EXPECT_FALSE(frame.more());
    Request event(factory->make_message(frame.data(), frame.size()));
    EXPECT_EQ(topic.to_string(), '/' + tansy::split(event.path(), "/").at(0));
    return event;
  }

 private:
  zmq::context_t context_;
  zmq::socket_t socket_{context_, zmq::socket_type::sub};
};

class BoundPublisher : public Messaging {
 protected:
  void SetUp() override { subscriber.await(*publisher); }

  std::shared_ptr<Publisher> publisher = make_publisher(endpoint, brief, 0, nullptr, factory);
  Subscriber subscriber{endpoint, ""};
};

TEST_F(BoundPublisher, StampsAndSendsEvents) {
  const auto sent_before = counter("zmq.publisher", "tx");
  std::istringstream in("streamed");
  EXPECT_EQ(publisher->put("event/a", in, nullptr)->status(), Ok);
  const auto event = subscriber.next();
  EXPECT_EQ(event.path(), "/event/a");
  EXPECT_EQ(event.data(), "streamed");
  EXPECT_EQ(event.meta("ttl"), "PT4S");
  EXPECT_EQ(event.head().from().tag().size(), 36U);

  publisher->put_from("/typed", Identity());
  const auto typed = subscriber.next();
  EXPECT_EQ(typed.param("format"), "proto");
  EXPECT_EQ(typed.data(), "");
  EXPECT_EQ(counter("zmq.publisher", "tx"), sent_before + 2);
}

TEST_F(BoundPublisher, RefusesWhatSubscribersCouldNotUse) {
  Request relative(factory->make_del("/x", nullptr, brief));
  relative.mutable_head()->set_path("x");
  const std::pair<Request, std::string> cases[] = {
      {Request(), "Unable to put message, nullptr"},
      {put_of("/a@1@2?b", ""), "Unable to put message, missing path"},
      {relative, "Unable to del message; path needs to start with '/'"},
      {Request(factory->make_get("/x", nullptr, brief)),
       "Unable to send message, not a put or del"},
  };
  for (const auto& [request, line] : cases) {
    EXPECT_EQ(publisher->send(request)->status(), BadRequest);
    EXPECT_EQ(log.count(line), 1) << line;
  }
  FailingStream in("cut short");
  EXPECT_EQ(publisher->put("/x", in, nullptr)->status(), BadRequest);

  publisher->put("/good", "", nullptr);
  EXPECT_EQ(subscriber.next().path(), "/good");
}

TEST_F(BoundPublisher, EventsOfSeveralThreadsNeverInterleave) {
  std::vector<std::jthread> threads;
  for (const std::string path : {"/a", "/b", "/c"}) {
    threads.emplace_back([this, path] {
      for (int i = 0; i < 100; ++i) publisher->put(path, path, nullptr);
    });
  }
  for (int i = 0; i < 300; ++i) {
    const auto event = subscriber.next();
    ASSERT_EQ(event.data(), event.path());
  }
}

class RelayTest : public Messaging {
 protected:
  void SetUp() override {
    settings->set(relay_url(), endpoint->to_string());
    settings->set(relay_sub(), publishers->to_string());
  }

  Endpoint publishers = directory.endpoint("in");
  Endpoint subscribers = directory.endpoint("out");
};

// The relay daemon's statistics: what has come through the relay, by publisher.
ScriptedPeer::Script statistics_of(Subscriber& probes) {
  return [&probes, stats = Stats()](const Request&, std::size_t) mutable {
    if (const auto probe = probes.receive(brief)) {
      auto* stat = stats.add_stat();
      *stat->mutable_id() = probe->head().from();
      stat->set_total_packets(1);
    }
    auto reply = reply_of(Ok);
    reply.set_reply_proto(stats);
    return ScriptedPeer::answer(reply);
  };
}

TEST_F(RelayTest, CarriesEventsOfAConfirmedPublisherToThoseWhoWantThem) {
  const auto relay = make_relay(publishers, subscribers);
  Subscriber probes(subscribers, "/relay");
  const ScriptedPeer daemon(endpoint, statistics_of(probes));
  const auto publisher = make_publisher(nullptr, patient, 0, nullptr, factory);
  EXPECT_EQ(counter("zmq.publisher", "connect"), 1);
  EXPECT_EQ(counter("zmq.publisher", "tx"), 0);
  EXPECT_EQ(daemon.requests().front().path(), "/relay/stats");

  Subscriber subscriber(subscribers, "/ev");
  subscriber.await(*publisher);
  publisher->put("/other", "", nullptr);
  publisher->put("/event/price", "3.459", nullptr);
  EXPECT_EQ(subscriber.next().data(), "3.459");
}

TEST_F(RelayTest, PublisherGivesUpAfterElevenProbes) {
  EXPECT_THAT([&] { make_publisher(publishers, tansy::Seconds(-1), 0, endpoint, factory); },
              ThrowsMessage<Exception>(HasSubstr("failed to connect to the relay")));
  EXPECT_EQ(log.count("request timeout"), 11);
  EXPECT_THAT(tansy::find_providers("zmq.publisher[]"), IsEmpty());
}

TEST_F(RelayTest, StopsAtOnceAndRemovesItsFiles) {
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(make_relay(publishers, subscribers));
  EXPECT_THROW(make_relay(publishers, directory.endpoint("absent/out")), zmq::error_t);
  EXPECT_TRUE(is_empty(directory / ""));
}

TEST(Relay, SubscriberThatStoppedReadingDoesNotBlockTheEnd) {
  const TempDirectory directory;
  Subscriber stalled(directory.endpoint("out"), "", 1);
  const ZmqSubsystem subsystem(nullptr);
  const auto relay = make_relay(directory.endpoint("in"), directory.endpoint("out"));

  zmq::socket_t source(*subsystem.ctx(), zmq::socket_type::pub);
  source.set(zmq::sockopt::linger, 0);
  source.connect(directory.endpoint("in")->to_string());
  const auto publish = [&](const Request& event, int times) {
    for (int i = 0; i < times; ++i) {
      source.send(zmq::buffer(event.path()), zmq::send_flags::sndmore);
      source.send(zmq::buffer(event.message()->SerializeAsString()));
    }
  };
  do publish(put_of("/first", ""), 1);
  while (!stalled.receive(brief));

  publish(put_of("/flood", std::string(128 * 1024, 'x')), 16);
  Subscriber watcher(directory.endpoint("out"), "/last");
  do publish(put_of("/last", ""), 1);
  while (!watcher.receive(brief));
}

}  // namespace
}  // namespace pylon
