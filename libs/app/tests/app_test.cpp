#include <app/app_base.h>
#include <gmock/gmock.h>
#include <pylon/client.h>
#include <pylon/defaults.h>
#include <pylon/message_factory.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <tansy/files.h>
#include <tansy/log.h>
#include <tansy/paths.h>
#include <tansy/unique_fd.h>
#include <tansy/uri.h>

#include <csignal>
#include <filesystem>

namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::ExitedWithCode;
using testing::HasSubstr;

struct Bootstrapper : AppBootstrapperBase {
  Bootstrapper() { add_options()("fast", "go fast"); }

  void add_bootstrap_defaults(AppBootstrappedConfig& settings) override {
    settings.emplace(service_name_setting,
                     boost::program_options::variable_value(std::string("demo.service"), false));
  }
};

AppBootstrappedConfig bootstrap(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "demo");
  return Bootstrapper().Bootstrap(arguments.size(), arguments.data());
}

/// Runs the test's steps as its Startup and Shutdown.
struct Demo : AppBase {
  explicit Demo(AppBootstrappedConfig& config) : AppBase(config, "/demo/1.0") {
    AddRouteHandler("^/?$"_rp, [this](HttpContext& context) { HandleAppRoot(context); });
    AddRouteHandler("^/broken$"_rp, [](HttpContext&) { throw std::logic_error("secret"); });
  }

  void Startup() override { startup(); }
  void Shutdown() override { shutdown(); }

  std::function<void()> startup = [] { RequestStop(); };
  std::function<void()> shutdown = [] {};
};

struct App : testing::Test {
  AppBootstrappedConfig config = bootstrap({});
  Demo app{config};
};

std::string output_of(const std::string& command) {
  EXPECT_EQ(std::system(("(" + command + ") >/tmp/output").c_str()), 0) << command;
  return tansy::slurp_file("/tmp/output");
}

/// Fails when no answer comes within 3 s.
std::string http_get(const std::string& path) {
  return output_of("timeout 3 bash -c 'exec 3<>/dev/tcp/127.0.0.1/8080; printf \"GET " + path +
                   " HTTP/1.0\\r\\n\\r\\n\" >&3; cat <&3'");
}

/// A FastCGI peer that sends part of a record header and then waits.
tansy::UniqueFd stalled_peer() {
  tansy::UniqueFd peer(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  std::string_view(tansy::paths::controller_fcgi_socket)
      .copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(send(peer.get(), "\1\1\0\1\0", 5, MSG_NOSIGNAL), 5);
  return peer;
}

TEST(Bootstrap, ReadsTheCommandLine) {
  const auto config = bootstrap({"--log-level=warn", "--fast"});
  EXPECT_TRUE(config.contains("fast"));
  EXPECT_EQ(tansy::log_level(), tansy::TraceLevel::warning);

  EXPECT_EXIT(bootstrap({"--help"}), ExitedWithCode(0), "");
  EXPECT_EXIT(bootstrap({"--version"}), ExitedWithCode(0), "");
  EXPECT_EXIT(bootstrap({"--slow"}), ExitedWithCode(1), "unrecognised option '--slow'");
  EXPECT_EXIT(bootstrap({"--log-level=loud"}), ExitedWithCode(1), "'loud'.* is invalid");
  EXPECT_EXIT(bootstrap({"stray"}), ExitedWithCode(1), "too many positional");
}

TEST_F(App, AnswersThroughARealWebServer) {
  tansy::powersafe_write("/tmp/nginx.conf", R"(
    master_process off; pid /tmp/nginx.pid; user quorvintex; events {}
    http {
      access_log off;
      client_body_temp_path /tmp/1; fastcgi_temp_path /tmp/2; proxy_temp_path /tmp/3;
      uwsgi_temp_path /tmp/4; scgi_temp_path /tmp/5;
      server {
        listen 127.0.0.1:8080;
        location / {
          fastcgi_param DOCUMENT_URI $document_uri;
          fastcgi_param REQUEST_METHOD $request_method;
          fastcgi_pass unix:/run/nusa/pv5/fcgi.sock;
        }
      }
    })");
  app.startup = [] {
    output_of("nginx -e /tmp/nginx.log -c /tmp/nginx.conf");
    // Each holds a connection until its time-out, a minute away.
    std::vector<tansy::UniqueFd> stalled_peers;
    for (int peer = 0; peer < 4; ++peer) stalled_peers.push_back(stalled_peer());
    for (const auto* root : {"/", "/demo/1.0", "/demo/1.0/"}) {
      EXPECT_THAT(http_get(root), AllOf(HasSubstr("200 OK"), HasSubstr("application/json"),
                                        HasSubstr(R"({"service":"demo","version":")")));
    }
    EXPECT_THAT(http_get("/demo/1.0x"), AllOf(HasSubstr("404 Not Found"),
                                              EndsWith("Handler for '/demo/1.0x' not defined")));
    EXPECT_THAT(http_get("/broken"), AllOf(HasSubstr("500"), EndsWith("Internal Server Error")));
    AppBase::RequestStop();
  };
  EXPECT_EQ(app.Run(), 0);
}

TEST_F(App, StopsOnASignalAndStillAnswersDuringShutdown) {
  app.startup = [] {
    std::raise(SIGPIPE);
    EXPECT_THAT(output_of("grep SigBlk /proc/self/status"), EndsWith("\t0000000000000000\n"));
    std::raise(SIGTERM);
  };
  app.shutdown = [] {
    const auto client = pylon::make_client(tansy::make_uri(tansy::paths::controller_endpoint), 0,
                                           pylon::make_message_factory());
    const auto put = [&](const char* body) {
      return client->put("/log/level?format=json", body, nullptr, tansy::Seconds(60))->status();
    };
    EXPECT_EQ(put(R"({"level":"error"})"), 204);
    for (const auto* body : {R"({"level":"loud"})", R"({"level":3})", "[]", "{"}) {
      EXPECT_EQ(put(body), 400) << body;
    }
  };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(tansy::log_level(), tansy::TraceLevel::error);
}

TEST_F(App, FailedStartupIsShutDownAndIsAFailure) {
  bool shut_down = false;
  app.startup = [] { throw std::runtime_error("no sign"); };
  app.shutdown = [&] { shut_down = true; };
  EXPECT_EQ(app.Run(), 1);
  EXPECT_TRUE(shut_down);
}

TEST_F(App, DoesNotStartWithoutItsSocket) {
  std::filesystem::create_directories("/run/nusa/pv5/zmq.sock/in-the-way");
  app.startup = [] { FAIL(); };
  EXPECT_EQ(app.Run(), 1);
  EXPECT_THAT(tansy::log_history().back().text, HasSubstr("cannot bind"));
}

}  // namespace
