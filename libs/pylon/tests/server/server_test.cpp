#include <pylon/relay.h>
#include <pylon/router.h>
#include <pylon/routes/basic_route.h>

#include <atomic>
#include <fstream>
#include <future>

#include "fixtures.h"

namespace pylon {
namespace {

using Serving = AnyServer;
INSTANTIATE_TEST_SUITE_P(Workers, Serving, both_kinds);

TEST_P(Serving, ValueRouteAnswersEveryMethod) {
  std::atomic<std::uint32_t> value = 0;
  server->add(make_uint32_route(
      "value", "get,put,post,del", "/value", [&](Context&) { return value.load(); },
      [&](Context&, std::uint32_t given) { value = given; }, nullptr, Public));
  EXPECT_EQ(client->put("/value", "7", nullptr, patient)->status(), NoContent);
  EXPECT_EQ(get("/value")->data(), "7");
  EXPECT_EQ(client->post("/value", "4294967295", nullptr, patient)->status(), NoContent);
  EXPECT_EQ(client->put("/value", "4294967296", nullptr, patient)->status(), BadRequest);
  const auto head = client->head("/value", nullptr, patient);
  EXPECT_EQ(head->header("Content-Length"), "10");
  EXPECT_FALSE(head->has_data());
  EXPECT_EQ(client->del("/value", nullptr, patient)->status(), InternalServerError);
}

TEST_P(Serving, SilentHandlerMissingRouteAndMissingMethodHaveTheirStatuses) {
  server->add(route_of("get", "/quiet"));
  const auto head = client->head("/quiet", nullptr, patient);
  EXPECT_EQ(head->status(), NoContent);
  EXPECT_EQ(head->header("Content-Length"), "0");
  EXPECT_EQ(get("/none")->status(), NotFound);
  const auto refused = client->del("/quiet", nullptr, patient);
  EXPECT_EQ(refused->status(), MethodNotAllowed);
  EXPECT_EQ(refused->status_message(), "route [/quiet] doesn't support DEL");
}

TEST_P(Serving, WhateverAHandlerThrowsBecomesAReply) {
  server->add(route_of("get", "/stale", [](Context& context) {
    context.reply.set_header("ETag", "new");
    throw MessageException(PreconditionFailed, "stale");
  }));
  server->add(route_of("get", "/bytes", [](Context&) { throw std::runtime_error("a\xff"); }));
  server->add(route_of("get", "/number", [](Context&) { throw 1; }));
  const auto stale = get("/stale");
  EXPECT_EQ(stale->status(), PreconditionFailed);
  EXPECT_EQ(stale->header("ETag"), "new");
  EXPECT_EQ(get("/bytes")->status_message(), "a?");
  EXPECT_EQ(get("/number")->status(), InternalServerError);
}

TEST_P(Serving, MalformedRequestsAreAnsweredOnceAndRunNothing) {
  server->add(route_of("put", "/x", [](Context&) { FAIL(); }));
  const auto put = put_of("/x", "1").message()->SerializeAsString();
  const std::pair<std::vector<std::string>, Status> cases[] = {
      {{""}, BadRequest},
      {{"\xff\xff"}, BadRequest},
      {{put, put}, BadRequest},
      {{reply_of(Ok).message()->SerializeAsString()}, NotImplemented},
      {{"\x78\x01"}, NotImplemented},  // only a field that the schema lacks
  };
  for (const auto& [frames, status] : cases) {
    EXPECT_EQ(ask_with_frames(endpoint, frames).status(), status);
  }
  EXPECT_EQ(counter("zmq.server", "err"), 3);

  zmq::socket_t stranger(*subsystem.ctx(), zmq::socket_type::dealer);
  stranger.set(zmq::sockopt::linger, 0);
  stranger.connect(endpoint->to_string());
  send_frames(stranger, {"no delimiter"});
  for (std::uint64_t i = 0; i < 2 * GetParam(); ++i) EXPECT_TRUE(get("/index")->good());
}

TEST_P(Serving, FirstRouteAnswersAndTheIndexCannotBeRemoved) {
  EXPECT_TRUE(server->add(route_of("get", "/a/*", say("first"))));
  EXPECT_TRUE(server->add(route_of("get", "/a/b", say("second"))));
  EXPECT_FALSE(server->add(route_of("get", "/a/b")));
  EXPECT_EQ(get("/a/b")->data(), "first");
  server->del("/a/*");
  EXPECT_EQ(get("/a/b")->data(), "second");
  server->del("index");
  server->clear();
  EXPECT_EQ(get("/index")->data(), "public  HEAD,GET   \"/index\"");
}

TEST_P(Serving, HandlersMayChangeTheirOwnServer) {
  server->add(route_of("get", "/once", [&](Context& context) {
    server->del("/once");
    context.reply.set_reply_text("still alive");
  }));
  server->add(1, [&](Message&) { server->clear(); });
  EXPECT_EQ(get("/once")->data(), "still alive");
  EXPECT_EQ(get("/once")->status(), NotFound);
  EXPECT_EQ(client->send(call_of(1), patient)->status(), Ok);
  EXPECT_EQ(client->send(call_of(1), patient)->status(), NotFound);
}

TEST_P(Serving, RemoteCallsAreFoundByNumber) {
  const auto failing = [](Status status) {
    return [status](Message&) { throw MessageException(status, "no"); };
  };
  server->add(99, failing(Gone));
  EXPECT_THROW(server->add(99, failing(Locked)), Exception);
  server->suppress_add_remote_call_warning();
  server->add(100, failing(Conflict));
  server->add(100, failing(Locked));
  EXPECT_EQ(log.count("consider using routes"), 1);
  EXPECT_EQ(client->send(call_of(99), patient)->status(), Gone);
  EXPECT_EQ(client->send(call_of(100), patient)->status(), Conflict);
  server->del(100);
  EXPECT_EQ(client->send(call_of(100), patient)->status(), Locked);
  const auto unselected = call_of(0);
  unselected.message()->mutable_call()->clear_select();
  EXPECT_EQ(client->send(unselected, patient)->status(), BadRequest);
}

TEST_P(Serving, OneRouteRunsOneRequestAtATime) {
  int requests = 0;
  std::atomic<bool> busy = false;
  server->add(route_of("get", "/count", [&](Context&) {
    EXPECT_FALSE(busy.exchange(true));
    std::this_thread::yield();
    ++requests;
    busy = false;
  }));
  std::vector<std::jthread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      const auto own = make_client(endpoint, 0, factory);
      for (int n = 0; n < 10; ++n) EXPECT_TRUE(own->get("/count", nullptr, patient)->good());
    });
  }
  callers.clear();
  server.reset();
  EXPECT_EQ(requests, 40);
}

