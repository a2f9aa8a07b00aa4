#include "connection.h"

#include <pylon/formats.h>
#include <pylon/header_names.h>
#include <tansy/dictionary.h>

#include "endpoints.h"

namespace tool {

std::shared_ptr<pylon::Client> connect_to(const std::string& value, unsigned int retries) {
  return pylon::make_client(parse_endpoint(resolve_endpoint(value)), retries,
                            pylon::make_message_factory());
}

Connection::Connection(const ArgCollection& arguments)
    : subsystem(make_settings()),
      client(connect_to(arguments.get("bind").as<std::string>(), pylon::default_retries())),
      timeout(arguments.get("timeout").as<tansy::Duration>()),
      headers(tansy::make_dictionary()) {}

void Connection::copy_header(const ArgCollection& arguments, std::string_view option,
                             std::string_view header) {
  if (const auto value = find_text(arguments, option)) headers->set(header, *value);
}

void describe_file(const std::filesystem::path& file, std::string_view path,
                   tansy::Dictionary& headers) {
  const auto type = pylon::to_mime_type(file);
  if (!type.empty() && !tansy::contains(path, "format=")) {
    headers.set(pylon::content_type_header, type);
  }
  headers.set(pylon::content_length_header, std::uint64_t{std::filesystem::file_size(file)});
}

}  // namespace tool
