#include <pylon/provider_registration.h>
#include <tansy/provider.h>

namespace pylon::pylon_internal {

ProviderRegistration::ProviderRegistration(const std::string& topic, const std::string& instance)
    : provider_(tansy::add_provider(topic, instance, true)) {}

ProviderRegistration::~ProviderRegistration() { tansy::remove_provider(provider_); }

std::shared_ptr<tansy::Counter> ProviderRegistration::add_counter(const std::string& name) const {
  return provider_->add_counter(name);
}

std::shared_ptr<tansy::Counter> ProviderRegistration::add_error_counter(
    const std::string& name) const {
  return provider_->add_error_counter(name);
}

}  // namespace pylon::pylon_internal
