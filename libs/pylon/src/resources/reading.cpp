#include <pylon/formats.h>
#include <pylon/refuse.h>
#include <pylon/resource_params.h>
#include <pylon/resources/message_resource.h>
#include <tansy/log.h>
#include <tansy/md5.h>

#include <algorithm>

namespace pylon {
namespace {

using tansy::cat;
using tansy::here;
using tansy::TraceLevel;

Format effective(Format format) { return format == Any ? Json : format; }

std::int64_t revision_of(const Resource::Params& params) {
  return params->get(revision_param, std::int64_t{0});
}

}  // namespace

std::vector<Format> MessageResource::readable_formats() const {
  return {Json, Proto, Bin, Text, Any};
}

MessageResource::Value MessageResource::get_message(std::int64_t revision) const {
  const std::scoped_lock lock(mutex_);
  return load(revision);
}

bool MessageResource::has_value() const { return get_message(0) != nullptr; }

std::pair<std::string, Format> MessageResource::read(const Params& params, Format format) const {
  const std::int64_t revision = revision_of(params);
  const auto failure = [&](std::string_view reason) {
    return cat("failed to read ", path_text(params), "; ", reason);
  };
  format = effective(format);

  const std::scoped_lock lock(mutex_);
  const Value value = load_or_refuse(params, revision);
  if (!value) refuse(provider(), NotFound, failure("does not exist"));
  try {
    params->set(filename_param, name_ + to_extension(format));
    std::string text = serialize_to(format, *value, TraceLevel::error);
    params->set(calculated_etag_param, cached_etag(format, text));
    return {std::move(text), format};
  } catch (const std::exception& error) {
    refuse(provider(), InternalServerError, failure(error.what()));
  }
}

bool MessageResource::exists(const Params& params) const {
  const std::int64_t revision = revision_of(params);
  const std::scoped_lock lock(mutex_);
  return store_->exists(revision);
}

bool MessageResource::exists(std::int64_t revision) const {
  const std::scoped_lock lock(mutex_);
  try {
    return store_->exists(revision);
  } catch (const MessageException& error) {
    if (error.status() == NotFound) return false;
    throw;
  }
}

std::pair<std::string, Format> MessageResource::etag(const Params& /*params*/,
                                                     Format format) const {
  format = effective(format);
  if (std::ranges::count(readable_formats(), format) == 0) {
    refuse(provider(), UnsupportedMediaType,
           cat("; etag, unsupported format: ", Format_Name(format), " intended for ", path_));
  }
  const std::scoped_lock lock(mutex_);
  return {current_etag(format), format};
}

const std::string& MessageResource::current_etag(Format format) const {
  if (const std::string& tag = etags_[effective(format)]; !tag.empty()) return tag;
  const Value value = load_or_refuse(nullptr, 0);
  return cached_etag(format, value ? serialize_to(format, *value, TraceLevel::error) : "");
}

const std::string& MessageResource::cached_etag(Format format, const std::string& text) const {
  std::string& tag = etags_[effective(format)];
  const auto warn = [&](std::string_view reason) {
    tansy::log_warn(provider(), here(), "resource: ", path_, ", cannot calc etag; ", reason);
  };
  try {
    if (tag.empty()) tag = tansy::md5_hash_string(text);
  } catch (const std::exception& error) {
    warn(error.what());
  } catch (...) {
    warn("unknown reason");
  }
  return tag;
}

}  // namespace pylon
