#include <csignal>
#include <map>
#include <zmq.hpp>

#include "fixture.h"

namespace tool {
namespace {

using testing::HasSubstr;
using Events = ToolTest;

const std::string endpoint = "ipc:///tmp/events.sock";
const std::string listening = "\x1B[1;32mlistening...\n";

/// A run of the tool that would outlast the test.
class Background : public Process {
 public:
  explicit Background(const std::string& arguments)
      : Process("echo $$; " + tool_command(arguments)), pid_(std::stoi(read_line())) {}
  ~Background() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_;
};

/// Publishes until it is destroyed, so that it does not matter when a listener joins.
Background keep_publishing(const std::string& arguments) {
  return Background("publish --repeat=10000 --pause=PT0.02S --bind " + endpoint + " " + arguments);
}

TEST_F(Events, ListenEndsWhenItsTimeIsUp) {
  EXPECT_EQ(run("listen --duration=PT0S --bind " + endpoint),
            prints(listening + "\x1B[0m\x1B[1;32mdone\n\x1B[0m"));
}

TEST_F(Events, ListenerCountsWhatMatchesItsFilter) {
  Background listener("listen --count-only 'event/*' --duration=PT2M --bind " + endpoint);
  ASSERT_EQ(listener.read_line(), listening);
  const auto publisher = keep_publishing("/event/a hello");
  EXPECT_EQ(listener.read_line(), "\x1B[0m1\n");
  EXPECT_EQ(listener.read_line(), "2\n");
}

TEST_F(Events, ListenerPrintsTheBodyThatPublishChose) {
  std::ofstream("a.json") << "[1]";
  for (const auto& [arguments, body] :
       std::map<std::string, std::string>{{"hello --event=Other", "\"hello\""},
                                          {"--event=ServiceStartup", R"("\010d")"},
                                          {"hello --file a.json", "txt: \"[1]\""}}) {
    Background listener("listen --duration=PT2M --bind " + endpoint);
    ASSERT_EQ(listener.read_line(), listening);
    const auto publisher = keep_publishing("/event/a " + arguments);
    EXPECT_THAT(listener.read_line(), testing::AllOf(HasSubstr("/event/a"), HasSubstr(body)));
  }
}

TEST_F(Events, SinglePublicationReachesAWaitingSubscriber) {
  zmq::socket_t subscriber(*subsystem.ctx(), zmq::socket_type::sub);
  subscriber.set(zmq::sockopt::subscribe, "");
  subscriber.set(zmq::sockopt::rcvtimeo, 1000);
  subscriber.connect(endpoint);
  zmq::message_t topic;
  // On a loaded machine the subscriber can miss its turn.
  for (int attempt = 0; attempt < 10; ++attempt) {
    ASSERT_EQ(run("publish /event/a hello --bind " + endpoint), prints(""));
    if (subscriber.recv(topic)) break;
  }
  EXPECT_THAT(topic.to_string(), HasSubstr("event"));
}

TEST_F(Events, PublishSaysWhenItHasNothingToSend) {
  const auto publish = "publish --bind " + endpoint;
  EXPECT_EQ(run(publish + " /a"), fails("no data provided\n\x1B[0m"));
  EXPECT_EQ(run(publish + " /a --file b"), fails("failed to open file: b\n"));
  EXPECT_EQ(run(publish + " /a --repeat=0"), prints(""));
}

TEST_F(Events, ForkedListenerSubscribesAfterTheCommandHasReturned) {
  zmq::socket_t publisher(*subsystem.ctx(), zmq::socket_type::xpub);
  EXPECT_EQ(run("listen /event --fork --bind " + endpoint), prints(""));
  publisher.set(zmq::sockopt::rcvtimeo, 60'000);
  publisher.bind(endpoint);
  zmq::message_t subscription;
  EXPECT_TRUE(publisher.recv(subscription));
}

}  // namespace
}  // namespace tool
