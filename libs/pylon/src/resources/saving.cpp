#include <pylon/async_callback.h>
#include <pylon/refuse.h>
#include <pylon/resources/message_resource.h>
#include <tansy/log.h>

#include "resources/value_text.h"

namespace pylon {
namespace {

using tansy::cat;
using tansy::here;
using tansy::TraceLevel;

std::shared_ptr<google::protobuf::Message> copy_of(const google::protobuf::Message* value) {
  if (!value) return nullptr;
  std::shared_ptr<google::protobuf::Message> copy(value->New());
  copy->CopyFrom(*value);
  return copy;
}

}  // namespace

void MessageResource::set_underlying_format(Format format) {
  const auto refusal = [&](std::string_view reason) {
    return Exception(tansy::trace_error(provider(), here(), "cannot set underlying format to ",
                                        Format_Name(format), reason));
  };
  if (format != Json && format != Proto) throw refusal("");

  const std::scoped_lock lock(mutex_);
  if (format == underlying_format_) return;
  if (format != Json && has_behavior(ForceDefaultFormat)) {
    throw refusal(" when Behavior::ForceDefaultFormat is set");
  }
  const Format previous = std::exchange(underlying_format_, format);
  try {
    if (const Value value = load(0)) save(nullptr, value.get(), SaveMode::Rewrite);
  } catch (...) {
    underlying_format_ = previous;
    throw;
  }
}

void MessageResource::save(const Params& params, const AnyMessage* value, SaveMode mode) {
  if (value && mode != SaveMode::Rewrite && callbacks_.validator) validate(params, *value, mode);
  try {
    // The callback sets the sign going, so a write that is going to fail must fail before it.
    const auto put_in_place = stage_value(value);
    const auto reported = mode == SaveMode::Change ? report_change(params, value) : std::nullopt;
    put_in_place_or_take_back(params, put_in_place, value, reported);
    if (mode != SaveMode::Rewrite) clear_etags();
  } catch (const OverloadedException& error) {
    throw MessageException(TooManyRequests, error.what());
  } catch (const std::runtime_error& error) {
    refuse(provider(), InternalServerError,
           cat("error saving resource: ", error.what(), " ", path_text(params)));
  }
}

void MessageResource::validate(const Params& params, const AnyMessage& value, SaveMode mode) const {
  const auto rejection = [&](std::string_view reason) {
    return cat("rejected change for ", path_text(params), "; ",
               is_hidden(params) ? "" : value.ShortDebugString(), " reason: ", reason);
  };
  const Value current = load(0);
  try {
    callbacks_.validator(value,
                         {current.get(), directory_number_, provider(), mode == SaveMode::Change});
  } catch (const ValidateException& error) {
    refuse(provider(), BadRequest, rejection(error.what()), error.level());
  } catch (const MessageException& error) {
    refuse(provider(), error.status(), rejection(error.what()), error.level());
  } catch (const std::exception& error) {
    refuse(provider(), InternalServerError, rejection(error.what()));
  } catch (...) {
    refuse(provider(), InternalServerError, rejection("unknown error"));
  }
}

std::optional<MessageResource::Value> MessageResource::report_change(const Params& params,
                                                                     const AnyMessage* value) {
  if (!callbacks_.on_change && !has_behavior(LogChanges)) return std::nullopt;
  const Value old_value = load(0);
  const bool log_after = has_behavior(LogAfterOnChange);
  if (!log_after) log_changes(params, old_value.get(), value, "incoming changes: \n");
  if (callbacks_.on_change) call_on_change(params, old_value, value);
  if (log_after) log_changes(params, old_value.get(), value, "changes: \n");
  if (!callbacks_.on_change) return std::nullopt;
  return old_value;
}

void MessageResource::put_in_place_or_take_back(const Params& params,
                                                const std::function<void()>& put_in_place,
                                                const AnyMessage* value,
                                                const std::optional<Value>& reported) {
  try {
    put_in_place();
  } catch (...) {
    // The store still holds the value that the callback was told is replaced.
    if (reported) take_back(params, value, *reported);
    throw;
  }
}

void MessageResource::take_back(const Params& params, const AnyMessage* value,
                                const Value& stored) noexcept {
  try {
    call_on_change(params, copy_of(value), stored.get());
  } catch (const std::exception& error) {
    tansy::log_error(provider(), here(), "cannot take back the change of ", path_text(params), "; ",
                     error.what());
  } catch (...) {
    tansy::log_error(provider(), here(), "cannot take back the change of ", path_text(params));
  }
}

void MessageResource::call_on_change(const Params& params, const Value& old_value,
                                     const AnyMessage* value) {
  const Params given = params ? params : tansy::make_dictionary();
  if (has_behavior(DeferOnChange)) {
    // The work owns all that it uses, since it may outlive both the request and the resource.
    const auto work = std::make_shared<pylon_internal::AsyncCallback>(
        [on_change = callbacks_.on_change, old_value, new_value = copy_of(value),
         copy = given->clone()] { on_change(old_value.get(), new_value.get(), copy); });
    if (submit_work(work)) return;
  }
  callbacks_.on_change(old_value.get(), value, given);
}

void MessageResource::log_changes(const Params& params, const AnyMessage* old_value,
                                  const AnyMessage* value, std::string_view prefix) const {
  if (!has_behavior(LogChanges) || is_hidden(params)) return;
  const std::string description = pylon_internal::describe_changes(old_value, value);
  if (!description.empty()) tansy::log_info(provider(), here(), prefix, description);
}

std::function<void()> MessageResource::stage_value(const AnyMessage* value) {
  if (!value) return [this] { store_->erase(PurgePolicy::AllRevisions); };
  const Format format = has_behavior(ForceDefaultFormat) ? Json : underlying_format_;
  return store_->stage(serialize_to(format, *value, TraceLevel::error));
}

}  // namespace pylon
