#include <tansy/files.h>

#include "fixtures.h"

namespace pylon {
namespace {

Status status_thrown_by(const std::function<void()>& call) {
  try {
    call();
  } catch (const MessageException& error) {
    return error.status();
  }
  return UnknownStatus;
}

TEST(Request, ChunkNumber) {
  const auto number = [](const std::string& value) {
    return put_of("/x", "", headers_of({{"x-pylon-chunk-number", value}})).chunk_number();
  };
  EXPECT_EQ(put_of("/x", "").chunk_number(), std::nullopt);
  EXPECT_EQ(number(" 12abc"), 12U);
  for (const auto* value : {"abc", "", "4294967296"}) {
    EXPECT_EQ(status_thrown_by([&] { number(value); }), BadRequest) << value;
  }
}

TEST(Request, FormatsComeFromHeadThenHeadersThenBody) {
  const auto headers = headers_of({{"accept", "text/plain"}, {"content-type", "application/json"}});
  EXPECT_THAT(put_of("/x", "", headers).formats(), ElementsAre(Json, Text, Json));
  EXPECT_THAT(put_of("/x", "{}").formats(), ElementsAre(Json));
  EXPECT_THAT(Request(factory->make_get("/x", nullptr, patient)).formats(), IsEmpty());
}

TEST(Reply, IsGoodUnlessItCarriesAFailure) {
  for (const auto& [code, good] : {std::pair(199, false), {200, true}, {299, true}, {300, false}}) {
    const auto reply = reply_of(static_cast<Status>(code));
    EXPECT_EQ(reply.good(), good) << code;
    EXPECT_EQ(Succeeded(reply.message()), good) << code;
  }
  EXPECT_TRUE(Reply().bad());

  const Reply call(std::make_shared<Message>());
  call.message()->mutable_call();
  EXPECT_TRUE(call.good());
  EXPECT_FALSE(Succeeded(call.message()));
  call.message()->mutable_call()->mutable_result()->set_status(Gone);
  EXPECT_TRUE(call.bad());
  EXPECT_EQ(call.status(), Gone);
}

TEST(Reply, SettersMakeAResponseAndReplaceItsBody) {
  Reply reply(put_of("/x", "request").message());
  reply.set_status(NotFound);
  EXPECT_EQ(reply.to_string(), "response { status: NotFound }");
  reply.set_reply_proto(Identity(), Bin);
  EXPECT_TRUE(reply.is_binary());
  reply.set_reply_text("hi");
  EXPECT_EQ(reply.to_string(),
            R"(response { head { format: Text } body { txt: "hi" } status: Ok })");
  reply.set_status_message("\xFF\u20AC\xE2\x82");
  EXPECT_EQ(reply.status_message(), "?\u20AC??");
}

TEST(Reply, AnswersWithAFileOnlyWhenItCanBeRead) {
  const TempDirectory directory;
  const struct {
    std::string name, content;
    Format format;
    bool binary;
  } cases[] = {{"a.json", "{}", Json, false},
               {"a.png", "x", Png, true},
               {"empty.txt", "", Text, false},
               {"latin.txt", "caf\xE9", Text, true}};
  for (const auto& [name, content, format, binary] : cases) {
    tansy::powersafe_write(directory / name, content);
    auto reply = reply_of(Gone);
    reply.set_reply_file(directory / name);
    EXPECT_EQ(std::tuple(reply.status(), reply.format(), reply.is_binary(), reply.data()),
              std::tuple(Ok, format, binary, content));
  }

  auto reply = reply_of(Gone);
  std::filesystem::create_directory(directory / "unreadable");
  EXPECT_EQ(status_thrown_by([&] { reply.set_reply_file(directory / "absent"); }), NotFound);
  EXPECT_EQ(status_thrown_by([&] { reply.set_reply_file(directory / "unreadable"); }),
            InternalServerError);
  EXPECT_EQ(reply.to_string(), "response { status: Gone }");
}

}  // namespace
}  // namespace pylon
