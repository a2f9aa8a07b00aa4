#include "server/failure.h"

#include <pylon/exceptions.h>
#include <tansy/log.h>

#include "utf8.h"

namespace pylon::pylon_internal {

std::string current_exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

Failure current_failure(const std::shared_ptr<tansy::Provider>& provider) {
  const auto text = replace_invalid_utf8(current_exception_text());
  try {
    throw;
  } catch (const MessageException& error) {
    return {error.status(), text};
  } catch (...) {
    tansy::log_error(provider, tansy::here(), Status_Name(InternalServerError), "; ", text);
    return {InternalServerError, text};
  }
}

}  // namespace pylon::pylon_internal
