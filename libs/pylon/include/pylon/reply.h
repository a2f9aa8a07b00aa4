#pragma once

#include <pylon/envelope.h>
#include <pylon/message.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace pylon {

/// The answer to a request: filled by a route, read by the caller of a client.
///
/// Every setter first turns the message into a response, and throws `Exception` when there is no
/// message. Those that set a body also set its format and the status 200.
class Reply : public pylon_internal::Envelope {
 public:
  using Envelope::Envelope;

  void set_status(Status status);
  /// Bytes that are not valid UTF-8 are stored as "?", so that the reply stays parseable.
  void set_status_message(std::string_view text);
  void set_format_status(Format format, Status status);

  /// Answers with data that is already in the given format.
  void set_reply(Format format, std::string data);
  void set_reply_text(std::string text);
  void set_reply_json(std::string text);
  void set_reply_xml(std::string text);

  /// Answers with a message's multi-line debug text.
  void set_reply_text(const google::protobuf::Message& content);
  /// Throws `SerdesException` when the message cannot be rendered.
  void set_reply_json(const google::protobuf::Message& content);
  /// Answers with a message's binary encoding, labelled with the given format.
  void set_reply_proto(const google::protobuf::Message& content, Format format = Proto);

  /// Answers with a file, whose name gives the format. Throws `MessageException`, leaving the
  /// reply as it was, when the file is missing (404) or cannot be read (500).
  void set_reply_file(const std::filesystem::path& file);

  /// The status of a response or of a call's result; `UnknownStatus` for anything else.
  [[nodiscard]] Status status() const;
  [[nodiscard]] std::string status_message() const;

  /// False when there is no message, or when it carries a status outside 200 to 299.
  [[nodiscard]] bool good() const;
  [[nodiscard]] bool bad() const { return !good(); }

 private:
  Response& response();
};

}  // namespace pylon
