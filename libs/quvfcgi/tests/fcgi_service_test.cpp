#include <gmock/gmock.h>
#include <quvfcgi/fcgi_request_reader.h>
#include <quvfcgi/fcgi_service.h>
#include <tansy/log.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <filesystem>
#include <fstream>

namespace {

namespace asio = boost::asio;
using namespace std::literals;
using testing::HasSubstr;
using Socket = asio::local::stream_protocol::socket;

constexpr char socket_path[] = "/tmp/fcgi.sock";

std::string record(char type, const std::string& content, char padding = 0) {
  const std::string header = {
      1, type, 0x12, 0x34, char(content.size() >> 8), char(content.size()), padding, 0};
  return header + content + std::string(padding, 'p');
}

std::string pair(const std::string& name, const std::string& value) {
  return std::string{char(name.size()), char(value.size())} + name + value;
}

const auto begin_request = record(1, "\0\1\0\0\0\0\0\0"s);

std::string request(const std::string& parameters, const std::string& body) {
  return begin_request + record(4, parameters) + record(4, "") + record(5, body) + record(5, "");
}

std::string logged() {
  std::string text;
  for (const auto& item : tansy::log_history()) text += item.text + '\n';
  return text;
}

TEST(FcgiRequestReader, ReadsPaddedAndForeignRecordsByteByByte) {
  const std::string long_name(256, 'n');
  const auto bytes = begin_request + record(5, "bo", 6) + record(9, "skip", 3) + record(5, "dy") +
                     record(5, "") + record(4, pair("A", "1") + "\x80\0\1"s) +
                     record(4, "\0\1"s + long_name + "v" + pair("A", "2"), 1) + record(4, "");
  FcgiRequestReader reader;
  for (const char byte : bytes) {
    ASSERT_FALSE(reader.complete());
    reader.feed({&byte, 1});
  }
  EXPECT_TRUE(reader.complete());
  EXPECT_EQ(reader.body(), "body");
  EXPECT_EQ(reader.parameters(), (FcgiParameters{{"A", "1"}, {long_name, "v"}}));
  EXPECT_EQ(reader.bytes_used(), bytes.size() - 14);
}

TEST(FcgiRequestReader, DropsAPairThatRunsPastTheEnd) {
  for (const auto& tail : {"\xFF\xFF\xFF\xFF\1nv"s, "\1\xFF\xFF\xFF\xFFnv"s, "\1"s, "\x80"s}) {
    FcgiRequestReader reader;
    reader.feed(request(pair("A", "1") + tail, "x"));
    EXPECT_EQ(reader.parameters(), (FcgiParameters{{"A", "1"}}));
  }
}

/// A service that answers with the URI and the body of the request, or with as many bytes as the
/// parameter SIZE asks for.
class Fcgi : public testing::Test {
 protected:
  void start(std::chrono::milliseconds timeout = 60s) {
    service.emplace(context, socket_path, timeout);
    service->asyncAccept([](HttpContext& http) {
      http.getResponseStream() << http.getFullURI()
                               << std::string(http.getRequestHeader<int>("SIZE").value_or(0), 'x');
      http.streamRequest(http.getResponseStream());
      if (http.getFullURI() == "/throw") throw 1;
    });
    thread = std::jthread([this] { context.run(); });
  }

  void TearDown() override {
    if (service) service->stop();
  }

  Socket send(const std::string& bytes) {
    Socket socket(client_context);
    socket.connect(socket_path);
    asio::write(socket, asio::buffer(bytes));
    return socket;
  }

  static std::string read_to_end(Socket socket) {
    std::string reply;
    boost::system::error_code closed;
    asio::read(socket, asio::dynamic_buffer(reply), closed);
    return reply;
  }

  std::string exchange(const std::string& bytes) { return read_to_end(send(bytes)); }
  void expect_service() { EXPECT_EQ(exchange(request(pair("A", ""), "ok")), record(6, "ok")); }

  static std::int64_t counter(const char* name) {
    return tansy::find_providers("fcgi").back()->counter(name)->get();
  }

  asio::io_context client_context, context;
  std::optional<FcgiService> service;
  std::jthread thread;
};

TEST_F(Fcgi, LongResponseGoesOutInRecordsAndNothingFollows) {
  start();
  const auto full = record(6, std::string(32767, 'x'));
  EXPECT_EQ(exchange(request(pair("SIZE", "65534"), "!")), full + full + record(6, "!"));
  EXPECT_EQ(counter("tx_bytes"), 65535 + 3 * 8);
  EXPECT_EQ(std::filesystem::status(socket_path).permissions(), std::filesystem::perms{0660});
}

TEST_F(Fcgi, FaultsEndOnlyTheirOwnConnection) {
  start();
  EXPECT_EQ(exchange(record(1, "\0\1\0\0\0\0\0"s)), "");
  EXPECT_EQ(exchange(record(1, std::string(65535, '\1')).substr(0, 100)), "");
  EXPECT_EQ(exchange(record(1, "\0\2\0\0\0\0\0\0"s)), "");
  const auto after_begin = request(pair("A", ""), "ok").substr(begin_request.size());
  EXPECT_EQ(exchange(record(1, "\1\1\0\0\0\0\0\0"s) + after_begin), "");
  send(begin_request + "\1\4\0"s).close();
  EXPECT_EQ(exchange(request(pair("DOCUMENT_URI", "/throw"), "!")), record(6, "/throw!"));
  expect_service();
  EXPECT_EQ(counter("errors"), 6);
  EXPECT_THAT(logged(),
              HasSubstr("Connection error: handleBeginRequestRecord invalid len: 7 != 8"));
  EXPECT_THAT(logged(), HasSubstr("Unknown connection error"));
}

TEST_F(Fcgi, PeersThatStopSendingOrReadingAreTimedOut) {
  start(200ms);
  EXPECT_EQ(exchange(begin_request), "");
  const auto deaf = send(request(pair("SIZE", "9000000"), "!"));
  expect_service();
  EXPECT_EQ(counter("errors"), 3);
  EXPECT_THAT(logged(), HasSubstr("connection timeout!"));
}

TEST_F(Fcgi, TraceHidesCredentials) {
  tansy::set_log_level(tansy::TraceLevel::extreme);
  start();
  exchange(request(pair("HTTP_COOKIE", "secret") + pair("B", "2"), "H: 1\n\nab"));
  EXPECT_THAT(logged(), HasSubstr("rx: \nB: 2\nHTTP_COOKIE: ***\n"));
  EXPECT_THAT(logged(), HasSubstr("tx: \nH: 1\nData: 61 62\n"));
}

TEST_F(Fcgi, StopEndsAWaitingConnectionAndTheChain) {
  start();
  auto waiting = send(begin_request);
  service->stop();
  EXPECT_EQ(read_to_end(std::move(waiting)), "");
  thread.join();
  service.reset();
  EXPECT_FALSE(std::filesystem::exists(socket_path));
}

TEST_F(Fcgi, SuspendedChainOutlivesTheService) {
  service.emplace(context, socket_path);
  service->asyncAccept([](HttpContext&) {});
  const auto waiting = send(begin_request);
  while (counter("rx_bytes") == 0) context.run_one();
  service.reset();
}

TEST_F(Fcgi, NeedsTheWebServersGroup) {
  std::ofstream("/etc/group").close();
  EXPECT_THAT([&] { start(); }, testing::ThrowsMessage<std::runtime_error>("group null pointer"));
}

}  // namespace
