#pragma once

#include <pylon/exceptions.h>
#include <tansy/log.h>

#include <memory>
#include <string_view>

namespace pylon {

/// Logs the text through the provider and throws it as a MessageException with the status.
[[noreturn]] inline void refuse(const std::shared_ptr<tansy::Provider>& provider, Status status,
                                std::string_view text,
                                tansy::TraceLevel level = tansy::TraceLevel::error,
                                tansy::SourceLine source = tansy::here()) {
  throw MessageException(status, tansy::trace(provider, level, source, text));
}

}  // namespace pylon
