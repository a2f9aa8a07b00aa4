#include <pylon/serdes.h>

#include "fixtures.h"

namespace pylon {
namespace {

using enum IgnoreUnknownFields;
constexpr auto loud = tansy::TraceLevel::error;

TEST(Serdes, RendersInTheFormatAskedFor) {
  Response content;
  content.set_status(Ok);
  EXPECT_EQ(serialize_to(Any, content, loud),
            "{\n \"status\": \"Ok\",\n \"statusMessage\": \"\"\n}\n");
  EXPECT_EQ(serialize_to(Bin, content, loud), "\x18\xC8\x01");
  EXPECT_EQ(serialize_to(Text, content, loud), "status: Ok");
  EXPECT_THAT([&] { serialize_to(static_cast<Format>(77), content, loud); },
              ThrowsMessage<SerdesException>(StrEq("cannot serialize to unsupported format:")));
}

TEST(Serdes, UnknownJsonFieldsAreRejectedOrDropped) {
  const std::string text = R"({"pid": 7, "other": 1})";
  const LogCapture log;
  Identity target;
  EXPECT_THAT([&] { from_json(text, target, loud, Reject); },
              testing::Throws<SerdesException>(testing::Property(&SerdesException::detail, text)));
  EXPECT_EQ(log.count("failed to deserialize from json: "), 1);

  target.set_tag("stale");
  from_json(text, target, loud, Ignore);
  EXPECT_EQ(target.ShortDebugString(), "pid: 7");
}

TEST(Serdes, DeserializeFallsBackAndReportsThePreferredFailure) {
  const LogCapture log;
  Identity target;
  EXPECT_EQ(deserialize(R"({"pid": 7})", target, Reject, Bin), Json);
  EXPECT_EQ(target.pid(), 7);
  EXPECT_EQ(deserialize("\x08\x09", target, Reject, Any), Proto);
  EXPECT_EQ(target.pid(), 9);
  EXPECT_EQ(deserialize("", target, Reject, Proto), Proto);
  EXPECT_EQ(target.pid(), 0);

  EXPECT_THAT([&] { deserialize("{\"pid", target, Reject, Json); },
              ThrowsMessage<SerdesException>(StartsWith("failed to deserialize from json: ")));
  EXPECT_THAT([&] { deserialize("{\"pid", target, Reject, Proto); },
              ThrowsMessage<SerdesException>(StrEq("failed to deserialize protobuf binary")));
  EXPECT_EQ(log.count("failed"), 0);
}

}  // namespace
}  // namespace pylon
