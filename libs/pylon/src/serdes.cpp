#include <google/protobuf/util/json_util.h>
#include <pylon/serdes.h>
#include <tansy/log.h>

#include <utility>

namespace pylon {
namespace {

namespace json = google::protobuf::util;

[[noreturn]] void fail(tansy::TraceLevel level, const std::string& text, std::string detail = {}) {
  throw SerdesException(tansy::trace(level, tansy::here(), text), std::move(detail));
}

Format parse_quietly(Format encoding, const std::string& text, google::protobuf::Message& target,
                     IgnoreUnknownFields unknown_fields) {
  if (encoding == Json) {
    from_json(text, target, tansy::TraceLevel::off, unknown_fields);
  } else {
    from_binary(text, target, tansy::TraceLevel::off);
  }
  return encoding;
}

}  // namespace

void to_json(const google::protobuf::Message& message, std::string* out, tansy::TraceLevel level) {
  json::JsonPrintOptions options;
  options.add_whitespace = true;
  options.always_print_primitive_fields = true;
  const auto status = json::MessageToJsonString(message, out, options);
  if (!status.ok()) fail(level, "failed to serialize to json: " + status.ToString());
}

std::string to_json(const google::protobuf::Message& message, tansy::TraceLevel level) {
  std::string text;
  to_json(message, &text, level);
  return text;
}

std::string to_binary(const google::protobuf::Message& message, tansy::TraceLevel level) {
  std::string bytes;
  if (!message.SerializeToString(&bytes)) {
    fail(level, "failed to serialize to proto; missing required fields");
  }
  return bytes;
}

std::string serialize_to(Format format, const google::protobuf::Message& message,
                         tansy::TraceLevel level) {
  if (format == Json || format == Any) return to_json(message, level);
  if (format == Proto || format == Bin) return to_binary(message, level);
  if (format == Text) return message.ShortDebugString();
  fail(level, "cannot serialize to unsupported format: " + Format_Name(format));
}

void from_json(const std::string& text, google::protobuf::Message& target, tansy::TraceLevel level,
               IgnoreUnknownFields unknown_fields) {
  json::JsonParseOptions options;
  options.ignore_unknown_fields = unknown_fields == IgnoreUnknownFields::Ignore;
  const auto status = json::JsonStringToMessage(text, &target, options);
  if (!status.ok()) fail(level, "failed to deserialize from json: " + status.ToString(), text);
}

void from_binary(const std::string& bytes, google::protobuf::Message& target,
                 tansy::TraceLevel level) {
  if (!target.ParseFromString(bytes)) fail(level, "failed to deserialize protobuf binary", bytes);
}

Format deserialize(const std::string& text, google::protobuf::Message& target,
                   IgnoreUnknownFields unknown_fields, Format preferred) {
  const bool json_first = preferred == Json || preferred == Any;
  try {
    return parse_quietly(json_first ? Json : Proto, text, target, unknown_fields);
  } catch (const SerdesException&) {
    try {
      return parse_quietly(json_first ? Proto : Json, text, target, unknown_fields);
    } catch (...) {
      // The failure of the expected encoding says more about what is wrong.
    }
    throw;
  }
}

}  // namespace pylon
