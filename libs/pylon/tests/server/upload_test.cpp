#include <pylon/header_names.h>

#include <cstdlib>

#include "fixtures.h"

namespace pylon {
namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

class Upload : public AnyServer {
 protected:
  Upload() {
    ::setenv("TMPDIR", (spill / "").c_str(), 1);
    server->add(route_of("put,post", "/file", [](Context& context) {
      EXPECT_FALSE(context.request.has_header(chunked_transfer_header));
      EXPECT_FALSE(context.params->has(chunk_number_header));
      context.reply.set_reply(Bin, context.request.data());
    }));
  }
  ~Upload() override { ::unsetenv("TMPDIR"); }

  std::shared_ptr<const Reply> chunk(const std::string& key, std::uint32_t number, std::string data,
                                     std::string_view path = "/file") {
    const auto headers = tansy::make_dictionary();
    headers->set(chunked_transfer_header, key);
    headers->set(chunk_number_header, number);
    return client->post(path, std::move(data), headers, patient);
  }

  TempDirectory spill;
};
INSTANTIATE_TEST_SUITE_P(Workers, Upload, both_kinds);

TEST_P(Upload, LargeDocumentArrivesWholeAndLeavesNoFile) {
  std::string document;
  for (int i = 0; document.size() < 12 * mebibyte; ++i) document += std::to_string(i) + "é";
  std::istringstream text(document), bytes(document);
  EXPECT_TRUE(client->put("/file?format=text", text, nullptr, patient)->data() == document);
  EXPECT_TRUE(client->post("/file?format=bin", bytes, nullptr, patient)->data() == document);
  EXPECT_TRUE(std::filesystem::is_empty(spill / ""));
}

TEST_P(Upload, LostSpillFileFailsTheUpload) {
  chunk("k", 0, std::string(10 * mebibyte, 'x'));
  EXPECT_TRUE(std::filesystem::is_empty(spill / ""));
  chunk("k", 1, "x");
  EXPECT_EQ(std::filesystem::remove_all(spill / ""), 2U);
  EXPECT_EQ(chunk("k", 2, "")->status(), InternalServerError);
}

TEST_P(Upload, OnlyTheLastChunkMayBeRepeated) {
  for (const std::uint32_t number : {0, 1, 1, 2}) {
    EXPECT_EQ(chunk("k", number, std::to_string(number))->status(), NoContent);
  }
  EXPECT_EQ(chunk("k", 3, "")->data(), "012");

  for (const auto& [wrong, status] :
       {std::pair{0U, Conflict}, {1U, BadRequest}, {4U, BadRequest}}) {
    for (const std::uint32_t number : {0, 1, 2}) chunk("k", number, "x");
    EXPECT_EQ(chunk("k", wrong, "x")->status(), status);
    EXPECT_EQ(chunk("k", 3, "")->status_message(), "transfer interrupted try again");
  }
}

TEST_P(Upload, EleventhTransferEndsTheOldest) {
  for (int key = 0; key < 11; ++key) chunk(std::to_string(key), 0, "x");
  ASSERT_TRUE(eventually([&] { return log.count("discarding oldest: 0") == 1; }));
  EXPECT_EQ(chunk("0", 1, "")->status(), Conflict);
  EXPECT_EQ(chunk("1", 1, "")->data(), "x");
}

TEST_P(Upload, IdleTransferExpires) {
  settings->set("session_ttl", "PT0S");
  server->add(route_of("post", "/idle"));
  chunk("k", 0, "x", "/idle");
  // Expiry is looked at only after a request.
  ASSERT_TRUE(eventually(
      [&] { return get("/index")->good() && log.count("expired file transfer session: k") == 1; }));
  EXPECT_EQ(chunk("k", 1, "", "/idle")->status(), Conflict);
}

TEST_P(Upload, RouteThatTakesChunksGetsThemAsTheyCome) {
  struct Streaming : ScriptedRoute {
    using ScriptedRoute::ScriptedRoute;
    bool supports_chunked_transfer() const override { return true; }
  };
  server->add(std::make_shared<Streaming>("stream", "post", "/stream", say("got it")));
  EXPECT_EQ(chunk("k", 5, "x", "/stream")->data(), "got it");
}

}  // namespace
}  // namespace pylon
