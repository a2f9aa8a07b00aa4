#pragma once

#include <tansy/trace_level.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tansy {

/// Calls the body and logs what it throws as an error, "<name>: <what>". Returns false after that.
bool run_guarded(std::string_view name, const std::function<void()>& body,
                 SourceLine source = here());

/// A named thread whose body cannot end the process with an exception. It is joined when destroyed.
std::jthread start_thread(std::string name, std::function<void()> body, SourceLine source = here());

}  // namespace tansy
