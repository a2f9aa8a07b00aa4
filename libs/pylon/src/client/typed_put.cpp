#include <pylon/client.h>
#include <pylon/formats.h>
#include <pylon/header_names.h>
#include <pylon/path_text.h>
#include <pylon/publisher.h>
#include <pylon/serdes.h>

#include <utility>

namespace pylon {
namespace {

// A rendered message, and a path whose query tells the receiver its format.
struct TypedPut {
  std::string path;
  std::string body;
};

TypedPut render(std::string_view path, const google::protobuf::Message& content) {
  TypedPut result{.path = std::string(path), .body = {}};
  const auto name = pylon_internal::insert_query(result.path, format_param, "proto").first;
  result.body = serialize_to(pylon_internal::to_format(name), content, tansy::TraceLevel::error);
  return result;
}

}  // namespace

std::shared_ptr<const Reply> Client::put_from(std::string_view path,
                                              const google::protobuf::Message& content,
                                              const Headers& headers,
                                              const tansy::Duration& timeout) {
  auto typed = render(path, content);
  return put(typed.path, std::move(typed.body), headers, timeout);
}

std::shared_ptr<const Reply> Publisher::put_from(std::string_view path,
                                                 const google::protobuf::Message& content,
                                                 const Headers& headers) {
  auto typed = render(path, content);
  return put(typed.path, std::move(typed.body), headers);
}

}  // namespace pylon
