#include <station/events.h>
#include <tansy/text.h>

#include <algorithm>

namespace station {

void Events::put(pylon::Context& context) {
  constexpr std::size_t most_kept = 10'000;
  const std::lock_guard lock(mutex_);
  heard_.push_back(tansy::cat(context.request.path(), ' ', context.request.data()));
  if (heard_.size() > most_kept) heard_.pop_front();
}

int Events::count(std::string_view text) const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count_if(
      heard_, [&](const auto& event) { return tansy::contains(event, text); }));
}

void Events::clear() {
  const std::lock_guard lock(mutex_);
  heard_.clear();
}

}  // namespace station
