#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace support {

/// Polls the condition until it holds; false when the time is up. The pause between two looks
/// grows by a millisecond up to the longest, so that a quick change is seen at once and a slow one
/// costs little.
[[nodiscard]] inline bool eventually(
    const std::function<bool()>& condition,
    std::chrono::milliseconds patience = std::chrono::seconds(120),
    std::chrono::milliseconds longest_pause = std::chrono::milliseconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (std::chrono::milliseconds pause(1); !condition();
       pause = std::min(pause + std::chrono::milliseconds(1), longest_pause)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace support