TEST_P(Serving, StopsWhileAPeerFloodsIt) {
  constexpr int more_than_the_queues_hold = 50'000;
  // Slow enough for every queue between the peer and the handler to fill.
  server->add(
      route_of("get", "/slow", [](Context&) { std::this_thread::sleep_for(brief.to_chrono()); }));
  zmq::socket_t peer(*subsystem.ctx(), zmq::socket_type::dealer);
  peer.set(zmq::sockopt::linger, 0);
  peer.set(zmq::sockopt::sndtimeo, 200);
  peer.connect(endpoint->to_string());
  const auto request = factory->make_get("/slow", nullptr, brief)->SerializeAsString();
  for (int sent = 0; sent < more_than_the_queues_hold; ++sent) {
    if (!peer.send(zmq::message_t(), zmq::send_flags::sndmore)) break;
    peer.send(zmq::buffer(request));
  }
  server.reset();
}

class Subscribing : public AnyServer {
 protected:
  Subscribing() {
    publisher.set(zmq::sockopt::linger, 0);
    publisher.bind(publications->to_string());
  }
  ~Subscribing() override { server.reset(); }

  void publish(const std::shared_ptr<Message>& message) {
    send_frames(publisher, {"/t", message->SerializeAsString()});
  }

  // Repeats a probe until the subscription has arrived, then waits for one that was sent last.
  void settle() {
    const auto seen = std::make_shared<std::atomic<bool>>();
    const auto path = "/t/probe" + std::to_string(probes++);
    server->add(route_of("put", path, [seen](Context&) { *seen = true; }));
    ASSERT_TRUE(eventually([&] {
      publish(put_of(path, "").message());
      return seen->load();
    }));
  }

  ScriptedRoute::Handler note(const std::string& variable) {
    return [this, variable](Context& context) {
      context.reply.set_reply_text("unread");
      heard.push_back(variable + "=" + context.params->get(variable, "?"));
    };
  }

  zmq::socket_t publisher{*subsystem.ctx(), zmq::socket_type::pub};
  int probes = 0;
  std::vector<std::string> heard;
};
INSTANTIATE_TEST_SUITE_P(Workers, Subscribing, both_kinds);

