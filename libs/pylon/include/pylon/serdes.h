#pragma once

#include <google/protobuf/message.h>
#include <pylon/exceptions.h>
#include <pylon/format.pb.h>

#include <string>

// Schema messages to and from the encodings of a body. Every failure is logged at the level that
// the caller gives, then thrown as `SerdesException`. A failed parse leaves its target undefined.
namespace pylon {

/// What a JSON parse does with a field that the message type does not define.
enum class IgnoreUnknownFields { Ignore, Reject };

/// Indented JSON with lowerCamelCase names, enumerators by name and default values included.
std::string to_json(const google::protobuf::Message& message, tansy::TraceLevel level);
void to_json(const google::protobuf::Message& message, std::string* out, tansy::TraceLevel level);

/// The protobuf binary encoding.
std::string to_binary(const google::protobuf::Message& message, tansy::TraceLevel level);

/// JSON for `Json` and `Any`, binary for `Proto` and `Bin`, one line of debug text for `Text`.
/// Any other format fails.
std::string serialize_to(Format format, const google::protobuf::Message& message,
                         tansy::TraceLevel level);

/// Replaces the target with the message in a JSON text.
void from_json(const std::string& text, google::protobuf::Message& target, tansy::TraceLevel level,
               IgnoreUnknownFields unknown_fields);

/// Replaces the target with the message in a binary encoding. No bytes are an empty message.
void from_binary(const std::string& bytes, google::protobuf::Message& target,
                 tansy::TraceLevel level);

/// Parses a text whose encoding is not certain, trying the preferred one first, and returns the
/// one that worked: `Json` or `Proto`. Logs nothing, and throws the preferred encoding's failure.
Format deserialize(const std::string& text, google::protobuf::Message& target,
                   IgnoreUnknownFields unknown_fields, Format preferred);

}  // namespace pylon
