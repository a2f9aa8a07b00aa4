#include <pylon/routes/proto_route.h>

#include <atomic>

#include "fixtures.h"

namespace pylon {
namespace {

/// Remembers one level, and throws over the negative ones.
struct LevelRoute : ProtoRoute<nusa::Dimming> {
  LevelRoute() : ProtoRoute("level", "get,put,post", RoutePattern("/level"), Public) {}

  void get_proto(Context&, nusa::Dimming& message) const override {
    if (level < 0) throw std::runtime_error("no level");
    message.set_level(level);
  }

  void put_proto(Context&, const nusa::Dimming& message) override {
    if (message.level() == -1) throw std::runtime_error("too dark");
    if (message.level() == -2) throw MessageException(ServiceUnavailable, "busy");
    level = message.level();
  }

  bool ignore_unknown_fields() const override { return lenient; }

  std::atomic<int> level = 10;
  std::atomic<bool> lenient = false;
};

class ProtoRouteTest : public Served {
 protected:
  ProtoRouteTest() { serve(route_); }

  const std::shared_ptr<LevelRoute> route_ = std::make_shared<LevelRoute>();
};

TEST_F(ProtoRouteTest, GetAnswersInTheFirstFormatThatItKnows) {
  const Negotiated cases[] = {
      {"application/xml", Json, json_of(dimming(10))},
      {"application/json, text/plain", Json, json_of(dimming(10))},
      {"application/xml, application/octet-stream", Proto, "\x10\x0a"},
      {"text/plain", Text, "level: 10\n"},
  };
  for (const auto& [accept, format, text] : cases) {
    const auto reply = get("/level", {{"Accept", accept}});
    EXPECT_EQ(reply->format(), format) << accept;
    EXPECT_EQ(reply->data(), text) << accept;
  }
  route_->level = -1;
  EXPECT_EQ(get("/level")->status(), InternalServerError);
}

TEST_F(ProtoRouteTest, PutReachesTheHookOrSaysWhyNot) {
  const struct {
    std::string path;
    std::string body;
    std::string answer;
    int level;
  } cases[] = {
      {"/level", R"({"level": 1})", "204", 1},
      {"/level?format=bin", "\x10\x02", "204", 2},
      {"/level?format=txt", R"({"level": 3})", "415 Unsupported format: ", 2},
      {"/level", R"({"level": 3, "colour": 1})", "400 failed to deserialize from json: ", 2},
      {"/level", R"({"level": -1})", "400 too dark", 2},
      {"/level", R"({"level": -2})", "503 busy", 2},
  };
  for (const auto& [path, body, answer, level] : cases) {
    EXPECT_THAT(outcome(put(path, body)), StartsWith(answer));
    EXPECT_EQ(route_->level, level) << body;
  }
  EXPECT_EQ(outcome(post("/level", "{}")), "501 post proto not implemented");

  route_->lenient = true;
  EXPECT_EQ(outcome(put("/level", R"({"level": 3, "colour": 1})")), "204");
  EXPECT_EQ(route_->level, 3);
}

}  // namespace
}  // namespace pylon
