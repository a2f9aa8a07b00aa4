#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace tansy {

/// A shared value that is made when it is first asked for, from any thread.
template <typename T>
class Lazy {
 public:
  explicit Lazy(std::function<std::shared_ptr<T>()> maker) : maker_(std::move(maker)) {}

  /// Throws std::bad_function_call when the maker is empty.
  std::shared_ptr<T> get() {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = maker_();
    return value_;
  }

 private:
  std::function<std::shared_ptr<T>()> maker_;
  std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace tansy
