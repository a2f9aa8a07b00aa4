#pragma once

#include <tansy/logger.h>
#include <tansy/text.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// Keeps the lines that any thread logs while it lives.
class LogCapture {
 public:
  /// The number of lines that contain the text.
  [[nodiscard]] int count(std::string_view text) const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::ranges::count_if(
        lines_, [text](const std::string& line) { return tansy::contains(line, text); }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  tansy::LogSink sink_{[this](const tansy::LogItem& item) {
    const std::lock_guard lock(mutex_);
    lines_.push_back(item.text);
  }};
};

}  // namespace test_support
