#include <pylon/routes/resource_route.h>
#include <tansy/md5.h>

#include <thread>
#include <vector>

#include "fixtures.h"

namespace pylon {
namespace {

namespace fs = std::filesystem;
using tansy::slurp_file;

constexpr int unlucky_level = 13;
const std::string all_methods = "get,put,post,del";

void fail_on_unlucky_level(const std::optional<nusa::Dimming>&,
                           const std::optional<nusa::Dimming>& value, const Resource::Params&) {
  if (value && value->level() == unlucky_level) throw MessageException(Conflict, "unlucky");
}

class ResourceRouteTest : public Served {
 protected:
  ResourceRouteTest() {
    serve(std::make_shared<ResourceRoute>("dimming", all_methods, "/dimming", resource_));
  }

  std::string etag(const std::string& format) {
    return get("/dimming?format=" + format)->header("ETag");
  }

  const std::shared_ptr<DimmingResource> resource_ = std::make_shared<DimmingResource>(
      dimming_file, fail_on_unlucky_level, refuse_negative, default_dimming);
};

TEST_F(ResourceRouteTest, EachFormatHasItsOwnTextLengthAndTag) {
  const Negotiated cases[] = {
      {"application/xml", Json, json_of(dimming(10))},
      {"*/*", Json, json_of(dimming(10))},
      {"application/xml, application/x-protobuf", Proto, "\x10\x0a"},
      {"application/octet-stream", Bin, "\x10\x0a"},
      {"text/plain", Text, "level: 10"},
  };
  for (const auto& [accept, format, text] : cases) {
    SCOPED_TRACE(accept);
    const auto headers = head("/dimming", {{"Accept", accept}});
    const auto whole = get("/dimming", {{"Accept", accept}});
    EXPECT_EQ(outcome(headers), "204");
    EXPECT_FALSE(headers->has_data());
    ASSERT_EQ(outcome(whole), "200");
    EXPECT_EQ(whole->data(), text);
    for (const auto& reply : {headers, whole}) {
      EXPECT_EQ(reply->format(), format);
      EXPECT_EQ(reply->header("Content-Length"), std::to_string(text.size()));
      EXPECT_EQ(reply->header("ETag"), tansy::md5_hash_string(text));
    }
  }
}

TEST_F(ResourceRouteTest, WriteReplacesTheWholeValueAndOutlivesTheResource) {
  EXPECT_EQ(outcome(put("/dimming", R"({"mode": "M", "level": 50})")), "204");
  EXPECT_EQ(resource_->get()->mode(), "M");
  EXPECT_EQ(outcome(put("/dimming?format=proto", dimming(60).SerializeAsString())), "204");
  EXPECT_EQ(json_of(*DimmingResource(dimming_file, {}, {}, {}).get()), json_of(dimming(60)));
}

TEST_F(ResourceRouteTest, ErasedResourceReadsAsItsDefaultAndCanBePosted) {
  EXPECT_EQ(outcome(post("/dimming", "{}")),
            "400 failed to write /dimming; asked to create it but it already exists");
  EXPECT_EQ(outcome(del("/dimming")), "204");
  EXPECT_EQ(outcome(head("/dimming")), "404 does not exist");
  EXPECT_EQ(get("/dimming")->data(), json_of(dimming(10)));
  EXPECT_EQ(outcome(post("/dimming", R"({"level": 5})")), "204");
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(5)));
}

TEST_F(ResourceRouteTest, RefusedChangesLeaveTheFileAndItsTag) {
  const std::string before = slurp_file(dimming_file);
  const std::string tag = etag("json");
  const struct {
    std::string format;
    std::string body;
    std::string answer;
  } cases[] = {
      {"json", R"({"colour": 1})", "400 cannot deserialize from format Json intended for /dimming"},
      {"bin", "\xff", "400 cannot deserialize from format Proto intended for /dimming"},
      {"txt", "level: 1", "415 unsupported format: "},
      {"empty", "", "415 unsupported format: "},
      {"json", R"({"level": -1})", "400 rejected change for /dimming; level: -1 reason: negative"},
      {"json", json_of(dimming(unlucky_level)), "500 error saving resource: unlucky /dimming"},
  };
  for (const auto& [format, body, answer] : cases) {
    EXPECT_THAT(outcome(put("/dimming?format=" + format, body)), StartsWith(answer));
  }
  block_writes(dimming_file);
  EXPECT_THAT(outcome(put("/dimming", "{}")), StartsWith("500 error saving resource: "));
  EXPECT_EQ(slurp_file(dimming_file), before);
  EXPECT_EQ(etag("json"), tag);
}

