#pragma once

#include <pylon/client.h>
#include <pylon/subsystem.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "options.h"

namespace tool {

/// A client for whatever `resolve_endpoint` makes of the value. A subsystem must exist.
std::shared_ptr<pylon::Client> connect_to(const std::string& value, unsigned int retries);

/// What an operation needs to send a request to the service that "bind" names.
struct Connection {
  explicit Connection(const ArgCollection& arguments);

  /// Sends the option's value under that header, if the option was given.
  void copy_header(const ArgCollection& arguments, std::string_view option,
                   std::string_view header);

  pylon::ZmqSubsystem subsystem;
  std::shared_ptr<pylon::Client> client;
  tansy::Duration timeout;
  pylon::Headers headers;
};

/// Sets the size of a file and, unless the path it is sent to names a format, its type. Throws
/// std::filesystem::filesystem_error when it is no regular file.
void describe_file(const std::filesystem::path& file, std::string_view path,
                   tansy::Dictionary& headers);

}  // namespace tool
