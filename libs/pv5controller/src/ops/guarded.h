#pragma once

#include <pv5controller/ports/comm_option.h>

#include <functional>
#include <string_view>

namespace pv5controller {

/// Runs the body and returns its result. What it throws is logged as an error of the named work,
/// with the port if one is given, and makes the result false.
bool guarded(std::string_view name, const std::function<bool()>& body,
             const comm_option* port = nullptr);

}  // namespace pv5controller
