#pragma once

#include <gmock/gmock.h>
#include <pylon/route.h>
#include <pylon/server.h>
#include <pylon/subsystem.h>
#include <sys/wait.h>
#include <tansy/text.h>
#include <tansy/uri.h>
#include <test_support/temp_directory.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

namespace tool {

struct Outcome {
  int status = 0;
  std::string output{};

  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << outcome.status << ' ' << testing::PrintToString(outcome.output);
  }
};

inline Outcome prints(const std::string& text) { return {0, text}; }
inline Outcome fails(const std::string& text) { return {1, "\x1B[1;31m" + text}; }

/// A running shell command whose standard output we read.
class Process {
 public:
  explicit Process(const std::string& command) : pipe_(::popen(command.c_str(), "re")) {}
  Process(const Process&) = delete;
  ~Process() {
    if (pipe_) ::pclose(pipe_);
  }

  /// With its newline; empty at the end of the output.
  std::string read_line() {
    std::string line;
    for (int byte; !line.ends_with('\n') && (byte = std::fgetc(pipe_)) != EOF;) line += char(byte);
    return line;
  }

  /// The status is -1 when a signal ended it.
  Outcome finish() {
    std::string output;
    for (std::string line; !(line = read_line()).empty();) output += line;
    const int status = ::pclose(std::exchange(pipe_, nullptr));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

 private:
  FILE* pipe_;
};

inline std::string tool_command(const std::string& arguments) {
  return "exec " TOOL_COMMAND " " + arguments;
}

inline Outcome run(const std::string& arguments) {
  return Process(tool_command(arguments)).finish();
}

/// Keeps the latest request and answers as it is told.
class ScriptedRoute : public pylon::Route {
 public:
  using Answer = std::function<void(pylon::Reply&)>;

  ScriptedRoute(const std::string& pattern, const std::string& methods)
      : Route(pattern, methods, pylon::RoutePattern(pattern), pylon::Public) {}

  void answer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  pylon::Request request() const {
    const std::lock_guard lock(mutex_);
    return pylon::Request(std::make_shared<pylon::Message>(latest_));
  }

  void get(pylon::Context& context) const override {
    const std::lock_guard lock(mutex_);
    latest_ = *context.request.message();
    if (answer_) answer_(context.reply);
  }
  void put(pylon::Context& context) override { get(context); }
  void post(pylon::Context& context) override { get(context); }
  void del(pylon::Context& context) override { get(context); }

 private:
  mutable std::mutex mutex_;
  mutable pylon::Message latest_;
  Answer answer_;
};

/// The service "pv5" with the route /doc, and an empty working directory.
class ToolTest : public testing::Test {
 protected:
  ToolTest() {
    std::filesystem::current_path(directory / "");
    server->add(doc);
  }
  ~ToolTest() override { std::filesystem::current_path("/"); }

  std::shared_ptr<pylon::Server> serve(const std::string& service_directory) {
    const auto path = "/run/nusa/" + service_directory;
    std::filesystem::create_directories(path);
    return subsystem.add_server(tansy::make_uri("ipc://" + path + "/zmq.sock"));
  }

  /// Runs an operation against the service, with a time-out that a loaded machine cannot reach.
  static Outcome ask(const std::string& arguments) {
    return run(arguments + " --bind pv5 --timeout=PT1M");
  }

  void answer_with(pylon::Format format, const std::string& body,
                   const std::string& disposition = "") {
    doc->answer([=](pylon::Reply& reply) {
      reply.set_reply(format, body);
      if (!disposition.empty()) reply.set_header("Content-Disposition", disposition);
    });
  }

  void answer_with(pylon::Status status, const std::string& message = "") {
    doc->answer([=](pylon::Reply& reply) {
      reply.set_status(status);
      reply.set_status_message(message);
    });
  }

  test_support::TempDirectory directory;
  pylon::ZmqSubsystem subsystem{nullptr};
  std::shared_ptr<pylon::Server> server = serve("pv5");
  std::shared_ptr<ScriptedRoute> doc = std::make_shared<ScriptedRoute>("/doc", "get,put,post,del");
};

}  // namespace tool
