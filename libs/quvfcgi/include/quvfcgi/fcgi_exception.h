#pragma once

#include <optional>
#include <stdexcept>
#include <string>

/// The reason phrase, or "Unknown status code".
const char* HttpStatusMessageFromCode(unsigned code);

/// Ends a request with an HTTP status. The service's request handler turns it into the response.
class FcgiException : public std::runtime_error {
 public:
  explicit FcgiException(int status) : FcgiException(status, HttpStatusMessageFromCode(status)) {}
  FcgiException(int status, const std::string& message) : runtime_error(message), status(status) {}

  [[gnu::format(printf, 2, 3)]] static FcgiException Format(int status, const char* format, ...);
  static FcgiException NotModified(std::optional<std::string> etag);

  int status;
  std::optional<std::string> etag;
};
