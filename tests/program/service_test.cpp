#include <arpa/inet.h>
#include <sys/un.h>

#include "fixture.h"

namespace station::test {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

sockaddr_un address_of(std::string_view path) {
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

tansy::UniqueFd connect_to_http_side() {
  tansy::UniqueFd peer(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = address_of(tansy::paths::controller_fcgi_socket);
  EXPECT_EQ(connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return peer;
}

std::string fcgi_record(char type, const std::string& content) {
  return std::string{1, type, 0, 1, 0, char(content.size()), 0, 0} + content;
}

std::string fcgi_pair(const std::string& name, const std::string& value) {
  return std::string{char(name.size()), char(value.size())} + name + value;
}

/// What the web server's GET of the HTTP root brings within the deadline.
std::string get_http_root(std::chrono::seconds deadline) {
  const auto peer = connect_to_http_side();
  const timeval patience{deadline.count(), 0};
  setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  const auto request =
      fcgi_record(1, "\0\1\0\0\0\0\0\0"s) +
      fcgi_record(4, fcgi_pair("DOCUMENT_URI", "/") + fcgi_pair("REQUEST_METHOD", "GET")) +
      fcgi_record(4, "") + fcgi_record(5, "");
  send(peer.get(), request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  std::array<char, 4096> buffer;
  for (ssize_t size; (size = recv(peer.get(), buffer.data(), buffer.size(), 0)) > 0;) {
    reply.append(buffer.data(), static_cast<std::size_t>(size));
  }
  return reply;
}

TEST_F(Program, StartsOnABareMachineAndRefusesASecondInstance) {
  for (const auto* path : {tansy::paths::gpio_device, tansy::paths::pos_port,
                           tansy::paths::rs485_port_a, "/etc/nusa", "/var/lib", "/var/log"}) {
    fs::remove_all(path);
  }
  start();
  wait_until_ready();

  const auto second = launch();
  ASSERT_TRUE(eventually([&] { return second->exit_status().has_value(); }));
  EXPECT_EQ(second->exit_status(), 1);
  EXPECT_THAT(output(), HasSubstr("pv5controller process already running; exiting..."));
  EXPECT_EQ(get<nusa::Dimming>("/dimming").level(), 10);
}

TEST_F(Program, StartsWithoutAFalseAlarmAndTheSignShowsOnePricePerDisplay) {
  start();
  wait_until_ready();
  for (const char* alarm : {"Connection error", "Error opening 485B port"}) {
    EXPECT_THAT(output(), Not(HasSubstr(alarm)));
  }
  EXPECT_TRUE(comes_to_show({"8.88", "8.88", "8.88"}));
}

TEST_F(Program, NamesASignPortThatIsMissing) {
  fs::remove(tansy::paths::rs485_port_b);
  start();
  EXPECT_TRUE(comes_to_print("Error opening 485B port: No such file or directory"));
}

TEST_F(Program, StopsWithAMenuOpen) {
  start();
  wait_until_ready();
  controller->type("m");
  EXPECT_TRUE(comes_to_print("MENU"));
}

TEST_F(Program, AnswersTheWebServerWhileAnotherPeerHoldsHalfARecordHeader) {
  start();
  const auto stalled = connect_to_http_side();
  ASSERT_EQ(send(stalled.get(), "\1\1\0\1", 4, MSG_NOSIGNAL), 4);
  EXPECT_THAT(get_http_root(3s), HasSubstr("Status: 200 OK\n\n{\"service\":\"pv5\""));
}

TEST_F(Program, SystemLogThatReadsNothingHoldsUpNeitherTheStartNorTheStop) {
  const tansy::UniqueFd system_log(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const auto address = address_of(tansy::paths::system_log_socket);
  ASSERT_EQ(bind(system_log.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  options = {"--log-level=debug"};
  environment = {"QUVLOG=Debug"};
  start();
  EXPECT_TRUE(client->get("/ping", nullptr, patience())->good());
  EXPECT_EQ(stop(5s), 0);
  EXPECT_THAT(output(), HasSubstr("System log is full"));
}

TEST_F(Program, DamagedFilesAreMovedAside) {
  fs::create_directories(tansy::paths::state_dir);
  tansy::powersafe_write(state_file("dimming"), R"({"mode":"A","min":5,"max":4})");
  tansy::powersafe_write(state_file("pv5_products"), R"({"products":[{"id":)");
  tansy::powersafe_write(state_file("format"), "");
  start();
  wait_until_ready();

  EXPECT_EQ(files_moved_aside().size(), 3u);
  EXPECT_EQ(get<nusa::Dimming>("/dimming").max(), 100);
  EXPECT_EQ(stored_price(1), "8.889");
}

TEST_F(Program, NoAcceptedRequestSpoilsTheNextStart) {
  const auto paths = {
      "/pos",          "/wifi",   "/dimming", "/format",          "/pv3_products",
      "/pv5_products", "/frames", "/font",    "/mods_configured", "/pending_mod_configuration"};
  start();
  for (const auto* path : paths) put_json(path, "{}");
  put_json("/pv5_products", R"({"products":[{"id":"1","offset":"1e99"}]})");
  EXPECT_EQ(put_json("/pv5_products", R"({"products":[{"id":"1","price":"x.y","offset":"1e99"}]})"),
            400);
  put_json("/frames", R"({"frames":[{"number":-7,"hold_seconds":2147483647}]})");
  put_json("/mods_configured", R"({"modsConfigured":[{},{"server":{"children":[{}]}}],"new":1})");
  restart();
  wait_until_ready();

  for (const auto* path : paths) client->del(path, nullptr, patience());
  put_json("/format", R"({"tenths":"unheard of"})");
  restart();
  wait_until_ready();
  EXPECT_THAT(files_moved_aside(), testing::IsEmpty());
}

TEST_F(Program, WifiPassPhraseIsInNoLogOrEvent) {
  start();
  ASSERT_EQ(put_json("/log/level", R"({"level":"extreme"})"), 204);
  EXPECT_LT(put_json("/wifi", R"({"ssid":"forecourt","pass":"hunter2"})"), 300);
  EXPECT_GE(put_json("/wifi", R"({"ssid":"forecourt","pass":"hunter2","oops":)"), 400);
  EXPECT_EQ(get<nusa::Wifi>("/wifi").pass(), "hunter2");
  ASSERT_EQ(stop(), 0);

  auto everything = output();
  for (const auto& log : fs::recursive_directory_iterator(tansy::paths::log_dir)) {
    if (log.is_regular_file()) everything += tansy::slurp_file(log.path());
  }
  EXPECT_THAT(everything, HasSubstr("WiFi changed"));
  EXPECT_FALSE(tansy::contains(everything, "hunter2"));
  EXPECT_EQ(events->count("hunter2"), 0);
  EXPECT_EQ(fs::status(state_file("wifi")).permissions(), fs::perms{0600});
}

TEST_F(Program, EmptyRadioNameIsRefused) {
  start();
  for (const char* body : {R"({"newName":""})", R"({"newName":"\r"})"}) {
    EXPECT_EQ(put_json("/rename_radio", body), 400) << body;
  }
  for (const char* body : {R"({"channel":3})", R"({"name":"\r"})"}) {
    EXPECT_EQ(put_json("/client_radio_config", body), 400) << body;
  }
  EXPECT_EQ(put_json("/rename_radio", R"({"newName":"East"})"), 204);
}

TEST_F(Program, PricesAreSentToAnXpbrReceiver) {
  const tansy::UniqueFd receiver(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_in address{AF_INET, htons(24601), {htonl(INADDR_LOOPBACK)}, {}};
  ASSERT_EQ(bind(receiver.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  start();
  put_json("/xpbr_configuration",
           R"({"xpbr_connections":[{"port":"bad"},{"ip_address":"127.0.0.1","port":"24601"}]})");
  put_json("/app_settings", R"({"xpbr_support":true})");

  std::string packet(715, '\0');
  ASSERT_TRUE(
      eventually([&] { return recv(receiver.get(), packet.data(), 715, MSG_TRUNC) == 715; }));
  EXPECT_EQ(packet.substr(21, 16), "$8.889Product 1 ");
}

TEST_F(Program, ButtonOpensTheAccessPointUntilItsWindowEnds) {
  const std::string hostapd = "/etc/hostapd/hostapd.conf", secured = "wpa_passphrase=secret\n";
  fs::create_directories("/etc/hostapd");
  tansy::powersafe_write(hostapd, secured);
  const auto ran = [](const char* command) {
    return eventually([&] { return tansy::contains(tansy::slurp_file("/tmp/commands"), command); });
  };
  start();
  wait_until_ready();

  // The length of the press is the input: more than five seconds, and less than ten.
  hold_button(true);
  std::this_thread::sleep_for(std::chrono::seconds(8));
  hold_button(false);
  ASSERT_TRUE(ran("sudo systemctl start ssh"));
  EXPECT_THAT(tansy::slurp_file(hostapd), HasSubstr("wpa=0"));

  put_json("/ap_status", R"({"command":"reset_ap_open_timer"})");
  EXPECT_TRUE(ran("sudo killall sshd"));
  EXPECT_EQ(tansy::slurp_file(hostapd), secured);
}

}  // namespace
}  // namespace station::test
