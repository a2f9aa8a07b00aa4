#pragma once

#include <type_traits>
#include <utility>

namespace scope_guard_detail {

struct ScopeGuardOnExit {};

/// Calls its function once, when it goes out of scope.
template <typename F>
class ScopeGuard {
 public:
  explicit ScopeGuard(F function) : function_(std::move(function)) {}
  ScopeGuard(ScopeGuard&& other)
      : function_(std::move(other.function_)), active_(std::exchange(other.active_, false)) {}
  ScopeGuard& operator=(ScopeGuard&&) = delete;
  ~ScopeGuard() {
    if (active_) function_();
  }

 private:
  F function_;
  bool active_ = true;
};

template <typename F>
[[nodiscard]] ScopeGuard<std::decay_t<F>> operator+(ScopeGuardOnExit, F&& function) {
  return ScopeGuard<std::decay_t<F>>(std::forward<F>(function));
}

}  // namespace scope_guard_detail

#define SCOPE_GUARD_PASTE(a, b) a##b
#define SCOPE_GUARD_NAME(line) SCOPE_GUARD_PASTE(scope_guard_, line)

/// `SCOPE_EXIT { ... };` runs its block when the enclosing one is left, however that happens.
#define SCOPE_EXIT auto SCOPE_GUARD_NAME(__LINE__) = scope_guard_detail::ScopeGuardOnExit{} + [&]
