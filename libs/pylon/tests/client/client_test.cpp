#include <pylon/client.h>
#include <pylon/raw_client.h>

#include "fixtures.h"

namespace pylon {
namespace {

using Frames = ScriptedPeer::Frames;

Frames echo_path(const Request& request, std::size_t) { return text_answer(request.path()); }

class ClientTest : public Messaging {
 protected:
  std::shared_ptr<Client> client = make_client(directory / "peer", default_retries(), factory);
};

TEST_F(ClientTest, SendsEveryMethod) {
  const ScriptedPeer peer(endpoint, echo_path);
  EXPECT_EQ(client->head("/head", nullptr, patient)->data(), "/head");
  EXPECT_EQ(
      client->get("/get", nullptr, tansy::Duration(tansy::TimeConcept::positive_infinity))->data(),
      "/get");
  EXPECT_EQ(client->put("/put", "a", nullptr, patient)->data(), "/put");
  EXPECT_EQ(client->post("/post", "b", nullptr, patient)->data(), "/post");
  EXPECT_EQ(client->del("/del", nullptr, patient)->data(), "/del");
  EXPECT_EQ(client->send(put_of("/own", "c"), patient)->data(), "/own");
  EXPECT_EQ(client->send(Request(), patient)->status(), BadRequest);

  std::vector<Message::TypeCase> kinds;
  for (const auto& request : peer.requests()) kinds.push_back(request.message()->type_case());
  EXPECT_THAT(kinds, ElementsAre(Message::kHead, Message::kGet, Message::kPut, Message::kPost,
                                 Message::kDel, Message::kPut));
  EXPECT_EQ(counter("zmq.client", "rx"), 6);
}

TEST_F(ClientTest, SilenceIsRetriedExceptForAPost) {
  EXPECT_EQ(client->put("/x", "old price", nullptr, brief)->status(), RequestTimeout);
  EXPECT_EQ(counter("zmq.client", "tx"), 3);
  EXPECT_EQ(client->post("/x", "", nullptr, tansy::Seconds(-1))->status(), RequestTimeout);
  EXPECT_EQ(counter("zmq.client", "tx"), 4);
  EXPECT_EQ(counter("zmq.client", "err"), 0);
  EXPECT_EQ(log.count("request timeout; no reply to "), 4);

  const ScriptedPeer peer(endpoint, echo_path);
  EXPECT_EQ(client->get("/later", nullptr, patient)->data(), "/later");
}

TEST_F(ClientTest, RetryGetsTheAnswerThatTheFirstTryMissed) {
  const ScriptedPeer peer(endpoint, [](const Request& request, std::size_t index) {
    return index == 0 ? Frames() : echo_path(request, index);
  });
  EXPECT_EQ(
      make_client(endpoint, 300, factory)->get("/x", nullptr, tansy::Milliseconds(200))->data(),
      "/x");
}

TEST_F(ClientTest, MalformedAnswersDoNotSpoilTheNextRequest) {
  const ScriptedPeer peer(endpoint, [](const Request& request, std::size_t index) {
    return index == 0 ? Frames{"\xFF", "surplus"} : echo_path(request, index);
  });
  const auto garbled = client->get("/x", nullptr, patient);
  EXPECT_TRUE(garbled->bad());
  EXPECT_EQ(garbled->status(), UnknownStatus);
  EXPECT_EQ(client->get("/y", nullptr, patient)->data(), "/y");
}

TEST_F(ClientTest, AnswerThatZeroMqDiscardsCountsAsSilence) {
  const auto address = tansy::make_uri("inproc://peer");
  zmq::socket_t peer(*subsystem.ctx(), zmq::socket_type::router);
  peer.bind(address->to_string());
  const std::jthread answering([&] {
    zmq::message_t sender;
    ASSERT_TRUE(peer.recv(sender));
    peer.send(sender, zmq::send_flags::sndmore);
    peer.send(zmq::str_buffer("no delimiter"));
  });
  const auto own = make_client(address, 0, factory);
  EXPECT_EQ(own->get("/x", nullptr, patient)->status(), RequestTimeout);
}

TEST_F(ClientTest, RecoversAfterItCouldNotMakeASocket) {
  client->post("/x", "", nullptr, brief);
  std::vector<zmq::socket_t> hoard;
  // A slot that ZeroMQ frees late can let a try through.
  while (counter("zmq.client", "err") == 0) {
    EXPECT_THROW(while (true) hoard.emplace_back(*subsystem.ctx(), zmq::socket_type::pair),
                 zmq::error_t);
    ASSERT_EQ(client->post("/x", "", nullptr, brief)->status(), RequestTimeout);
  }
  hoard.clear();

  const ScriptedPeer peer(endpoint, echo_path);
  EXPECT_TRUE(eventually([&] { return client->get("/x", nullptr, patient)->good(); }));
}

TEST_F(ClientTest, ThreadsThatShareItGetTheirOwnAnswers) {
  const ScriptedPeer peer(endpoint, echo_path);
  std::vector<std::jthread> threads;
  for (const std::string path : {"/a", "/b", "/c"}) {
    threads.emplace_back([this, path] {
      for (int i = 0; i < 50; ++i) EXPECT_EQ(client->get(path, nullptr, patient)->data(), path);
    });
  }
}

TEST_F(ClientTest, StopEndsAWaitWithoutLimit) {
  std::stop_source stop;
  const ScriptedPeer peer(endpoint, [&](const Request&, std::size_t) {
    stop.request_stop();
    return Frames();
  });
  const auto reply =
      make_client(endpoint, 2, factory, stop.get_token())
          ->get("/x", nullptr, tansy::Duration(tansy::TimeConcept::positive_infinity));
  EXPECT_EQ(reply->status(), RequestTimeout);
  EXPECT_EQ(log.count("request timeout"), 1);
}

TEST_F(ClientTest, FailedOrDestroyedClientsLeaveNoProvider) {
  EXPECT_THROW(make_client(tansy::make_uri("bogus://x"), 0, factory), zmq::error_t);
  EXPECT_EQ(log.count("failed to create socket: "), 1);
  EXPECT_EQ(make_client(std::filesystem::path("/a b"), 0, factory), nullptr);
  EXPECT_EQ(log.count("failed to create ipc client ( /a b ): invalid uri"), 1);
  client.reset();
  EXPECT_THAT(tansy::find_providers("zmq.client[]"), IsEmpty());
}

TEST_F(ClientTest, PutsAndGetsSchemaMessages) {
  const ScriptedPeer peer(endpoint, [](const Request& request, std::size_t) {
    auto reply = reply_of(Ok);
    reply.set_reply_json(R"({"pid": 7})");
    if (request.path() == "/gone") reply.set_status(Gone);
    return ScriptedPeer::answer(reply);
  });
  const auto content = client->get_as<Identity>("/x", patient);
  ASSERT_TRUE(content);
  EXPECT_EQ(client->get_as<Identity>("/gone", patient), nullptr);

  EXPECT_TRUE(client->put_from("/x?a=1", *content, nullptr, patient)->good());
  EXPECT_EQ(peer.requests().back().format(), Proto);
  EXPECT_EQ(peer.requests().back().data(), "\x08\x07");
  EXPECT_TRUE(client->put_from("/x?format=json", *content, nullptr, patient)->good());
  EXPECT_THAT(peer.requests().back().data(), HasSubstr(R"("pid": 7)"));
  EXPECT_THROW(client->put_from("/x?format=xml", *content), SerdesException);
}

TEST_F(ClientTest, RawClientReplacesTheMessageOnlyWithAGoodAnswer) {
  const auto raw = make_raw_client(directory / "peer", 2, factory);
  auto message = *put_of("/x", "").message();
  {
    const ScriptedPeer peer(endpoint, [](const Request&, std::size_t index) {
      return ScriptedPeer::answer(reply_of(index == 0 ? NotFound : Created));
    });
    EXPECT_EQ(raw->visit(message, patient), NotFound);
    EXPECT_TRUE(message.has_put());
    EXPECT_EQ(raw->visit(message, patient), Created);
    EXPECT_TRUE(message.has_response());
  }
  EXPECT_EQ(raw->visit(message, brief), RequestTimeout);
  EXPECT_EQ(counter("zmq.raw_client", "tx"), 5);
}

}  // namespace
}  // namespace pylon
