#include "options.h"

#include <tansy/uri.h>

#include "endpoints.h"

namespace tool {
namespace {

constexpr int default_timeout_seconds = 3;

}  // namespace

Option<std::string> bind_option() {
  auto option = plain_bind_option();
  if (relay_exists()) option.default_value(relay_url_uri()->to_string());
  return option;
}

Option<std::string> plain_bind_option() { return {"bind", "bind to the specified url"}; }

Option<std::string> path_option() {
  return Option<std::string>("path", "route[?format]").positional().required();
}

Option<tansy::Duration> timeout_option() {
  return Option<tansy::Duration>("timeout", "timeout setting; iso8601 duration string")
      .default_value(tansy::Seconds(default_timeout_seconds));
}

Option<std::string> etag_option() { return {"etag", "the hash provided by a prior get"}; }

Option<void> verbose_option() {
  return {"verbose", 'v', "display extra info if possible including params, etc."};
}

Option<std::string> data_option() {
  return Option<std::string>("data", "data to send").positional();
}

Option<std::string> file_option() { return {"file", "file to send"}; }

Option<std::string> save_option() { return {"save", "save the body of the reply to this path"}; }

std::optional<std::string> find_text(const ArgCollection& arguments, std::string_view name) {
  if (!arguments.has(name)) return std::nullopt;
  return arguments.get(name).as<std::string>();
}

}  // namespace tool
