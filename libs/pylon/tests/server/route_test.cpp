#include <pylon/routes/index_route.h>

#include "fixtures.h"

namespace pylon {
namespace {

// The parameters that are not reserved, as "a=1 b=2".
std::string variables(const tansy::Dictionary& params) {
  std::vector<std::string> pairs;
  for (const auto& key : params.keys()) {
    if (!key.ends_with('_')) pairs.push_back(key + "=" + params.get(key, ""));
  }
  return tansy::join(pairs, " ");
}

TEST(RoutePattern, MatchesPathsAndReadsTheirVariables) {
  const struct {
    const char *pattern, *path, *outcome;
  } cases[] = {
      {"/jobs/(:job)", "/jobs/", ""},
      {"/jobs/(:job)", "//jobs//17", "job=17"},
      {"/jobs/(:job)", "/jobs/17/due", "no"},
      {"/jobs/(:job)", "/Jobs", "no"},
      {"/jobs/(:job)", "/x/jobs", "no"},
      {"/dimming", "/dimming", ""},
      {"/dimming", "/dimming/", "no"},
      {"/files/*", "/files", "no"},
      {"/files/*", "/files/a/b/c.txt", "*=a/b/c.txt"},
      {"/files/*.json", "/files/a.txt", "no"},
      {"/a/b*/c", "/a/bx/c", "b*/c=bx/c"},
      {"/a/:x/(:y=7)", "/a", "no"},
      {"/a/:x/(:y=7)", "/a/1", "x=1 y=7"},
      {"/a/:x/(:y=7)", "/a/1/2", "x=1 y=2"},
      {"/a/:b=1", "/a/2", "b=1=2"},
      {"", "/anything", ""},
      {"/", "/x", "no"},
  };
  for (const auto& [text, path, outcome] : cases) {
    const RoutePattern pattern(text);
    EXPECT_EQ(pattern.match(path) ? variables(*pattern.parse(path)) : "no", outcome)
        << text << " " << path;
  }
  EXPECT_EQ(variables(*RoutePattern("/files/*", {"file"}).parse("/files/a/b")), "file=a/b");
}

TEST(RoutePattern, RefusesBrokenRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"/:id", "start with a dynamic"},     {"*", "start with a dynamic"},
      {"/(x)/a", "start with an optional"}, {"/a/(:b)/c", "before a required one"},
      {"/a/*/*", "multiple globs"},         {"/a/(:b_)", "are reserved"},
  };
  for (const auto& broken : cases) {
    EXPECT_THAT([&] { RoutePattern{broken.first}; },
                ThrowsMessage<Exception>(HasSubstr(broken.second)));
  }
}

TEST(RoutePattern, MakesPaths) {
  const RoutePattern pattern("/a/:x/(:y=7)/(:z)");
  EXPECT_EQ(pattern.make_path(headers_of({})), "/a//7");
  EXPECT_EQ(pattern.make_path(headers_of({{"x", "1"}, {"z", "3"}})), "/a/1/7/3");
  EXPECT_EQ(pattern.default_pattern(), std::nullopt);
  EXPECT_EQ(RoutePattern("/a/(:b=1)/(:c)").default_pattern(), "/a/1");
}

TEST(RoutePattern, PrimingFillsPlaceholdersAndKeepsOptionalParts) {
  RoutePattern pattern("<svc>//:x/(:y=7)/");
  EXPECT_THAT([&] { pattern.prime(headers_of({})); },
              ThrowsMessage<Exception>(EndsWith("key does not exist: svc")));
  pattern.prime(headers_of({{"svc", "main"}}));
  EXPECT_EQ(pattern.str(), "/main/:x/:y");
  EXPECT_TRUE(pattern.match("/main/1"));
}

TEST(Route, RefusesUnknownMethodsAndLeavesNoProvider) {
  for (const char* methods : {"GET", "get,,put", ""}) {
    EXPECT_THAT([&] { Route("bad", methods, Public); },
                ThrowsMessage<Exception>(StartsWith("route[bad] unknown method: ")));
  }
  EXPECT_THAT(tansy::find_providers("route[bad]"), IsEmpty());
}

TEST(Route, HeaderBeatsVariableBeatsQueryButNeverTheReservedKeys) {
  const Route route("r", "get", "/r/:a/:b", Public);
  const auto headers = headers_of({{"b", "h%20"}, {"path_", "/x"}, {"pattern_", "/x"}});
  Context context{.request = Request(factory->make_get("/r/1/2?a=9&c=x%20y+z", headers, brief))};
  ASSERT_TRUE(route.accept(context));
  EXPECT_EQ(variables(*context.params), "a=1 b=h%20 c=x y z");
  EXPECT_EQ(context.params->get(path_param, ""), "/r/1/2");
  EXPECT_EQ(context.params->get(pattern_param, ""), "/r/:a/:b");
}

TEST(Route, PrivateRouteRefusesOtherProcessesEvenWhileDebugging) {
  tansy::set_log_level(tansy::TraceLevel::debug);
  const Route route("r", "put", "/r", Private);
  Context context{.request = put_of("/r", ""), .pid = ::getpid()};
  EXPECT_TRUE(route.accept(context));
  ++context.pid;
  EXPECT_FALSE(route.accept(context));
  context.request = call_of(1);
  EXPECT_FALSE(route.accept(context));
  tansy::set_log_level(tansy::TraceLevel::info);
}

TEST(Route, RegistryNeedsASubsystem) {
  const LogCapture log;
  EXPECT_THROW(add_route(route_of("get", "/r")), Exception);
  del_route("/r");
  clear_routes();
  EXPECT_EQ(log.count("pylon not / no longer initialized"), 2);
}

TEST(IndexRoute, ListsTheLivingRoutesInTheAcceptedFormat) {
  const auto index = std::make_shared<IndexRoute>();
  const auto hidden = std::make_shared<Route>("x", "delete, put", "/a/(:b=1)", Private);
  index->init({index, hidden, route_of("get", "/destroyed")});
  const auto ask = [&](std::string_view path, const std::string& accept) {
    Context context{Request(factory->make_get(path, headers_of({{"accept", accept}}), brief)),
                    reply_of(NotFound)};
    EXPECT_TRUE(index->accept(context));
    index->get(context);
    return context.reply;
  };
  EXPECT_EQ(ask("/index", "").data(),
            "private PUT,DEL    \"/a/(:b=1)\"\n"
            "public  HEAD,GET   \"/index\"");
  EXPECT_EQ(ask("/index", "text/html, application/json").format(), Json);
  const auto completion = ask("/index?complete=true", "application/octet-stream");
  EXPECT_EQ(completion.format(), Proto);
  EXPECT_EQ(completion.into<RoutingDetails>().details(1).patterns(0), "/a/1");
}

}  // namespace
}  // namespace pylon