TEST_F(ResourceRouteTest, ConditionalRequestsFollowTheTag) {
  const std::string old_tag = '"' + etag("json") + '"';
  EXPECT_EQ(outcome(get("/dimming", {{"If-None-Match", old_tag}})), "304 resource hasn't changed");
  EXPECT_EQ(outcome(get("/dimming", {{"If-None-Match", "*"}})), "200");
  EXPECT_EQ(outcome(put("/dimming?format=proto", "", {{"If-Match", old_tag}})).substr(0, 3), "412");
  EXPECT_EQ(outcome(put("/dimming", R"({"level": 1})", {{"If-Match", old_tag}})), "204");
  EXPECT_EQ(outcome(get("/dimming", {{"If-None-Match", old_tag}})), "200");

  for (const auto& stale :
       {put("/dimming", "{}", {{"If-Match", old_tag}}), del("/dimming", {{"If-Match", old_tag}})}) {
    EXPECT_EQ(outcome(stale), "412 resource changed since last request");
    EXPECT_EQ(stale->header("ETag"), etag("json"));
  }
  EXPECT_EQ(slurp_file(dimming_file), json_of(dimming(1)));

  EXPECT_EQ(outcome(del("/dimming", {{"If-Match", etag("txt")}})), "204");
  EXPECT_EQ(outcome(put("/dimming", "{}", {{"If-Match", "*"}})), "204");
}

TEST_F(ResourceRouteTest, EmptyPutErasesUnderTheTagOfTheFormatItAccepts) {
  const Entries headers{{"Accept", "application/x-protobuf"}, {"If-Match", etag("proto")}};
  EXPECT_EQ(outcome(put("/dimming?format=empty", "", headers)), "204");
  EXPECT_FALSE(fs::exists(dimming_file));
}

TEST_F(ResourceRouteTest, ConcurrentConditionalWritersLoseNoUpdate) {
  constexpr int writers = 4;
  constexpr int updates = 10;
  resource_->set(dimming(100));
  const auto count_up = [&](const std::string& path) {
    const auto client = connect();
    for (int done = 0; done < updates;) {
      const auto current = client->get(path, nullptr, patient);
      const auto next = json_of(dimming(current->into<nusa::Dimming>().level() + 1));
      const auto expecting = headers_of({{"If-Match", current->header("ETag")}});
      const Status status = client->put(path + "?format=json", next, expecting, patient)->status();
      ASSERT_THAT(status, testing::AnyOf(NoContent, PreconditionFailed));
      if (status == NoContent) ++done;
    }
  };
  {
    // Each writer has its own route, so that only the resource keeps them apart.
    std::vector<std::jthread> threads;
    for (int i = 0; i < writers; ++i) {
      const std::string name = tansy::cat("writer", i);
      serve(std::make_shared<ResourceRoute>(name, all_methods, "/" + name, resource_));
      threads.emplace_back(count_up, "/" + name);
    }
  }
  EXPECT_EQ(resource_->get()->level(), 100 + writers * updates);
}

TEST_F(ResourceRouteTest, SendersTransferIdIsNotEchoedWithAWholeDocument) {
  const auto reply = get("/dimming", {{"X-Pylon-Chunked-Transfer", "1"}});
  EXPECT_EQ(outcome(reply), "200");
  EXPECT_FALSE(reply->has_header("X-Pylon-Chunked-Transfer"));
}

