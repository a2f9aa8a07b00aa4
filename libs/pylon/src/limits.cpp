#include <pylon/limits.h>
#include <tansy/log.h>

#include <utility>

namespace pylon {

ItemsWithin::ItemsWithin(std::size_t most, tansy::Duration window,
                         std::shared_ptr<tansy::Clock> clock)
    : most_(most), window_(window), clock_(std::move(clock)) {}

bool ItemsWithin::operator()(std::size_t /*pending*/,
                             const std::shared_ptr<tansy::Provider>& provider) {
  const auto now = clock_->now();
  if (!stamps_.empty() && stamps_.size() >= most_) {
    if (const auto elapsed = now - stamps_.front(); elapsed < window_) {
      if (std::exchange(warn_armed_, false)) {
        tansy::log_warn(provider, tansy::here(), "too many changes within ", window_.to_string(0),
                        "; elapsed: ", elapsed.to_string(0));
      }
      return true;
    }
    stamps_.pop_front();
  }
  stamps_.push_back(now);
  warn_armed_ = true;
  return false;
}

bool ItemsExceeded::operator()(std::size_t pending,
                               const std::shared_ptr<tansy::Provider>& provider) {
  const bool refused = pending >= most_;
  if (refused && warn_armed_)
    tansy::log_warn(provider, tansy::here(), "hit limit of ", most_, " items");
  warn_armed_ = !refused;
  return refused;
}

}  // namespace pylon
