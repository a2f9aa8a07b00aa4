#include "route/node_editor.h"

#include <pylon/serdes.h>
#include <tansy/parse.h>

#include <map>
#include <set>

namespace nusa {
namespace {

using google::protobuf::EnumValueDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

/// The parameters of each kind of node. Each sets the field of its name.
const std::map<std::string, std::set<std::string>> parameters_of_kind = {
    {"Server",
     {"name", "status", "error", "firmwareVersion", "fw_rev", "hardwareVersion", "hw_rev", "port",
      "networkId", "channel", "pv3"}},
    {"Client",
     {"name", "status", "error", "firmwareVersion", "fw_rev", "hardwareVersion", "hw_rev"}},
    {"Display", {"name", "status", "frameSelect", "error", "subtype", "displayBlanked"}},
    {"Module",
     {"uuid", "hwId", "status", "linearAddr", "nodeAddr", "assyAddr", "assyId", "fw_rev",
      "font_rev", "error", "backup_comms"}},
    {"Direct", {"name", "status", "error", "port", "pv3"}},
};

/// A radio's versions also go by the names that a module has for them.
const std::map<std::string, std::string> radio_aliases = {{"fw_rev", "firmwareVersion"},
                                                          {"hw_rev", "hardwareVersion"}};

/// The statuses after this one belong to a price update, not to a node.
constexpr int last_node_status = command_blank;

Message& content_of(ChildTypes& node) {
  const auto* field = node.GetDescriptor()->FindFieldByNumber(node.types_case());
  return *node.GetReflection()->MutableMessage(&node, field);
}

const FieldDescriptor* field_for(const Message& content, const std::string& parameter) {
  const auto& kind = *content.GetDescriptor();
  const auto parameters = parameters_of_kind.find(kind.name());
  if (parameters == parameters_of_kind.end() || !parameters->second.contains(parameter)) {
    return nullptr;
  }
  const FieldDescriptor* field = kind.FindFieldByName(parameter);
  return field ? field : kind.FindFieldByName(radio_aliases.at(parameter));
}

/// By name or by number; 0 for any other text.
int enumerator_of(const FieldDescriptor& field, const std::string& text) {
  for (int number = 1; number <= last_node_status; ++number) {
    const EnumValueDescriptor* value = field.enum_type()->FindValueByNumber(number);
    if (value && (text == value->name() || text == std::to_string(number))) return number;
  }
  return 0;
}

bool set_frame_select(Display& display, const std::string& json) try {
  Display parsed;
  pylon::from_json("{\"frameSelect\":" + json + "}", parsed, tansy::TraceLevel::off,
                   pylon::IgnoreUnknownFields::Reject);
  *display.mutable_frameselect() = parsed.frameselect();
  return true;
} catch (const pylon::SerdesException&) {
  return false;
}

bool set_field(Message& content, const FieldDescriptor& field, const std::string& text) {
  const auto& reflection = *content.GetReflection();
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_STRING:
      reflection.SetString(&content, &field, text);
      return true;
    case FieldDescriptor::CPPTYPE_ENUM:
      reflection.SetEnumValue(&content, &field, enumerator_of(field, text));
      return true;
    case FieldDescriptor::CPPTYPE_BOOL: {
      const bool value = text == "true" || text == "1";
      if (!value && text != "false" && text != "0") return false;
      reflection.SetBool(&content, &field, value);
      return true;
    }
    case FieldDescriptor::CPPTYPE_INT32: {
      std::int32_t value = 0;
      if (!tansy::try_parse_prefix(text, &value)) return false;
      reflection.SetInt32(&content, &field, value);
      return true;
    }
    default:  // The only list that may be set.
      return set_frame_select(dynamic_cast<Display&>(content), text);
  }
}

}  // namespace

std::optional<std::string> edit_node(pv5controller::NodeList& tree,
                                     const ModifyChildTypeMsg& request) {
  const auto place = find_place(pv5controller::walk_tree(tree), request.child_uuid());
  if (!place) return "UUID not found: " + request.child_uuid();
  Message& content = content_of(*place->node);
  const FieldDescriptor* field = field_for(content, request.parameter_name());
  if (field && set_field(content, *field, request.parameter_value())) return std::nullopt;
  return "Invalid parameter name or value for " + content.GetDescriptor()->name() + ": " +
         request.parameter_name();
}

}  // namespace nusa
