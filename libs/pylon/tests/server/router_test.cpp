#include <pylon/router.h>

#include "fixtures.h"

namespace pylon {
namespace {

std::shared_ptr<Route> echo(const std::string& name) {
  return route_of("get", "", [name](Context& context) {
    context.reply.set_reply_text(name + " " + context.request.path());
    context.reply.set_header("ttl", context.request.meta("ttl"));
  });
}

class Broker : public Messaging {
 protected:
  Broker() { router->add(echo("broker")); }

  Endpoint front = service_endpoint("broker");
  std::shared_ptr<Server> router = make_router(settings, {front}, nullptr, factory);
  std::shared_ptr<Client> client = make_client(front, 0, factory);
};

TEST_F(Broker, ForwardsByTheFirstSegmentsAndAnswersUnderTheClientsPath) {
  subsystem.add_server(service_endpoint("pv5"))->add(echo("pv5"));
  subsystem.add_server(service_endpoint("pv5/7"))->add(echo("seventh"));
  const std::pair<std::string, std::string> cases[] = {
      {"//pv5//dimming/", "pv5 /dimming"},
      {"/pv5", "pv5 /"},
      {"/pv5/007/x", "seventh /x"},
      {"/pv5/7up", "pv5 /7up"},
      {"/other/x", "broker /other/x"},
      {"/broker/x", "broker /x"},
      {"/./pv5", "broker /./pv5"},
      {"/../nusa", "broker /../nusa"},
      {"/ /x", "broker / /x"},
      {std::string("/pv5\0x", 6), std::string("broker /pv5\0x", 13)},
  };
  for (const auto& [path, answer] : cases) {
    const auto reply = client->get(path, nullptr, patient);
    EXPECT_EQ(reply->data(), answer);
    EXPECT_EQ(reply->path(), path);
  }
  EXPECT_EQ(client->get("/", nullptr, patient)->status(), NotFound);
}

TEST_F(Broker, ShortensTheTimeOutAndReportsASilentService) {
  EXPECT_EQ(client->get("/x", nullptr, patient)->header("ttl"),
            (patient - tansy::Milliseconds(500)).to_string());
  service_endpoint("silent");
  const auto reply = client->send(Request(factory->make_get("/silent", nullptr, brief)), patient);
  EXPECT_EQ(reply->status(), RequestTimeout);
  EXPECT_EQ(reply->path(), "/silent");
  EXPECT_EQ(log.count("timeout is too small on request: "), 1);
}

TEST_F(Broker, EveryWorkerSurvivesBadRequestsAndBadAnswers) {
  const ScriptedPeer garbler(service_endpoint("garbler"), [](const Request&, std::size_t) {
    return ScriptedPeer::Frames{"\xff"};
  });
  for (int worker = 0; worker < 3; ++worker) {
    EXPECT_EQ(ask_with_frames(front, {"\xff"}).status(), BadRequest);
    EXPECT_EQ(ask_with_frames(front, {"two", "frames"}).status(), BadRequest);
    EXPECT_EQ(client->send(call_of(1), patient)->status(), InternalServerError);
    EXPECT_EQ(client->get("/garbler", nullptr, patient)->path(), "/garbler");
  }
  EXPECT_TRUE(client->get("/x", nullptr, patient)->good());
}

TEST_F(Broker, StopsWhileAWorkerWaitsForAService) {
  const ScriptedPeer silent(service_endpoint("silent"),
                            [](const Request&, std::size_t) { return ScriptedPeer::Frames{}; });
  zmq::socket_t caller(*subsystem.ctx(), zmq::socket_type::req);
  caller.set(zmq::sockopt::linger, 0);
  caller.connect(front->to_string());
  const auto request = factory->make_get("/silent", nullptr, tansy::Minutes(60));
  send_frames(caller, {request->SerializeAsString()});
  ASSERT_TRUE(eventually([&] { return !silent.requests().empty(); }));
  router.reset();
}

}  // namespace
}  // namespace pylon
