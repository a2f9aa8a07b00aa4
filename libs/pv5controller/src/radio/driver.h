#pragma once

#include <chrono>
#include <memory>
#include <utility>

namespace pv5controller {

/// How long a radio driver waits for input before it serves the keypad again.
constexpr std::chrono::milliseconds radio_poll_interval{10};

/// The silence that a modem needs before it takes "+++" for an escape.
constexpr std::chrono::milliseconds escape_guard_time{300};

/// The time that a PV3 radio is given to answer.
constexpr std::chrono::seconds pv3_answer_time{1};

}  // namespace pv5controller
