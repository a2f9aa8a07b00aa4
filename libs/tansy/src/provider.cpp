#include <tansy/provider.h>
#include <tansy/text.h>

#include <algorithm>

namespace tansy {
namespace {

struct Registry {
  std::mutex mutex;
  std::multimap<std::string, std::weak_ptr<Provider>> providers;
};

Registry& registry() {
  // Never destroyed: objects of static duration remove their providers while the process ends.
  static auto* instance = new Registry;
  return *instance;
}

template <typename Metrics>
typename Metrics::mapped_type find_metric(const Metrics& metrics, const std::string& name) {
  const auto entry = metrics.find(name);
  return entry == metrics.end() ? nullptr : entry->second;
}

}  // namespace

Histogram::Histogram(std::uint32_t capacity) : capacity_(std::max(capacity, 1u)) {}

void Histogram::record(std::int64_t sample) {
  std::lock_guard lock(mutex_);
  if (samples_.size() < capacity_) return samples_.push_back(sample);
  samples_[oldest_] = sample;
  oldest_ = (oldest_ + 1) % capacity_;
}

std::vector<std::int64_t> Histogram::samples() const {
  std::lock_guard lock(mutex_);
  auto samples = samples_;
  std::rotate(samples.begin(), samples.begin() + oldest_, samples.end());
  return samples;
}

Provider::Provider(const std::string& topic, const std::string& instance)
    : full_name_(instance.empty() ? topic : cat(topic, '[', instance, ']')) {}

std::shared_ptr<Counter> Provider::add(const std::string& name, CounterType type) {
  std::lock_guard lock(mutex_);
  return counters_[name] = std::make_shared<Counter>(type);
}

std::shared_ptr<Counter> Provider::add_counter(const std::string& name, const Rational<int>&,
                                               const std::string&, CounterPolicy) {
  return add(name, CounterType::plain);
}

std::shared_ptr<Counter> Provider::add_error_counter(const std::string& name, const Rational<int>&,
                                                     const std::string&, CounterPolicy) {
  return add(name, CounterType::error);
}

std::shared_ptr<Counter> Provider::add_warning_counter(const std::string& name,
                                                       const Rational<int>&, const std::string&,
                                                       CounterPolicy) {
  return add(name, CounterType::warning);
}

std::shared_ptr<Histogram> Provider::add_histogram(const std::string& name, std::int64_t,
                                                   std::int64_t, std::uint32_t capacity, double,
                                                   const std::string&) {
  std::lock_guard lock(mutex_);
  return histograms_[name] = std::make_shared<Histogram>(capacity);
}

std::shared_ptr<Counter> Provider::counter(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return find_metric(counters_, name);
}

std::shared_ptr<Histogram> Provider::histogram(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return find_metric(histograms_, name);
}

std::shared_ptr<Provider> make_provider(const std::string& topic, const std::string& instance) {
  return std::make_shared<Provider>(topic, instance);
}

std::shared_ptr<Provider> add_provider(const std::string& topic, const std::string& instance,
                                       bool alias) {
  auto provider = make_provider(topic, instance);
  auto& [mutex, providers] = registry();
  std::lock_guard lock(mutex);
  std::erase_if(providers, [](const auto& entry) { return entry.second.expired(); });
  providers.emplace(provider->full_name(), provider);
  if (alias && !instance.empty()) providers.emplace(topic + "[]", provider);
  return provider;
}

void remove_provider(const std::shared_ptr<Provider>& provider) {
  auto& [mutex, providers] = registry();
  std::lock_guard lock(mutex);
  std::erase_if(providers, [&](const auto& entry) { return entry.second.lock() == provider; });
}

std::vector<std::shared_ptr<Provider>> find_providers(const std::string& name) {
  auto& [mutex, providers] = registry();
  std::lock_guard lock(mutex);
  std::vector<std::shared_ptr<Provider>> found;
  for (auto [entry, end] = providers.equal_range(name); entry != end; ++entry) {
    if (auto provider = entry->second.lock()) found.push_back(std::move(provider));
  }
  return found;
}

}  // namespace tansy
