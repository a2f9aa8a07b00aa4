#pragma once

#include <pylon/status.pb.h>
#include <tansy/trace_level.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace pylon {

/// The base of every failure that the messaging framework throws.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

/// A failure that a server answers with the given status, the text being the status message.
class MessageException : public Exception {
 public:
  MessageException(Status status, const std::string& message,
                   tansy::TraceLevel level = tansy::TraceLevel::error)
      : Exception(message), status_(status), level_(level) {}

  [[nodiscard]] Status status() const { return status_; }
  /// The level at which the failure is worth logging.
  [[nodiscard]] tansy::TraceLevel level() const { return level_; }

 private:
  Status status_;
  tansy::TraceLevel level_;
};

/// A message could not be rendered or parsed.
class SerdesException : public Exception {
 public:
  explicit SerdesException(const std::string& message, std::string detail = {})
      : Exception(message), detail_(std::move(detail)) {}

  /// The input that did not parse, if any. It may hold secrets.
  [[nodiscard]] const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

/// The work queue refused a resource's deferred work.
class OverloadedException : public Exception {
 public:
  using Exception::Exception;
};

/// A resource's validator refused a document.
class ValidateException : public Exception {
 public:
  explicit ValidateException(const std::string& message,
                             tansy::TraceLevel level = tansy::TraceLevel::error)
      : Exception(message), level_(level) {}

  /// The level at which the refusal is worth logging.
  [[nodiscard]] tansy::TraceLevel level() const { return level_; }

 private:
  tansy::TraceLevel level_;
};

}  // namespace pylon
