#include <pylon/envelope.h>
#include <pylon/formats.h>
#include <pylon/message.h>
#include <tansy/encoding.h>
#include <tansy/files.h>

#include <ostream>

#include "utf8.h"

namespace pylon {
namespace {

using pylon_internal::find_body;
using pylon_internal::find_head;

constexpr std::size_t shown_text_bytes = 1024;
constexpr std::size_t shown_binary_bytes = 100;

// What stands for a body that is too long to show; empty when it can be shown whole.
using Excerpt = std::string (*)(const Body&);

std::string hex_excerpt(std::string_view bytes) {
  return tansy::join_hex(tansy::slurp_bytes(bytes.substr(0, shown_binary_bytes)), ", ", "0x");
}

std::string message_excerpt(const Body& body) {
  if (body.bin().size() > shown_binary_bytes) return hex_excerpt(body.bin());
  if (body.txt().size() > shown_text_bytes) return body.txt().substr(0, shown_text_bytes);
  return {};
}

// Routes quote an envelope in status messages, so its text has to stay valid UTF-8.
std::string envelope_excerpt(const Body& body) {
  if (body.has_bin() && body.ByteSizeLong() > shown_binary_bytes) return hex_excerpt(body.bin());
  if (body.txt().size() <= shown_text_bytes) return {};
  return std::string(pylon_internal::cut_between_characters(body.txt(), shown_text_bytes));
}

std::string describe(const Message& message, Excerpt excerpt_of) {
  if (message.has_call()) return message.call().ShortDebugString();
  const auto* head = find_head(message);
  if (head && pylon_internal::hidden_payload(head->path())) return head->ShortDebugString();
  const auto* body = find_body(message);
  const auto excerpt = body ? excerpt_of(*body) : std::string();
  if (excerpt.empty()) return message.ShortDebugString();
  return head->ShortDebugString() + "; " + excerpt + "...";
}

}  // namespace

std::string to_string(const Message& message) {
  // A HEAD request has no payload to hide.
  return message.has_head() ? message.ShortDebugString() : describe(message, message_excerpt);
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << to_string(message);
}

namespace pylon_internal {

std::string Envelope::to_string() const {
  return message_ ? describe(*message_, envelope_excerpt) : std::string();
}

std::ostream& operator<<(std::ostream& out, const Envelope& envelope) {
  return out << envelope.to_string();
}

}  // namespace pylon_internal
}  // namespace pylon
