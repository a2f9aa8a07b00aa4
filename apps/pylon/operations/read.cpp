#include <pylon/header_names.h>

#include <cstdlib>

#include "completers.h"
#include "connection.h"
#include "console.h"
#include "operations/operations.h"
#include "reports.h"
#include "saving.h"

namespace tool {
namespace {

int run_head(const ArgCollection& arguments) {
  const Connection service(arguments);
  const auto path = arguments.get("path").as<std::string>();
  return print_headers(arguments, *service.client->head(path, service.headers, service.timeout));
}

int get_into_file(const ArgCollection& arguments, const Connection& service,
                  const std::string& path, const std::string& save) {
  Download download(save);
  if (!download.stream()) return fail_to_open(save);

  const auto reply = service.client->get(path, download.stream(), service.headers, service.timeout);
  const int status = print_reply(arguments, *reply);
  download.stream().close();
  if (!download.stream()) return fail("out of disk space?", Then::keep_colour);
  if (status == EXIT_SUCCESS && !download.keep(*reply)) {
    return fail("failed to rename file: " + save, Then::keep_colour);
  }
  return status;
}

int run_get(const ArgCollection& arguments) {
  Connection service(arguments);
  service.copy_header(arguments, "etag", pylon::if_none_match_header);
  service.copy_header(arguments, "accept", pylon::accept_header);
  const auto path = arguments.get("path").as<std::string>();
  if (const auto save = find_text(arguments, "save")) {
    return get_into_file(arguments, service, path, *save);
  }
  return print_reply(arguments, *service.client->get(path, service.headers, service.timeout));
}

}  // namespace

ProgramLeaf head() {
  return ProgramLeaf("head", "read info")
      .add(bind_option())
      .add(path_option())
      .add(timeout_option())
      .add(verbose_option())
      .add_completer("bind", BindOptionCompleter())
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Get))
      .set_body(run_head);
}

ProgramLeaf get() {
  return ProgramLeaf("get", "read data")
      .add(bind_option())
      .add(path_option())
      .add(Option<bool>("pretty", "add newlines to the printout to improve readability")
               .default_value(true))
      .add(timeout_option())
      .add(verbose_option())
      .add(etag_option())
      .add(Option<std::string>("accept", "the accept list"))
      .add(save_option())
      .add_completer("bind", BindOptionCompleter())
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Get))
      .add_completer("save", tansy::v2::FileSystemOptionCompleter())
      .set_body(run_get);
}

}  // namespace tool
