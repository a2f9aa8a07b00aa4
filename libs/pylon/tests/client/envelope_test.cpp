#include <tansy/files.h>

#include "fixtures.h"

namespace pylon {
namespace {

using namespace std::string_literals;

template <typename Call>
void expect_failure(Call call, const std::string& text) {
  EXPECT_THAT([&] { static_cast<void>(call()); }, ThrowsMessage<Exception>(StrEq(text)));
}

TEST(Envelope, MissingPartsThrow) {
  Request call(std::make_shared<Message>());
  call.message()->mutable_call();
  expect_failure([&] { return call.format(); }, "Envelope::head does not exist");
  expect_failure([&] { call.set_meta("a", "b"); }, "Envelope::mutable_head does not exist");
  EXPECT_EQ(call.path(), "");

  auto bodiless = put_of("/x?format=none", "");
  expect_failure([&] { return bodiless.data(); }, "Envelope::body does not exist");
  expect_failure([&] { return bodiless.mutable_body(); }, "Envelope::mutable_body does not exist");
  expect_failure([] { return reply_of(Ok).data(); }, "Envelope::data does not exist");

  Request none;
  expect_failure([&] { none.set_header("a", "b"); },
                 "Envelope::set_header, envelope not initialized");
  EXPECT_EQ(none.header("a", "fallback"), "fallback");
  EXPECT_THAT(none.formats(), IsEmpty());
}

TEST(Envelope, NamesMatchInAnyCaseExceptWhenCleared) {
  auto request = put_of("/x", "", headers_of({{"A", "1"}, {"a", "2"}, {"b", "3"}, {"c", "4"}}));
  request.set_header("a", "first");
  request.clr_header("a");
  request.clr_header("B");
  std::vector<std::string> headers;
  for (const auto& header : request.head().headers())
    headers.push_back(header.key() + header.value());
  EXPECT_THAT(headers, ElementsAre("Afirst", "c4", "b3"));
}

TEST(Envelope, ParametersAreHeldEncoded) {
  auto request = put_of("/x?name=old", "");
  request.set_param("NAME", "a b&c");
  EXPECT_EQ(request.head().params(0).value(), "a+b%26c");
  EXPECT_EQ(request.param("Name"), "a b&c");
  EXPECT_EQ(request.param("absent", "a%20b"), "a b");
}

TEST(Envelope, FormatIsDetectedFromTheBody) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::pair<std::string, Format> cases[] = {
      {"", Text},
      {"{}", Json},
      {"  {}", Text},
      {"[1", Text},
      {bom + "[]", Json},
      {bom + "\x01", Text},
      {"\n<?XML", Xml},
      {" <!DOCTYPE HTML>", Html},
      {"<body x", Html},
      {"<divx>", Text},
      {"<a", Text},
      {"%PDF-1", Pdf},
      {"\x89PNG\r\n\x1A\n", Png},
      {"\xFF\xD8\xFF", Jpeg},
      {"BMX race", Bmp},
      {"GIF89a", Gif},
      {"\x1F\x8B\x08", Gzip},
      {"PK\x03\x04", Zip},
      {"\x1B[0m\xE9", Text},
      {std::string(1446, 'x') + '\0', Bin},
      {std::string(1447, 'x') + '\0', Text},
  };
  for (const auto& [body, format] : cases)
    EXPECT_EQ(put_of("/x", body).detect_format(), format) << body;
  EXPECT_TRUE(put_of("/x", "{ unfinished").maybe_json());
  EXPECT_FALSE(put_of("/x?format=text", "{}").maybe_json());
  EXPECT_TRUE(put_of("/x", bom + "<?xml").maybe_xml());
}

TEST(Envelope, BodyIsParsedByFormatThenContentTypeThenLooks) {
  const auto binary = "\x08\x07"s;
  const auto json = R"({"pid": 7})"s;
  auto mislabelled = put_of("/x?format=json", binary);
  mislabelled.set_header("content-type", "application/x-protobuf");
  for (const auto& request : {put_of("/x?format=proto", binary), put_of("/x?format=json", json),
                              put_of("/x", json), mislabelled}) {
    EXPECT_EQ(request.into<Identity>().pid(), 7) << request;
  }

  const LogCapture log;
  for (const auto& request : {put_of("/x", binary), put_of("/x?format=json", R"({"other": 1})"),
                              put_of("/x?format=text", json), Request()}) {
    EXPECT_THROW(static_cast<void>(request.into<Identity>()), SerdesException) << request;
    EXPECT_EQ(request.as<Identity>(), nullptr);
  }
  EXPECT_EQ(log.count("envelope.as<T> not possible: envelope.into<pylon.Identity> parse failed"),
            4);
}

TEST(Envelope, SavesItsDataAndNeverReplacesAFileWithNothing) {
  const TempDirectory directory;
  put_of("/x", "a\0b"s).save(directory / "file");
  EXPECT_THROW(reply_of(Ok).save(directory / "file"), Exception);
  EXPECT_EQ(tansy::slurp_file(directory / "file"), "a\0b"s);
}

TEST(MessageText, LeavesOutSecretsOfRequestsAndReplies) {
  const auto request = put_of("/wifi?format=text", "hunter2");
  Reply reply(factory->make_response(request.message(), 1));
  reply.set_reply_text("hunter2");
  for (const auto& text : {request.to_string(), to_string(*request.message()), reply.to_string(),
                           to_string(*reply.message())}) {
    EXPECT_THAT(text, AllOf(HasSubstr("/wifi"), Not(HasSubstr("hunter2"))));
  }
}

TEST(MessageText, CutsLongBodies) {
  const auto bytes = [](std::size_t size) { return put_of("/x", std::string(size, 'A')); };
  EXPECT_THAT(bytes(98).to_string(), StartsWith("put {"));
  EXPECT_THAT(bytes(99).to_string(), EndsWith("0x41, 0x41..."));
  EXPECT_THAT(to_string(*bytes(100).message()), StartsWith("put {"));
  EXPECT_EQ(to_string(*bytes(101).message()), bytes(500).to_string());

  const std::string filler(1022, 'x');
  EXPECT_THAT(put_of("/x?format=text", filler + "ab").to_string(), StartsWith("put {"));
  EXPECT_THAT(to_string(*put_of("/x?format=text", filler + "abc").message()),
              EndsWith("; " + filler + "ab..."));
  EXPECT_THAT(put_of("/x?format=text", filler + "\u20AC").to_string(),
              EndsWith("; " + filler + "..."));
}

}  // namespace
}  // namespace pylon
