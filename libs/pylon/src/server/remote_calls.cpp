#include "server/remote_calls.h"

#include <pylon/exceptions.h>
#include <pylon/refuse.h>
#include <tansy/log.h>

#include <algorithm>
#include <string>

#include "server/failure.h"

namespace pylon::pylon_internal {
namespace {

void set_result(Message& message, Status status, const std::string& text) {
  auto& result = *message.mutable_call()->mutable_result();
  result.set_status(status);
  result.set_status_message(text);
}

}  // namespace

void LookupTable::add(std::uint32_t number, const RemoteCall& call) {
  if (number >= slot_count) {
    overflow_.emplace_back(number, call);
  } else if (slots_[number]) {
    throw Exception(tansy::trace_error(tansy::here(), "duplicate lookup table index: ", number));
  } else {
    slots_[number] = call;
  }
}

void LookupTable::del(std::uint32_t number) {
  if (number < slot_count) {
    slots_[number] = nullptr;
  } else if (const auto found = std::ranges::find(overflow_, number, &Entry::first);
             found != overflow_.end()) {
    overflow_.erase(found);
  }
}

RemoteCall LookupTable::find(std::uint32_t number) const {
  if (number < slot_count) return slots_[number];
  const auto found = std::ranges::find(overflow_, number, &Entry::first);
  return found == overflow_.end() ? nullptr : found->second;
}

void RemoteCalls::add(std::uint32_t number, const RemoteCall& call) {
  const std::lock_guard lock(mutex_);
  tansy::log_debug(provider_, tansy::here(), "add remote call: ", number);
  table_.add(number, call);
  if (warn_) {
    tansy::log_warn(provider_, tansy::here(), "using remote calls; consider using routes instead");
  }
}

void RemoteCalls::del(std::uint32_t number) {
  const std::lock_guard lock(mutex_);
  tansy::log_debug(provider_, tansy::here(), "del remote call: ", number);
  table_.del(number);
}

void RemoteCalls::clear() {
  const std::lock_guard lock(mutex_);
  table_ = {};
}

void RemoteCalls::run(Message& message) const {
  try {
    selected_by(message.call())(message);
    set_result(message, Ok, {});
  } catch (...) {
    const auto failure = current_failure(provider_);
    set_result(message, failure.status, failure.text);
  }
}

RemoteCall RemoteCalls::selected_by(const Call& call) const {
  if (!call.has_select()) refuse(provider_, BadRequest, "missing method selection");
  const std::lock_guard lock(mutex_);
  auto function = table_.find(call.select().method_number());
  if (!function) refuse(provider_, NotFound, "method not found");
  return function;
}

}  // namespace pylon::pylon_internal
