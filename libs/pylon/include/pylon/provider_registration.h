#pragma once

#include <memory>
#include <string>

namespace tansy {
class Counter;
class Provider;
}  // namespace tansy

namespace pylon::pylon_internal {

/// Keeps a log and metrics provider registered for as long as it lives. As a member it also
/// removes the provider when its owner's constructor throws.
class ProviderRegistration {
 public:
  ProviderRegistration(const std::string& topic, const std::string& instance);
  ProviderRegistration(const ProviderRegistration&) = delete;
  ProviderRegistration& operator=(const ProviderRegistration&) = delete;
  ~ProviderRegistration();

  [[nodiscard]] const std::shared_ptr<tansy::Provider>& get() const { return provider_; }

  /// Adds a plain count, without scale or units.
  [[nodiscard]] std::shared_ptr<tansy::Counter> add_counter(const std::string& name) const;
  [[nodiscard]] std::shared_ptr<tansy::Counter> add_error_counter(const std::string& name) const;

 private:
  std::shared_ptr<tansy::Provider> provider_;
};

}  // namespace pylon::pylon_internal
