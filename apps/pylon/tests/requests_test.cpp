#include <map>
#include <zmq.hpp>

#include "fixture.h"

namespace tool {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using Requests = ToolTest;

TEST_F(Requests, UsageAndVersion) {
  EXPECT_EQ(run("version"), prints("1.0\n"));
  EXPECT_EQ(run(""), prints("Usage: pylon <operation> [options]\n"
                            "Operations:\n"
                            "  version  show the version\n"
                            "  post     create a resource\n"
                            "  head     read info\n"
                            "  get      read data\n"
                            "  put      set data\n"
                            "  del      delete a resource\n"
                            "  listen   subscribe to a topic\n"
                            "  publish  publish data to a topic\n"
                            "  log      Change the log level\n"));
}

TEST_F(Requests, EveryMistakeEndsInRed) {
  for (const auto& [arguments, message] : std::map<std::string, std::string>{
           {"frob", "Unknown command: frob"},
           {"get", "missing required argument: path"},
           {"get /doc", "option not found: bind"},
           {"get /doc --bind 'tcp://a b'", "invalid endpoint: tcp://a b"},
           {"get /doc --bind tcpx", "invalid endpoint: tcpx"},
           {"get /doc --bind pv5 --timeout=3", "Option timeout does not convert"},
           {"get /doc@x --bind pv5", ""},
           {"put /doc --bind pv5 --file /tmp", "filesystem error"},
           {"listen", "settings missing"},
           {"listen --fork --bind pv5", "invalid endpoint: pv5"},
           {"listen --bind frob://x", "Protocol not supported"},
           {"publish /a b", "settings missing"},
           {"publish /a b --bind ipc:///missing/a", "No such file"},
           {"publish /a --event=serviceStartup", "Option event does not convert"}}) {
    const auto outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1) << arguments;
    EXPECT_THAT(outcome.output, StartsWith(fails(message).output));
    EXPECT_THAT(outcome.output, EndsWith("\x1B[0m\n"));
  }
}

TEST_F(Requests, GetPrintsEachKindOfBody) {
  const std::string deep_json = std::string(200'000, '[') + std::string(200'000, ']');
  const struct {
    pylon::Format format;
    std::string body;
    std::string options;
    std::string expected;
  } cases[] = {
      {pylon::Json, R"({"a":1})", "", "{\n  \"a\": 1\n}\n"},
      {pylon::Json, R"({"a":1})", "--pretty=false", "{\"a\":1}\n"},
      {pylon::Json, deep_json, "", deep_json + "\n"},
      {pylon::Text, "abc\n", "", "abc\n"},
      {pylon::Text, "", "", "\n"},
      {pylon::Bin, std::string(2048, 'x'), "", "[2.00KB blob data]\n"},
  };
  for (const auto& [format, body, options, expected] : cases) {
    answer_with(format, body);
    EXPECT_EQ(ask("get /doc " + options), prints(expected));
  }
  EXPECT_THAT(ask("get /doc -v").output, HasSubstr("path: \"/doc\"\nformat: Bin\n\n[2.00KB"));
  EXPECT_EQ(ask("get /doc >/dev/full").status, 1);

  answer_with(pylon::Ok);
  EXPECT_EQ(ask("get /doc --etag=abc --accept text/plain"), prints("\x1B[1;32mOk\n"));
  EXPECT_EQ(doc->request().header("If-None-Match"), "abc");
  EXPECT_EQ(doc->request().header("Accept"), "text/plain");
}

TEST_F(Requests, HeadPrintsTheHeaders) {
  doc->answer([](pylon::Reply& reply) {
    reply.set_reply_json("{}");
    reply.set_header("ETag", "abc");
  });
  EXPECT_EQ(ask("head /doc"),
            prints("Content-Type: application/json\nContent-Length: 2\nETag: abc\n"));
}

TEST_F(Requests, BadReplyGivesTheStatusLine) {
  answer_with(pylon::NotFound, "no such thing");
  for (const auto* arguments : {"get /doc", "head /doc", "put /doc a", "post /doc a", "del /doc"}) {
    EXPECT_EQ(ask(arguments), fails("NotFound no such thing\n")) << arguments;
  }
  EXPECT_EQ(run("get /doc --bind absent --timeout=PT0.01S"), fails("RequestTimeout \n"));
}

TEST_F(Requests, ReplyThatIsNoMessageCountsAsMissing) {
  zmq::socket_t peer(*subsystem.ctx(), zmq::socket_type::rep);
  peer.bind("ipc:///tmp/peer.sock");
  for (const auto& [operation, expected] :
       std::map<std::string, std::string>{{"get", "failed to get the data\n\x1B[0m"},
                                          {"head", "failed to collect the info\n\x1B[0m"},
                                          {"del", "UnknownStatus \n"}}) {
    Process tool(tool_command(operation + " /doc --bind /tmp/peer.sock --timeout=PT1M"));
    zmq::message_t request;
    ASSERT_TRUE(peer.recv(request));
    peer.send(zmq::str_buffer("\xFF\xFF\xFF"));
    EXPECT_EQ(tool.finish(), fails(expected));
  }
}

TEST_F(Requests, PutAndPostChooseTheirBody) {
  std::ofstream("a.json") << "[1]";
  EXPECT_EQ(ask("put /doc text --file a.json --etag abc"), prints(""));
  EXPECT_EQ(doc->request().data(), "text");
  EXPECT_EQ(doc->request().header("If-Match"), "abc");

  EXPECT_EQ(ask("post /doc --file ./a.json"), prints(""));
  EXPECT_TRUE(doc->request().message()->has_post());
  EXPECT_EQ(doc->request().data(), "[1]");
  EXPECT_EQ(doc->request().header("Content-Type"), "application/json");
  EXPECT_EQ(doc->request().header("Content-Length"), "3");
  EXPECT_EQ(doc->request().header("Content-Disposition"), "attachment; filename=\"a.json\"");

  EXPECT_EQ(ask("put '/doc?format=text' --file a.json"), prints(""));
  EXPECT_FALSE(doc->request().has_header("Content-Type"));
  EXPECT_FALSE(doc->request().has_header("Content-Disposition"));

  EXPECT_EQ(ask("put '/doc?format=none'"), prints(""));
  EXPECT_FALSE(doc->request().has_data());

  EXPECT_EQ(ask("put /doc --file b.json"), fails("failed to open file: b.json\n"));
  EXPECT_EQ(ask("put /doc"),
            fails("no data to send? if true add '?format=none' to the path and retry\n\x1B[0m"));
}

TEST_F(Requests, DelAndLogSucceedInSilence) {
  EXPECT_EQ(ask("del /doc --etag abc"), prints(""));
  EXPECT_TRUE(doc->request().message()->has_del());
  EXPECT_EQ(doc->request().header("If-Match"), "abc");

  const auto level = std::make_shared<ScriptedRoute>("/log/level", "put");
  server->add(level);
  EXPECT_EQ(ask("log warn"), prints(""));
  EXPECT_EQ(level->request().data(), R"({"level":"warning"})");
  EXPECT_EQ(ask("log"), prints(""));
  EXPECT_EQ(level->request().data(), R"({"level":"info"})");
}

}  // namespace
}  // namespace tool
