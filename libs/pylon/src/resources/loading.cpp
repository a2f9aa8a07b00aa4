#include <pylon/formats.h>
#include <pylon/refuse.h>
#include <pylon/resources/message_resource.h>
#include <pylon/route_pattern.h>
#include <tansy/files.h>
#include <tansy/log.h>
#include <tansy/parse.h>

#include "resources/value_text.h"

namespace pylon {
namespace {

using tansy::cat;
using tansy::here;

std::uint32_t directory_number_of(const std::filesystem::path& path) {
  std::uint32_t number = 0;
  return tansy::try_parse_prefix(path.parent_path().filename().string(), &number) ? number : 0;
}

}  // namespace

MessageResource::MessageResource(const std::filesystem::path& path, Behavior behaviors,
                                 const AnyMessage& prototype,
                                 pylon_internal::AnyStore::Maker make_store, Callbacks callbacks)
    : ResourceBase(tansy::trim_alphanumeric(path.filename().string()), behaviors),
      store_(make_store(path, provider())),
      path_(path.string()),
      name_(tansy::filename_without_extension(path_)),
      directory_number_(directory_number_of(path)),
      prototype_(prototype),
      callbacks_(std::move(callbacks)) {
  if (!store_->exists(0)) {
    save_default();
    return;
  }
  check_stored_value();
  if (has_behavior(ForceDefaultFormat)) set_underlying_format(Json);
}

void MessageResource::check_stored_value() try {
  const auto text = store_->read(0);
  if (!text) return;
  const auto [value, format] = parse_stored(*text, Any);
  underlying_format_ = format;
  if (callbacks_.validator) {
    callbacks_.validator(*value, {nullptr, directory_number_, provider(), /*is_change=*/false});
  }
} catch (const ValidateException& error) {
  tansy::log(provider(), error.level(), here(),
             cat("verification failed on ", path_, "; ", error.what()));
  throw;
} catch (const SerdesException& error) {
  tansy::log_error(provider(), here(), "corrupt file ", path_, "; ", error.what());
  throw;
} catch (const std::exception& error) {
  tansy::log_error(provider(), here(), "failed to load ", path_, "; ", error.what());
  throw;
} catch (...) {
  tansy::log_error(provider(), here(), "unexpected error loading ", path_);
  throw;
}

void MessageResource::save_default() {
  const Value value = callbacks_.make_default ? callbacks_.make_default() : nullptr;
  if (!value) return;
  tansy::log_debug(provider(), here(), "saving default for ", path_);
  save(nullptr, value.get(), SaveMode::Default);
}

// A store that cannot be read may hold a perfectly good value, so the default never stands in for
// it: the next save would write that default over the real thing.
MessageResource::Value MessageResource::load(std::int64_t revision) const noexcept {
  try {
    return value_of(store_->read(revision), revision);
  } catch (...) {
    log_load_failure();
    return nullptr;
  }
}

MessageResource::Value MessageResource::load_or_refuse(const Params& params,
                                                       std::int64_t revision) const {
  try {
    return value_of(store_->read(revision), revision);
  } catch (const std::exception& error) {
    refuse(provider(), InternalServerError,
           cat("failed to read ", path_text(params), "; ", error.what()));
  }
}

MessageResource::Value MessageResource::value_of(const std::optional<std::string>& text,
                                                 std::int64_t revision) const {
  try {
    if (text) return parse_stored(*text, underlying_format_).first;
  } catch (...) {
    log_load_failure();
  }
  return revision == 0 ? default_value() : nullptr;
}

MessageResource::Value MessageResource::default_value() const noexcept {
  try {
    return callbacks_.make_default ? callbacks_.make_default() : nullptr;
  } catch (...) {
    tansy::log_error(provider(), here(), "resource: ", path_, ", get default value threw");
    return nullptr;
  }
}

std::pair<MessageResource::Value, Format> MessageResource::parse_stored(const std::string& text,
                                                                        Format preferred) const {
  const Value value(prototype_.New());
  try {
    return {value, deserialize(text, *value, unknown_fields(), preferred)};
  } catch (const SerdesException& error) {
    throw is_hidden(nullptr) ? pylon_internal::without_input(error) : error;
  }
}

// Only for use in a catch block.
void MessageResource::log_load_failure() const {
  try {
    throw;
  } catch (const std::runtime_error& error) {
    tansy::log_error(provider(), here(), "resource: ", path_, ", caught ", error.what());
  } catch (...) {
    tansy::log_error(provider(), here(), "resource: ", path_, ", caught unknown error");
  }
}

std::string MessageResource::path_text(const Params& params) const {
  return params ? params->get(path_param, path_) : path_;
}

bool MessageResource::is_hidden(const Params& params) const {
  return pylon_internal::hidden_payload(path_) || pylon_internal::hidden_payload(path_text(params));
}

IgnoreUnknownFields MessageResource::unknown_fields() const {
  return has_behavior(AcceptUnknownFields) ? IgnoreUnknownFields::Ignore
                                           : IgnoreUnknownFields::Reject;
}

}  // namespace pylon
