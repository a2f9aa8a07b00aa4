#pragma once

#include <pylon/storage/purge_policy.h>
#include <tansy/provider.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pylon {

/// One document in memory. It takes a path and a provider only to fit where a FileStore does.
class MemoryStore {
 public:
  explicit MemoryStore(const std::shared_ptr<tansy::Provider>& /*provider*/) {}
  MemoryStore(const std::filesystem::path& /*path*/,
              const std::shared_ptr<tansy::Provider>& /*provider*/,
              std::optional<std::string> initial = std::nullopt)
      : content_(std::move(initial)) {}

  [[nodiscard]] std::optional<std::string> read(std::int64_t /*revision*/ = 0) const {
    return content_;
  }
  void write(std::string text) noexcept { content_ = std::move(text); }
  [[nodiscard]] bool exists(std::int64_t /*revision*/ = 0) const { return content_.has_value(); }
  void erase(PurgePolicy /*policy*/ = PurgePolicy::AllRevisions) noexcept { content_.reset(); }

 private:
  std::optional<std::string> content_;
};

}  // namespace pylon
