#include <pylon/envelope.h>
#include <pylon/formats.h>
#include <pylon/header_names.h>
#include <pylon/message.h>
#include <pylon/serdes.h>
#include <tansy/files.h>
#include <tansy/log.h>
#include <tansy/uri.h>

#include "key_values.h"
#include "sniff.h"
#include "utf8.h"

namespace pylon::pylon_internal {
namespace {

[[noreturn]] void fail(std::string_view text, tansy::SourceLine source = tansy::here()) {
  throw Exception(tansy::trace_error(source, text));
}

bool has_entry(const KeyValues& list, std::string_view key) {
  return find_entry(list, key, KeyMatch::any_case) != list.end();
}

bool parses_as(Format format, const std::string& data, google::protobuf::Message& target) {
  if (format == Proto || format == Bin) return target.ParseFromString(data);
  if (format != Json) return false;
  try {
    from_json(data, target, tansy::TraceLevel::off, IgnoreUnknownFields::Reject);
    return true;
  } catch (const SerdesException&) {
    return false;
  }
}

bool parses(const Envelope& envelope, google::protobuf::Message& target) {
  const auto& message = *envelope.message();
  if (!message.has_response() && !find_body(message)) return false;
  const auto& data = content_of(envelope.body());
  if (parses_as(envelope.format(), data, target)) return true;

  auto format = to_format(envelope.header(content_type_header));
  const bool binary = format == Proto || format == Bin;
  if (!binary && envelope.is(Unknown) && looks_like_json(data)) format = Json;
  return parses_as(format, data, target);
}

}  // namespace

const Head& Envelope::head() const {
  const auto* head = message_ ? find_head(*message_) : nullptr;
  if (!head) fail("Envelope::head does not exist");
  return *head;
}

Head* Envelope::mutable_head() {
  auto* head = message_ ? find_mutable_head(*message_) : nullptr;
  if (!head) fail("Envelope::mutable_head does not exist");
  return head;
}

const Body& Envelope::body() const {
  if (message_ && message_->has_response()) return message_->response().body();
  const auto* body = message_ ? find_body(*message_) : nullptr;
  if (!body) fail("Envelope::body does not exist");
  return *body;
}

Body* Envelope::mutable_body() {
  if (message_) {
    if (message_->has_response()) return message_->mutable_response()->mutable_body();
    if (message_->put().has_body()) return message_->mutable_put()->mutable_body();
    if (message_->post().has_body()) return message_->mutable_post()->mutable_body();
  }
  fail("Envelope::mutable_body does not exist");
}

bool Envelope::has_data() const {
  const auto* body = message_ ? find_body(*message_) : nullptr;
  return body && body->content_case() != Body::CONTENT_NOT_SET;
}

const std::string& Envelope::data() const {
  if (!message_ || body().content_case() == Body::CONTENT_NOT_SET) {
    fail("Envelope::data does not exist");
  }
  return content_of(body());
}

bool Envelope::is_binary() const { return has_data() && body().has_bin(); }

const std::string& Envelope::path() const {
  if (message_) {
    if (const auto* head = find_head(*message_)) return head->path();
    tansy::log_warn(tansy::here(),
                    "pylon envelope unknown msg type: ", message_->ShortDebugString());
  }
  return Head::default_instance().path();
}

Format Envelope::format() const { return message_ ? head().format() : Unknown; }

bool Envelope::has_header(std::string_view name) const {
  return message_ && has_entry(head().headers(), name);
}

std::string Envelope::header(std::string_view name, std::string_view fallback) const {
  return std::string(message_ ? entry_value(head().headers(), name, KeyMatch::any_case, fallback)
                              : fallback);
}

void Envelope::set_header(std::string_view name, std::string_view value) {
  if (!message_) fail("Envelope::set_header, envelope not initialized");
  // Routes echo decoded parameters, which can hold any byte.
  set_entry(*mutable_head()->mutable_headers(), replace_invalid_utf8(name), KeyMatch::any_case,
            replace_invalid_utf8(value));
}

void Envelope::clr_header(std::string_view name) {
  if (!message_) return;
  const auto& headers = head().headers();
  const auto entry = find_entry(headers, name, KeyMatch::exact);
  if (entry == headers.end()) return;
  auto* list = mutable_head()->mutable_headers();
  list->SwapElements(static_cast<int>(entry - headers.begin()), list->size() - 1);
  list->RemoveLast();
}

bool Envelope::has_param(std::string_view name) const {
  return message_ && has_entry(head().params(), name);
}

std::string Envelope::param(std::string_view name, std::string_view fallback) const {
  return tansy::decode_uri_component(
      message_ ? entry_value(head().params(), name, KeyMatch::any_case, fallback) : fallback, true);
}

void Envelope::set_param(std::string_view name, std::string_view value) {
  if (!message_) fail("Envelope::set_param, envelope not initialized");
  set_entry(*mutable_head()->mutable_params(), name, KeyMatch::any_case,
            tansy::encode_uri_component(value, true));
}

Format Envelope::detect_format() const { return message_ ? sniff_format(data()) : Bin; }

bool Envelope::maybe_json() const { return is(Unknown) && looks_like_json(data()); }

bool Envelope::maybe_xml() const { return is(Unknown) && looks_like_xml(data()); }

void Envelope::parse_body(google::protobuf::Message& target) const {
  if (message_ && parses(*this, target)) return;
  const auto failure = "envelope.into<" + target.GetTypeName() + "> parse failed";
  throw SerdesException(message_ ? failure + ": " + to_string() : failure);
}

bool Envelope::try_parse_body(google::protobuf::Message& target) const {
  try {
    parse_body(target);
    return true;
  } catch (const Exception& error) {
    tansy::log_error(tansy::here(), "envelope.as<T> not possible: ", error.what());
    return false;
  }
}

void Envelope::save(const std::filesystem::path& file) const {
  if (!message_) fail("Envelope::save, not initialized");
  if (!message_->has_put() && !message_->has_post() && !message_->has_response()) {
    fail("Envelope::save, message has no body");
  }
  tansy::powersafe_write(file, data());
}

}  // namespace pylon::pylon_internal
