#pragma once

#include <pylon/exceptions.h>
#include <pylon/message.pb.h>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace pylon::pylon_internal {

/// A view of one shared message that hides which kind of message it is.
///
/// A call, and a message of no kind, has no head; only a put, a post and a response have a body.
/// Asking for a part that is not there throws `Exception`. An envelope may also hold no message
/// at all: it then has no format, path, headers or parameters, and its setters throw.
class Envelope {
 public:
  Envelope() = default;
  explicit Envelope(std::shared_ptr<Message> message) : message_(std::move(message)) {}
  Envelope(const Envelope&) = default;
  Envelope(Envelope&&) = default;
  Envelope& operator=(const Envelope&) = default;
  Envelope& operator=(Envelope&&) = default;
  virtual ~Envelope() = default;

  /// The message itself; null when there is none.
  [[nodiscard]] const std::shared_ptr<Message>& message() const { return message_; }

  [[nodiscard]] const Head& head() const;
  /// The head for writing, created when absent.
  Head* mutable_head();

  /// The body. An absent one reads as empty in a response, and throws in a put or a post.
  [[nodiscard]] const Body& body() const;
  /// The body for writing. An absent one is created in a response, and throws in a put or a post.
  Body* mutable_body();

  /// Whether there is a body that holds bytes or text, so that `data` will not throw.
  [[nodiscard]] bool has_data() const;
  /// The body's bytes or text.
  [[nodiscard]] const std::string& data() const;
  /// Whether there is a body and it holds bytes. Never throws.
  [[nodiscard]] bool is_binary() const;

  /// The head's path; empty, after a warning, for a kind that has no head.
  [[nodiscard]] const std::string& path() const;
  [[nodiscard]] Format format() const;
  [[nodiscard]] bool is(Format wanted) const { return format() == wanted; }

  /// Header names match in any letter case, and the first match counts.
  [[nodiscard]] bool has_header(std::string_view name) const;
  [[nodiscard]] std::string header(std::string_view name, std::string_view fallback = {}) const;
  void set_header(std::string_view name, std::string_view value);
  /// Removes the first header of exactly this name; the last header takes its place.
  void clr_header(std::string_view name);

  /// Parameter names match like header names. Values are URI-decoded on reading (the fallback
  /// too) and encoded on writing.
  [[nodiscard]] bool has_param(std::string_view name) const;
  [[nodiscard]] std::string param(std::string_view name, std::string_view fallback = {}) const;
  void set_param(std::string_view name, std::string_view value);

  /// The format that the body's content suggests, whatever the head says.
  [[nodiscard]] Format detect_format() const;
  /// Whether the head names no format and the body looks like JSON.
  [[nodiscard]] bool maybe_json() const;
  /// Whether the head names no format and the body looks like XML.
  [[nodiscard]] bool maybe_xml() const;

  /// Parses the body as protobuf binary or JSON, going by the head's format and then by the
  /// Content-Type header. Throws `SerdesException` when nothing parses.
  template <typename T>
  [[nodiscard]] T into() const {
    T result;
    parse_body(result);
    return result;
  }

  /// Like `into`, but a failure is logged and gives null.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> as() const {
    auto result = std::make_shared<T>();
    return try_parse_body(*result) ? result : nullptr;
  }

  /// Writes the body's data to a file, power-safe. Throws when there is none or the write fails.
  void save(const std::filesystem::path& file) const;

  /// One line for the log, with a long payload cut and a secret one left out.
  [[nodiscard]] std::string to_string() const;

 private:
  void parse_body(google::protobuf::Message& target) const;
  bool try_parse_body(google::protobuf::Message& target) const;

  std::shared_ptr<Message> message_;
};

std::ostream& operator<<(std::ostream& out, const Envelope& envelope);

}  // namespace pylon::pylon_internal