TEST_P(Subscribing, EveryRouteThatAllowsTheMethodGetsItsOwnParameters) {
  server->add(route_of("put", "/t/x/:a", note("a")));
  server->add(route_of("put,del", "/t/x/:b", note("b")));
  settle();
  publish(put_of("/t/x/1", "").message());
  publish(factory->make_del("/t/x/2", nullptr, brief));
  publish(put_of("/t/x/3@1234567", "").message());
  publish(put_of("/t/nobody", "").message());
  settle();
  EXPECT_THAT(heard, ElementsAre("a=1", "b=1", "b=2"));
  EXPECT_EQ(counter("zmq.server", "dropped"), 1);
}

TEST_P(Subscribing, BadPublicationsAreCountedAndLeaveTheStreamInStep) {
  server->add(route_of("put", "/t/throw", [](Context&) { throw 1; }));
  settle();
  const auto put = put_of("/t/throw", "").message();
  send_frames(publisher, {"/t"});
  send_frames(publisher, {"/t", put->SerializeAsString(), put->SerializeAsString()});
  send_frames(publisher, {"/t", "\xff"});
  publish(factory->make_get("/t", nullptr, brief));
  publish(put);
  settle();
  EXPECT_EQ(counter("zmq.server", "err"), 5);
}

TEST_F(Messaging, SubscriberFollowsItsRoutesThroughTheRelay) {
  EXPECT_THROW(subsystem.add_subscriber(), Exception);
  const auto relay = make_relay(directory.endpoint("in"), directory.endpoint("out"));
  settings->set(relay_pub(), directory.endpoint("out")->to_string());
  const auto subscriber = subsystem.add_subscriber();
  zmq::socket_t publisher(*subsystem.ctx(), zmq::socket_type::xpub);
  publisher.set(zmq::sockopt::linger, 0);
  publisher.set(zmq::sockopt::rcvtimeo, static_cast<int>(patient.to_milliseconds()));
  publisher.connect(directory.endpoint("in")->to_string());
  const auto next_change = [&] {
    zmq::message_t change;
    if (!publisher.recv(change)) return std::string("none");
    return (*change.data<char>() ? "+" : "-") + change.to_string().substr(1);
  };
  EXPECT_EQ(next_change(), "+/index");

  const auto heard = std::make_shared<std::promise<std::string>>();
  add_route(route_of("put", "/event/x",
                     [heard](Context& context) { heard->set_value(context.request.data()); }));
  EXPECT_EQ(next_change(), "+/event");
  send_frames(publisher, {"/event", put_of("/event/x", "news").message()->SerializeAsString()});
  EXPECT_EQ(heard->get_future().get(), "news");

  add_route(route_of("put", ""));
  for (const char* change : {"+", "-/event", "-/index"}) EXPECT_EQ(next_change(), change);
  del_route("");
  for (const char* change : {"+/event", "+/index", "-"}) EXPECT_EQ(next_change(), change);
}

TEST_F(Messaging, RefusedServerIsNotKept) {
  EXPECT_EQ(subsystem.add_server(0, endpoint), nullptr);
  EXPECT_THAT(subsystem.servers(), IsEmpty());
}

TEST_F(Messaging, ServersAndBrokersComeAndGoWithoutATrace) {
  for (int round = 0; round < 100; ++round) {
    EXPECT_TRUE(make_router(settings, {directory.endpoint("front")}, nullptr, factory));
    EXPECT_TRUE(make_server(3, settings, {endpoint}, directory.endpoint("pub"), factory));
    EXPECT_TRUE(make_server(settings, {endpoint}, nullptr, factory));
  }
  EXPECT_FALSE(std::filesystem::exists(directory / "peer"));
  EXPECT_THAT(tansy::find_providers("zmq.server[]"), IsEmpty());
}

TEST_F(Messaging, ServerThatCannotBindLeavesTheFilesThatItNeverBound) {
  std::ofstream(directory / "peer") << "another's";
  EXPECT_TRUE(make_server(2, settings, {directory.endpoint("no/dir"), endpoint}, nullptr, factory));
  EXPECT_EQ(log.count("Failed to bind rx socket: "), 1);
  EXPECT_EQ(log.count("failed to start in expected timeframe"), 1);
  EXPECT_TRUE(std::filesystem::exists(directory / "peer"));
}

}  // namespace
}  // namespace pylon
