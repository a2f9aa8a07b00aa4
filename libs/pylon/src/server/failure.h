#pragma once

#include <pylon/status.pb.h>
#include <tansy/provider.h>

#include <memory>
#include <string>

namespace pylon::pylon_internal {

/// The text of the exception that is being handled, whatever its type.
[[nodiscard]] std::string current_exception_text();

struct Failure {
  Status status;
  /// Valid UTF-8, whatever the exception quoted.
  std::string text;
};

/// What to answer for the exception that is being handled: a MessageException names its own
/// status, and anything else is logged and gives 500.
[[nodiscard]] Failure current_failure(const std::shared_ptr<tansy::Provider>& provider);

}  // namespace pylon::pylon_internal
