#include <pylon/header_names.h>
#include <tansy/dictionary.h>

#include <fstream>

#include "completers.h"
#include "connection.h"
#include "console.h"
#include "operations/operations.h"
#include "reports.h"

namespace tool {
namespace {

constexpr std::string_view log_level_path = "/log/level?format=json";

enum class Method { put, post };

bool asks_for_no_body(std::string_view path) {
  return tansy::contains(path, "format=none") || tansy::contains(path, "format=empty");
}

std::string attachment(const std::filesystem::path& file) {
  return tansy::cat("attachment; filename=\"", file.filename().native(), '"');
}

int send_body(Method method, const ArgCollection& arguments) {
  Connection service(arguments);
  service.copy_header(arguments, "etag", pylon::if_match_header);
  const auto path = arguments.get("path").as<std::string>();
  const auto send = [&](auto&& body) {
    auto& [subsystem, client, timeout, headers] = service;
    return method == Method::post
               ? report_post_reply(arguments, *client->post(path, body, headers, timeout))
               : report_put_reply(arguments, *client->put(path, body, headers, timeout));
  };

  if (const auto data = find_text(arguments, "data")) return send(*data);
  if (const auto file = find_text(arguments, "file")) {
    std::ifstream content(*file, std::ios::binary);
    if (!content) return fail_to_open(*file);
    describe_file(*file, path, *service.headers);
    if (method == Method::post) {
      service.headers->set(pylon::content_disposition_header, attachment(*file));
    }
    return send(content);
  }
  if (asks_for_no_body(path)) return send(std::string());
  return fail("no data to send? if true add '?format=none' to the path and retry", Then::reset);
}

int run_del(const ArgCollection& arguments) {
  Connection service(arguments);
  service.copy_header(arguments, "etag", pylon::if_match_header);
  const auto path = arguments.get("path").as<std::string>();
  return report_put_reply(arguments, *service.client->del(path, service.headers, service.timeout));
}

int run_log(const ArgCollection& arguments) {
  const Connection service(arguments);
  const auto level = arguments.get("level").as<tansy::TraceLevel>();
  const auto body = tansy::cat(R"({"level":")", level, R"("})");
  const auto reply = service.client->put(log_level_path, body, nullptr, service.timeout);
  return report_put_reply(arguments, *reply);
}

ProgramLeaf sending_leaf(const std::string& name, const std::string& description) {
  return ProgramLeaf(name, description)
      .add(bind_option())
      .add(path_option())
      .add(timeout_option())
      .add(verbose_option())
      .add(etag_option())
      .add(data_option())
      .add(file_option())
      .add_completer("bind", BindOptionCompleter())
      .add_completer("file", tansy::v2::FileSystemOptionCompleter());
}

}  // namespace

ProgramLeaf post() {
  return sending_leaf("post", "create a resource")
      .add(save_option())
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Post))
      .add_completer("save", tansy::v2::FileSystemOptionCompleter())
      .set_body([](const ArgCollection& arguments) { return send_body(Method::post, arguments); });
}

ProgramLeaf put() {
  return sending_leaf("put", "set data")
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Put))
      .set_body([](const ArgCollection& arguments) { return send_body(Method::put, arguments); });
}

ProgramLeaf del() {
  return ProgramLeaf("del", "delete a resource")
      .add(bind_option())
      .add(path_option())
      .add(timeout_option())
      .add(etag_option())
      .add_completer("bind", BindOptionCompleter())
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Del))
      .set_body(run_del);
}

ProgramLeaf log() {
  return ProgramLeaf("log", "Change the log level")
      .add(bind_option())
      .add(timeout_option())
      .add(Option<tansy::TraceLevel>("level", "desired logging level")
               .positional()
               .default_value(tansy::TraceLevel::info))
      .add_completer("bind", BindOptionCompleter())
      .add_completer("level", tansy::v2::LogLevelOptionCompleter())
      .set_body(run_log);
}

}  // namespace tool
