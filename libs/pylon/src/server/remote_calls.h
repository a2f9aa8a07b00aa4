#pragma once

#include <pylon/message.pb.h>
#include <pylon/server.h>
#include <tansy/provider.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pylon::pylon_internal {

/// Functions by number. Low numbers index a table and are unique; a higher one is searched for,
/// and its first entry wins.
class LookupTable {
 public:
  /// Throws Exception when a low number is taken.
  void add(std::uint32_t number, const RemoteCall& call);
  void del(std::uint32_t number);

  /// An empty function when there is none.
  [[nodiscard]] RemoteCall find(std::uint32_t number) const;

 private:
  static constexpr std::size_t slot_count = 100;
  using Entry = std::pair<std::uint32_t, RemoteCall>;

  std::array<RemoteCall, slot_count> slots_;
  std::vector<Entry> overflow_;
};

/// The remote calls of a server. Safe for any thread; a function runs without the table's lock.
class RemoteCalls {
 public:
  explicit RemoteCalls(std::shared_ptr<tansy::Provider> provider)
      : provider_(std::move(provider)) {}

  void suppress_warning() { warn_ = false; }
  void add(std::uint32_t number, const RemoteCall& call);
  void del(std::uint32_t number);
  void clear();

  /// Runs the function that a call message selects, and leaves the outcome in the call's result.
  void run(Message& message) const;

 private:
  [[nodiscard]] RemoteCall selected_by(const Call& call) const;

  const std::shared_ptr<tansy::Provider> provider_;
  std::atomic<bool> warn_ = true;
  mutable std::mutex mutex_;
  LookupTable table_;
};

}  // namespace pylon::pylon_internal
