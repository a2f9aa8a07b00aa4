#include <pylon/formats.h>
#include <pylon/message.h>

#include <utility>

#include "utf8.h"

namespace pylon {

bool Succeeded(const std::shared_ptr<Message>& message) {
  return message && Succeeded(pylon_internal::status_of(*message));
}

namespace pylon_internal {

const Head* find_head(const Message& message) {
  switch (message.type_case()) {
    case Message::kGet:
      return &message.get().head();
    case Message::kPut:
      return &message.put().head();
    case Message::kPost:
      return &message.post().head();
    case Message::kDel:
      return &message.del().head();
    case Message::kResponse:
      return &message.response().head();
    case Message::kHead:
      return &message.head();
    default:
      return nullptr;
  }
}

Head* find_mutable_head(Message& message) {
  switch (message.type_case()) {
    case Message::kGet:
      return message.mutable_get()->mutable_head();
    case Message::kPut:
      return message.mutable_put()->mutable_head();
    case Message::kPost:
      return message.mutable_post()->mutable_head();
    case Message::kDel:
      return message.mutable_del()->mutable_head();
    case Message::kResponse:
      return message.mutable_response()->mutable_head();
    case Message::kHead:
      return message.mutable_head();
    default:
      return nullptr;
  }
}

const Body* find_body(const Message& message) {
  if (message.put().has_body()) return &message.put().body();
  if (message.post().has_body()) return &message.post().body();
  if (message.response().has_body()) return &message.response().body();
  return nullptr;
}

const std::string& content_of(const Body& body) { return body.has_bin() ? body.bin() : body.txt(); }

Status status_of(const Message& message) {
  return message.has_call() ? message.call().result().status() : message.response().status();
}

void fill_body(Body& body, Format format, std::string data) {
  if (!is_binary_format(format) && is_valid_utf8(data)) {
    body.set_txt(std::move(data));
  } else {
    body.set_bin(std::move(data));
  }
}

}  // namespace pylon_internal
}  // namespace pylon
