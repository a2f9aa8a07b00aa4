#include "reports.h"

#include <json/document.h>
#include <pylon/formats.h>
#include <pylon/header_names.h>

#include <cstdlib>

#include "console.h"
#include "saving.h"

namespace tool {
namespace {

constexpr int json_indent = 2;

bool holds_response(const pylon::Reply& reply) {
  return reply.message() && reply.message()->has_response();
}

bool has_body(const pylon::Reply& reply) {
  return holds_response(reply) && reply.message()->response().has_body();
}

int fail_with_status(const pylon::Reply& reply) {
  return fail(tansy::cat(pylon::Status_Name(reply.status()), ' ', reply.status_message()),
              Then::keep_colour);
}

void print_head_if_verbose(const ArgCollection& arguments, const pylon::Reply& reply) {
  if (arguments.has("verbose")) print_line(reply.message()->response().head().DebugString());
}

void print_body(const pylon::Reply& reply, bool pretty) {
  const auto& body = reply.body();
  if (!body.has_txt()) {
    print_line(tansy::cat('[', tansy::to_byte_size(body.bin().size()), " blob data]"));
  } else if (pretty && reply.is(pylon::Json)) {
    print_line(quorvintex::make_json_pretty(body.txt(), json_indent));
  } else {
    print_line(tansy::trim_suffix(body.txt(), "\n"));
  }
}

void print_header(std::string_view name, std::string_view value) {
  print_line(tansy::cat(name, ": ", value));
}

}  // namespace

int print_reply(const ArgCollection& arguments, const pylon::Reply& reply) {
  if (!holds_response(reply)) return fail("failed to get the data", Then::reset);
  print_head_if_verbose(arguments, reply);
  if (reply.bad()) return fail_with_status(reply);
  if (arguments.has("save")) return EXIT_SUCCESS;

  if (has_body(reply)) {
    print_body(reply, arguments.get("pretty").as<bool>());
  } else {
    print_green(pylon::Status_Name(reply.status()), Then::keep_colour);
  }
  return EXIT_SUCCESS;
}

int print_headers(const ArgCollection& arguments, const pylon::Reply& reply) {
  if (!holds_response(reply)) return fail("failed to collect the info", Then::reset);
  print_head_if_verbose(arguments, reply);
  if (reply.bad()) return fail_with_status(reply);

  const auto type = pylon::to_mime_type(reply.format());
  if (!type.empty()) print_header(pylon::content_type_header, type);
  print_header(pylon::content_length_header, reply.header(pylon::content_length_header));
  for (const auto name : {pylon::etag_header, pylon::content_disposition_header}) {
    if (reply.has_header(name)) print_header(name, reply.header(name));
  }
  return EXIT_SUCCESS;
}

int report_put_reply(const ArgCollection&, const pylon::Reply& reply) {
  return reply.good() ? EXIT_SUCCESS : fail_with_status(reply);
}

int report_post_reply(const ArgCollection& arguments, const pylon::Reply& reply) {
  if (reply.bad()) return fail_with_status(reply);
  const auto save = find_text(arguments, "save");
  if (save && has_body(reply)) save_body(reply, *save);
  return EXIT_SUCCESS;
}

}  // namespace tool
