#include "log_level_route.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <pylon/refuse.h>

namespace {

std::optional<tansy::TraceLevel> level_in(const std::string& json) {
  google::protobuf::Struct body;
  if (!google::protobuf::util::JsonStringToMessage(json, &body).ok()) return std::nullopt;
  return tansy::parse_trace_level((*body.mutable_fields())["level"].string_value());
}

}  // namespace

void LogLevelRoute::put(pylon::Context& context) {
  const auto level = level_in(std::string(context.request.data()));
  if (!level) pylon::refuse(provider(), pylon::BadRequest, "Invalid log level");
  tansy::set_log_level(*level);
}
