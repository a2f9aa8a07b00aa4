#include <pylon/client.h>
#include <pylon/header_names.h>

#include <atomic>
#include <numeric>

#include "fixtures.h"

namespace pylon {
namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

std::vector<std::size_t> piece_sizes(const ScriptedPeer& peer) {
  std::vector<std::size_t> sizes;
  for (const auto& request : peer.requests()) sizes.push_back(request.data().size());
  return sizes;
}

ScriptedPeer::Frames first_of_several(std::string text) {
  auto reply = reply_of(Ok);
  reply.set_reply_text(std::move(text));
  reply.set_header(chunked_transfer_header, "id");
  return ScriptedPeer::answer(reply);
}

class TransferTest : public Messaging {
 protected:
  std::shared_ptr<Client> client = make_client(endpoint, default_retries(), factory);
  Headers headers = tansy::make_dictionary();
  std::ostringstream out;
};

TEST_F(TransferTest, UploadSendsNumberedPiecesAndOneEmptyOne) {
  const std::vector<std::size_t> cases[] = {
      {0}, {10, 0}, {mebibyte, 0}, {mebibyte, mebibyte, 5, 0}};
  for (const auto& sizes : cases) {
    const auto own = directory.endpoint(tansy::cat(sizes.size(), '-', sizes[0]));
    const ScriptedPeer peer(own, always(NoContent));
    std::istringstream in(std::string(std::accumulate(sizes.begin(), sizes.end(), 0UL), 'x'));
    EXPECT_EQ(make_client(own, 0, factory)->post("/x", in, headers, patient)->status(), NoContent);
    EXPECT_EQ(piece_sizes(peer), sizes);
    EXPECT_TRUE(headers->empty());

    const auto requests = peer.requests();
    for (unsigned int number = 0; const auto& request : requests) {
      EXPECT_TRUE(request.message()->has_post());
      EXPECT_EQ(request.chunk_number(), number++);
      EXPECT_EQ(request.header(chunked_transfer_header, "none"),
                requests[0].header(chunked_transfer_header));
    }
  }
}

TEST_F(TransferTest, TextCutInsideACharacterArrivesWhole) {
  const ScriptedPeer peer(endpoint, always(NoContent));
  const auto document = std::string(mebibyte - 1, 'x') + "\u20AC";
  std::istringstream in(document);
  client->put("/x?format=text", in, nullptr, patient);
  std::string received;
  for (const auto& request : peer.requests()) received += request.data();
  EXPECT_TRUE(received == document);
}

TEST_F(TransferTest, UploadEndsAtTheFirstBadReplyOrException) {
  const ScriptedPeer peer(endpoint, always(Conflict));
  std::istringstream in(std::string(3 * mebibyte, 'x'));
  EXPECT_EQ(client->put("/x", in, headers, patient)->status(), Conflict);
  EXPECT_THROW(client->put("/x@nobody", in, headers, patient), Exception);
  EXPECT_THAT(piece_sizes(peer), ElementsAre(mebibyte));
  EXPECT_TRUE(headers->empty());
}

TEST_F(TransferTest, FailingStreamNeverClosesTheUpload) {
  const ScriptedPeer peer(endpoint, always(NoContent));
  FailingStream in(std::string(mebibyte + 5, 'x'));
  EXPECT_EQ(client->put("/x", in, headers, patient)->status(), InternalServerError);
  EXPECT_THAT(piece_sizes(peer), ElementsAre(mebibyte));
  EXPECT_TRUE(headers->empty());
}

TEST_F(TransferTest, CallersOwnTransferGoesAsOneRequest) {
  const ScriptedPeer peer(endpoint, always(NoContent));
  headers->set(chunked_transfer_header, "mine");
  FailingStream failing("abc");
  EXPECT_EQ(client->put("/x", failing, headers, patient)->status(), InternalServerError);
  std::istringstream in(std::string(mebibyte + 1, 'x'));
  EXPECT_TRUE(client->put("/x", in, headers, patient)->good());
  EXPECT_THAT(piece_sizes(peer), ElementsAre(mebibyte + 1));
  EXPECT_THAT(headers->keys(), ElementsAre(chunked_transfer_header));
}

TEST_F(TransferTest, DownloadWritesWholeDocumentsAndPiecesButNoFailure) {
  const std::vector answers{ScriptedPeer::answer(reply_of(NotFound)), text_answer("whole,"),
                            first_of_several("one,"), text_answer("two"), text_answer("")};
  const ScriptedPeer peer(endpoint,
                          [&](const Request&, std::size_t index) { return answers.at(index); });
  for (const auto status : {NotFound, Ok, Ok}) {
    EXPECT_EQ(client->get("/x", out, headers, patient)->status(), status);
  }
  EXPECT_EQ(out.str(), "whole,one,two");
  EXPECT_EQ(peer.requests().front().header(supports_chunked_transfer_header), "true");
  EXPECT_EQ(peer.requests().back().header(chunked_transfer_header), "id");
}

TEST_F(TransferTest, DownloadFailsRatherThanSkipALostPiece) {
  std::atomic<bool> lost_one = false;
  const ScriptedPeer peer(endpoint, [&](const Request& request, std::size_t) {
    if (!request.has_header(chunked_transfer_header)) return first_of_several("one");
    return lost_one.exchange(true) ? text_answer("") : ScriptedPeer::Frames();
  });
  const auto reply =
      make_client(endpoint, 300, factory)->get("/x", out, headers, tansy::Milliseconds(200));
  EXPECT_EQ(reply->status(), RequestTimeout);
  EXPECT_EQ(out.str(), "one");
}

}  // namespace
}  // namespace pylon
