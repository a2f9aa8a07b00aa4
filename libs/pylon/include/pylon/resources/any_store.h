#pragma once

#include <pylon/storage/purge_policy.h>
#include <tansy/provider.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pylon::pylon_internal {

/// A store of any type, as a resource uses it.
class AnyStore {
 public:
  using Maker = std::unique_ptr<AnyStore> (*)(const std::filesystem::path&,
                                              const std::shared_ptr<tansy::Provider>&);

  virtual ~AnyStore() = default;

  [[nodiscard]] virtual bool exists(std::int64_t revision) const = 0;
  [[nodiscard]] virtual std::optional<std::string> read(std::int64_t revision) const = 0;
  virtual void erase(PurgePolicy policy) = 0;

  /// Does what can fail of a write, and gives the step that puts the text in place. A store that
  /// cannot split its write does all of it in that step.
  [[nodiscard]] virtual std::function<void()> stage(const std::string& text) = 0;
};

template <typename Store>
class StoreOf final : public AnyStore {
 public:
  static std::unique_ptr<AnyStore> make(const std::filesystem::path& path,
                                        const std::shared_ptr<tansy::Provider>& provider) {
    return std::make_unique<StoreOf>(path, provider);
  }

  StoreOf(const std::filesystem::path& path, const std::shared_ptr<tansy::Provider>& provider)
      : store_(path, provider) {}

  bool exists(std::int64_t revision) const override { return store_.exists(revision); }
  std::optional<std::string> read(std::int64_t revision) const override {
    return store_.read(revision);
  }
  void erase(PurgePolicy policy) override { store_.erase(policy); }

  std::function<void()> stage(const std::string& text) override {
    if constexpr (requires { store_.commit(store_.stage(text)); }) {
      auto staged = std::make_shared<decltype(store_.stage(text))>(store_.stage(text));
      return [this, staged] { store_.commit(std::move(*staged)); };
    } else {
      return [this, text] { store_.write(text); };
    }
  }

 private:
  Store store_;
};

}  // namespace pylon::pylon_internal
