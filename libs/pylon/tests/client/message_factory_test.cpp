#include <pylon/path_text.h>
#include <unistd.h>

#include "fixtures.h"

namespace pylon {
namespace {

Request get_of(std::string_view path, const Headers& headers = nullptr) {
  return Request(factory->make_get(path, headers, default_timeout()));
}

TEST(MessageFactory, FillsTheHeadFromThePathText) {
  const auto request = get_of("status@12, 34?level=a%20b&format=json", headers_of({{"X", "1"}}));
  EXPECT_EQ(request.head().ShortDebugString(),
            tansy::cat("to { pid: 12 } to { pid: 34 } from { pid: ", ::getpid(), " } ",
                       R"(path: "/status" format: Json params { key: "format" value: "json" } )",
                       R"(params { key: "level" value: "a%20b" } headers { key: "X" value: "1" } )",
                       R"(meta { key: "ttl" value: "PT4S" })"));
  EXPECT_EQ(get_of("").path(), "/");
  EXPECT_THAT(get_of("/x@").head().to(), IsEmpty());
}

TEST(MessageFactory, MalformedPathTexts) {
  EXPECT_THAT([] { get_of("/x?a=1@5"); }, ThrowsMessage<Exception>(StrEq("Invalid 'to': a=1")));
  const LogCapture log;
  EXPECT_EQ(get_of("/a@1?b=2?c").path(), "");
  EXPECT_EQ(log.count("invalid path string: /a@1?b=2?c"), 1);
}

TEST(MessageFactory, ContentTypeOverridesTheQueryOnlyForWrites) {
  const auto headers = headers_of({{"content-TYPE", "application/json"}});
  EXPECT_EQ(put_of("/x?format=proto", "{}", headers).format(), Json);
  EXPECT_EQ(get_of("/x?format=proto", headers).format(), Proto);
  EXPECT_FALSE(put_of("/x?format=none", "dropped").message()->put().has_body());
  EXPECT_TRUE(put_of("/x?format=bogus", "text").is_binary());
}

TEST(MessageFactory, TextThatIsNotUtf8TravelsAsBytes) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"3.45 \u20AC \U0001F697", false},
      {"\xF4\x8F\xBF\xBF", false},
      {"cut \xE2\x82", true},
      {"\x82", true},
      {"\xC0\xAF", true},
      {"\xE0\x9F\xBF", true},
      {"\xED\xA0\x80", true},
      {"\xF4\x90\x80\x80", true},
      {"\xE2\x82x", true},
  };
  for (const auto& [body, binary] : cases) {
    const auto bytes = put_of("/x?format=text", body).message()->SerializeAsString();
    const Request received(factory->make_message(bytes.data(), bytes.size()));
    ASSERT_TRUE(received.message()) << body;
    EXPECT_EQ(received.is_binary(), binary) << body;
    EXPECT_EQ(received.data(), body);
    EXPECT_EQ(received.format(), Text);
  }
}

TEST(MessageFactory, ResponseIsAddressedToTheSender) {
  auto request = get_of("/x?format=json");
  request.mutable_head()->mutable_from()->set_pid(7);
  const auto response = factory->make_response(request.message(), 9);
  EXPECT_EQ(
      to_string(*response),
      R"(response { head { to { pid: 7 } from { pid: 9 } path: "/x" format: Json } status: NotFound })");
  EXPECT_EQ(factory->make_response(response, 9), nullptr);
  EXPECT_EQ(factory->make_response(std::make_shared<Message>(), 9), nullptr);
}

TEST(PathText, TopicIsTheFirstSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"/event/posData", "/event"}, {"/wifi", "/wifi"}, {"//x", "/"}, {"abc/def", "abc"}, {"", ""}};
  for (const auto& [path, topic] : cases) EXPECT_EQ(pylon_internal::to_topic(path), topic);
}

TEST(PathText, QueryValueIsInsertedOnlyWhenAbsent) {
  const struct {
    std::string before, after, in_force;
  } cases[] = {
      {"/f", "/f?k=a+b", "a b"},
      {"/f?", "/f?k=a+b", "a b"},
      {"/f?kk=2", "/f?kk=2&k=a+b", "a b"},
      {"/f?x&k=c%20d", "/f?x&k=c%20d", "c%20d"},
      {"/f?k", "/f?k", ""},
  };
  for (const auto& [before, after, in_force] : cases) {
    auto path = before;
    EXPECT_EQ(pylon_internal::insert_query(path, "k", "a b"), std::pair(in_force, before != after));
    EXPECT_EQ(path, after);
  }
}

}  // namespace
}  // namespace pylon
