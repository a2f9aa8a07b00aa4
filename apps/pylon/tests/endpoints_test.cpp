#include "endpoints.h"

#include <tansy/dictionary.h>

#include <map>

#include "fixture.h"

namespace tool {
namespace {

using Endpoints = ToolTest;

TEST(ResolveEndpoint, TakesEndpointsPathsAndServiceNames) {
  for (const auto& [value, expected] :
       std::map<std::string, std::string>{{"tcp://10.0.0.5:5555", "tcp://10.0.0.5:5555"},
                                          {"tcpx", "tcpx"},
                                          {"/tmp/x.sock", "ipc:///tmp/x.sock"},
                                          {"", "ipc:///run/nusa/zmq.sock"},
                                          {"a.fcgi.service", "ipc:///run/nusa/a/zmq.sock"},
                                          {"a.service.fcgi", "ipc:///run/nusa/a.service/zmq.sock"},
                                          {"a@@b", "ipc:///run/nusa/a/b/zmq.sock"},
                                          {"syscontrol@x", "ipc:///run/nusa/system/x/zmq.sock"}}) {
    EXPECT_EQ(resolve_endpoint(value), expected);
  }
}

TEST_F(Endpoints, RelayIsTheDefaultWhenItIsThere) {
  EXPECT_TRUE(make_settings()->empty());
  EXPECT_THROW(relay_url_uri(), std::runtime_error);

  serve("relayd")->add(doc);
  answer_with(pylon::Text, "relayed");
  EXPECT_EQ(run("get /doc --timeout=PT1M"), prints("relayed\n"));
  EXPECT_EQ(run("listen --duration=PT0S").status, 0);
  EXPECT_EQ(make_settings()->get("relay_pub", ""), "ipc:///run/nusa/relayd/pub.sock");
  EXPECT_EQ(make_settings()->get("relay_sub", ""), "ipc:///run/nusa/relayd/sub.sock");
}

/// What the completion script offers for a line; `word` is the part that the shell would replace.
std::string offered(const std::string& line, const std::string& word = "") {
  std::ofstream("press_tab") << "source " COMPLETION_SCRIPT "\n"
                             << "pylon() { " TOOL_COMMAND " \"$@\"; }\n"
                             << "COMP_LINE='" << line << "' COMP_POINT=" << line.size() << '\n'
                             << "_pylon pylon '" << word << "'\n"
                             << "echo -n \"${COMPREPLY[*]}\"\n";
  return Process("bash press_tab").finish().output;
}

TEST_F(Endpoints, CompletionOffersTheServicesThatHaveASocket) {
  for (const auto* service : {".", "system", "web/ui", "a/b/c"}) serve(service);
  std::filesystem::create_directory("/run/nusa/stale");
  std::ofstream("/run/nusa/stale/zmq.sock");
  EXPECT_EQ(offered("pylon get --bind "), "a@b@c pv5 syscontrol web@ui");
  EXPECT_EQ(offered("pylon log --bind=p", "p"), "pv5");
  EXPECT_EQ(offered("pylon get --bind web@u", "@u"), "@ui");
}

TEST_F(Endpoints, CompletionOffersTheRoutesThatTakeTheMethod) {
  server->add(std::make_shared<ScriptedRoute>("/ping", "get"));
  EXPECT_EQ(offered("pylon get --bind pv5 --path /p", "/p"), "/ping");
  EXPECT_EQ(offered("pylon del --bind pv5 --path "), "/doc");
  EXPECT_EQ(offered("pylon get --path "), "");
  EXPECT_EQ(offered("pylon get --bind --timeout --path "), "");
  EXPECT_EQ(offered("pylon get --bind tcpx --path "), "");
}

}  // namespace
}  // namespace tool
