#include <pylon/formats.h>
#include <pylon/reply.h>
#include <pylon/serdes.h>
#include <tansy/log.h>

#include <fstream>
#include <utility>

#include "streams.h"
#include "utf8.h"

namespace pylon {

Response& Reply::response() {
  if (!message())
    throw Exception(tansy::trace_error(tansy::here(), "Reply::response, envelope not initialized"));
  return *message()->mutable_response();
}

void Reply::set_status(Status status) { response().set_status(status); }

void Reply::set_status_message(std::string_view text) {
  response().set_status_message(pylon_internal::replace_invalid_utf8(text));
}

void Reply::set_format_status(Format format, Status status) {
  response().mutable_head()->set_format(format);
  set_status(status);
}

void Reply::set_reply(Format format, std::string data) {
  set_format_status(format, Ok);
  pylon_internal::fill_body(*mutable_body(), format, std::move(data));
}

void Reply::set_reply_text(std::string text) { set_reply(Text, std::move(text)); }

void Reply::set_reply_json(std::string text) { set_reply(Json, std::move(text)); }

void Reply::set_reply_xml(std::string text) { set_reply(Xml, std::move(text)); }

void Reply::set_reply_text(const google::protobuf::Message& content) {
  set_reply(Text, content.DebugString());
}

void Reply::set_reply_json(const google::protobuf::Message& content) {
  set_reply(Json, to_json(content, tansy::TraceLevel::error));
}

void Reply::set_reply_proto(const google::protobuf::Message& content, Format format) {
  auto bytes = to_binary(content, tansy::TraceLevel::error);
  set_format_status(format, Ok);
  mutable_body()->set_bin(std::move(bytes));
}

void Reply::set_reply_file(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) {
    throw MessageException(NotFound, file.string() + " does not exist");
  }
  std::ifstream in(file, std::ios::binary);
  auto content = pylon_internal::read_to_end(in);
  if (!content) throw MessageException(InternalServerError, file.string() + " cannot be read");
  set_reply(pylon_internal::to_format_from_path(file), std::move(*content));
}

Status Reply::status() const {
  return message() ? pylon_internal::status_of(*message()) : UnknownStatus;
}

std::string Reply::status_message() const {
  if (!message()) return {};
  return message()->has_call() ? message()->call().result().status_message()
                               : message()->response().status_message();
}

bool Reply::good() const {
  if (!message()) return false;
  const bool has_status = message()->has_response() || message()->call().has_result();
  return !has_status || Succeeded(status());
}

}  // namespace pylon
