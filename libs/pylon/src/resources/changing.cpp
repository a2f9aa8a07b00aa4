#include <pylon/formats.h>
#include <pylon/refuse.h>
#include <pylon/resource_params.h>
#include <pylon/resources/message_resource.h>
#include <tansy/log.h>

#include <algorithm>

#include "resources/value_text.h"

namespace pylon {
namespace {

using tansy::cat;
using tansy::here;
using tansy::TraceLevel;

/// The format may be given by a MIME type, an extension or its own name.
Format expected_etag_format(const Resource::Params& params) {
  const std::string text = params->get(expected_etag_format_param, "json");
  const Format format = pylon_internal::to_format(text);
  Format named = Unknown;
  return format == Unknown && Format_Parse(text, &named) ? named : format;
}

}  // namespace

std::vector<Format> MessageResource::writeable_formats() const { return {Json, Proto, Bin}; }

void MessageResource::set_message(const AnyMessage* value) {
  const std::scoped_lock lock(mutex_);
  save(nullptr, value, SaveMode::Change);
}

void MessageResource::modify_message(const std::function<void(AnyMessage&)>& change,
                                     const Params& params) {
  const std::scoped_lock lock(mutex_);
  const Value value = load_or_refuse(params, 0);
  if (!value) {
    throw Exception(
        tansy::trace_error(provider(), here(), "cannot modify ", path_, "; it doesn't exist"));
  }
  change(*value);
  save(params, value.get(), SaveMode::Change);
}

void MessageResource::write(const Params& params, Format format, const std::string& text,
                            WritePolicy policy) {
  const std::scoped_lock lock(mutex_);
  check_policy(params, policy);
  check_etag(params, format, "write");
  try {
    save(params, parse_body(params, format, text).get(), SaveMode::Change);
  } catch (const MessageException&) {
    throw;
  } catch (const std::exception& error) {
    refuse(provider(), InternalServerError,
           cat("failed to write ", path_text(params), "; ", error.what()));
  }
}

void MessageResource::erase(const Params& params) {
  const std::scoped_lock lock(mutex_);
  check_etag(params, expected_etag_format(params), "erase");
  save(params, nullptr, SaveMode::Change);
}

void MessageResource::check_policy(const Params& params, WritePolicy policy) const {
  const auto conflict = [&](std::string_view reason) {
    refuse(provider(), BadRequest, cat("failed to write ", path_text(params), "; ", reason));
  };
  if (policy == WritePolicy::CreateOnly && store_->exists(0)) {
    conflict("asked to create it but it already exists");
  }
  if (policy == WritePolicy::UpdateOnly && !store_->exists(0)) {
    conflict("asked to update it but it does not exist");
  }
}

void MessageResource::check_etag(const Params& params, Format format,
                                 std::string_view action) const {
  if (!params->has(expected_etag_param)) return;
  if (params->get(expected_etag_param, "") == current_etag(format)) return;
  refuse(provider(), PreconditionFailed,
         cat("failed to ", action, " ", path_text(params), "; resource changed since last request"),
         TraceLevel::debug);
}

MessageResource::Value MessageResource::parse_body(const Params& params, Format format,
                                                   const std::string& text) const {
  if (std::ranges::count(writeable_formats(), format) == 0) {
    refuse(provider(), UnsupportedMediaType,
           cat("unsupported format: ", Format_Name(format), " intended for ", path_text(params)));
  }
  const bool hidden = is_hidden(params);
  const TraceLevel level = hidden ? TraceLevel::off : TraceLevel::error;
  Value value(prototype_.New());
  try {
    if (format == Json) {
      from_json(text, *value, level, unknown_fields());
    } else {
      from_binary(text, *value, level);
    }
  } catch (const SerdesException& error) {
    refuse(provider(), BadRequest,
           cat("cannot deserialize from format ", Format_Name(format == Json ? Json : Proto),
               " intended for ", path_text(params), "; ",
               (hidden ? pylon_internal::without_input(error) : error).what()));
  }
  return value;
}

}  // namespace pylon