TEST_F(ResourceRouteTest, DeferredChangesAreAnsweredWithAccepted) {
  resource_->set_behavior(Resource::DeferOnChange);
  EXPECT_EQ(outcome(put("/dimming", "{}")), "202");
  EXPECT_EQ(outcome(del("/dimming")), "202");
}

TEST_F(ResourceRouteTest, PassPhraseStaysOutOfTheLogAndAwayFromOtherUsers) {
  using WifiResource = ProtoResource<nusa::Wifi>;
  const std::string file = "/tmp/wifi";
  const auto needs_ssid = [](const nusa::Wifi& wifi, const auto&) {
    if (wifi.ssid().empty()) throw ValidateException("no ssid");
  };
  const auto wifi =
      std::make_shared<WifiResource>(file, Resource::LogChanges, nullptr, needs_ssid, nullptr);
  serve(std::make_shared<ResourceRoute>("wifi", all_methods, "/wifi", wifi));
  tansy::set_log_level(tansy::TraceLevel::extreme);

  const std::string good = R"({"ssid": "sign", "pass": "hunter2"})";
  const std::string malformed = R"({"pass" "hunter2"})";
  EXPECT_EQ(put("/wifi", good)->status(), NoContent);
  EXPECT_EQ(put("/wifi", good + "\n")->status(), UnsupportedMediaType);
  EXPECT_EQ(put("/wifi", malformed)->status(), BadRequest);
  EXPECT_EQ(put("/wifi", R"({"pass": "hunter2"})")->status(), BadRequest);
  EXPECT_THAT(get("/wifi")->data(), HasSubstr("hunter2"));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  put_file(file, malformed);
  EXPECT_FALSE(wifi->has_value());
  EXPECT_THAT([&] { WifiResource(file, {}, {}, {}); },
              testing::ThrowsMessage<SerdesException>(Not(HasSubstr("hunter2"))));
  EXPECT_THAT(logged(), HasSubstr("corrupt file /tmp/wifi"));
  EXPECT_THAT(logged(), Not(HasSubstr("hunter2")));
}

/// A text that takes any format and leaves its ETag to the base class.
struct Note : ResourceBase {
  Note() : ResourceBase("note", NoBehavior) {}

  std::vector<Format> readable_formats() const override { return {Text}; }
  std::vector<Format> writeable_formats() const override { return {writeable}; }
  bool exists(const Params&) const override { return true; }
  void set_ttl(const tansy::Duration& value) override { ttl = value; }

  std::pair<std::string, Format> read(const Params&, Format) const override { return {text, Text}; }

  void write(const Params& params, Format, const std::string& value, WritePolicy) override {
    text = value;
    params->set("X-Pylon-Created", true);
    params->set("reply_hdr.Location", "/note");
  }

  Format writeable = Any;
  tansy::Duration ttl;
  std::string text;
};

TEST_F(ResourceRouteTest, OptionsAndParametersOfOtherResourcesReachTheReply) {
  settings->set("session_ttl", "PT30M");
  const auto note = std::make_shared<Note>();
  serve(std::make_shared<ResourceRoute>("note", all_methods, "/note", note, Public,
                                        ResourceRoute::Download | ResourceRoute::ReplyHeaders));
  EXPECT_EQ(note->ttl, tansy::Minutes(30));

  const auto written = put("/note", "hello");
  EXPECT_EQ(written->status(), Created);
  EXPECT_EQ(written->header("Location"), "/note");
  EXPECT_EQ(get("/note")->header("Content-Disposition"), R"(attachment; filename="file")");
  EXPECT_EQ(get("/note", {{"If-None-Match", tansy::md5_hash_string("hello")}})->status(),
            NotModified);
}

TEST(ResourceRoute, UnfitResourceIsRefused) {
  const auto note = std::make_shared<Note>();
  note->writeable = Unknown;
  EXPECT_THROW(ResourceRoute("note", "get", "/note", note), Exception);
  EXPECT_THROW(ResourceRoute("note", "get", "/note", nullptr), Exception);
}

}  // namespace
}  // namespace pylon
