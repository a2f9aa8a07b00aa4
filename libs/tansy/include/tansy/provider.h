#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tansy {

template <typename T>
struct Rational {
  T numerator = 0;
  T denominator = 1;
};

enum class CounterType { error, warning, plain };
enum class CounterPolicy { none };

/// Safe from any thread.
class Counter {
 public:
  explicit Counter(CounterType type) : type_(type) {}

  CounterType type() const { return type_; }
  void inc() { ++value_; }
  void add(std::int64_t amount) { value_ += amount; }
  std::int64_t get() const { return value_; }
  void set(std::int64_t value) { value_ = value; }

 private:
  CounterType type_;
  std::atomic<std::int64_t> value_ = 0;
};

/// Keeps the latest samples, up to its capacity. Safe from any thread.
class Histogram {
 public:
  explicit Histogram(std::uint32_t capacity);

  void record(std::int64_t sample);

  /// Oldest first.
  std::vector<std::int64_t> samples() const;

 private:
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::vector<std::int64_t> samples_;
  std::size_t oldest_ = 0;
};

/// A named source of log lines and metrics. Safe from any thread.
class Provider {
 public:
  Provider(const std::string& topic, const std::string& instance);

  /// "topic" or "topic[instance]"; it stands before each of the provider's log lines.
  const std::string& full_name() const { return full_name_; }

  /// Scales, units, policies and declared ranges only describe a metric; they change nothing.
  std::shared_ptr<Counter> add_counter(const std::string& name, const Rational<int>& scale = {},
                                       const std::string& units = "", CounterPolicy policy = {});
  std::shared_ptr<Counter> add_error_counter(const std::string& name,
                                             const Rational<int>& scale = {},
                                             const std::string& units = "",
                                             CounterPolicy policy = {});
  std::shared_ptr<Counter> add_warning_counter(const std::string& name,
                                               const Rational<int>& scale = {},
                                               const std::string& units = "",
                                               CounterPolicy policy = {});
  std::shared_ptr<Histogram> add_histogram(const std::string& name, std::int64_t minimum,
                                           std::int64_t maximum, std::uint32_t capacity,
                                           double scale = 1, const std::string& units = "");

  /// Null when there is none of that name.
  std::shared_ptr<Counter> counter(const std::string& name) const;
  std::shared_ptr<Histogram> histogram(const std::string& name) const;

 private:
  std::shared_ptr<Counter> add(const std::string& name, CounterType type);

  std::string full_name_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Counter>> counters_;
  std::map<std::string, std::shared_ptr<Histogram>> histograms_;
};

/// A provider that is not entered in the registry.
std::shared_ptr<Provider> make_provider(const std::string& topic, const std::string& instance = "");

/// A provider entered in the registry under its full name and, with `alias` and an instance, under
/// "topic[]" too. Never null. Names may be shared, and the registry keeps no provider alive.
std::shared_ptr<Provider> add_provider(const std::string& topic, const std::string& instance = "",
                                       bool alias = true);

/// Takes this provider out of the registry and leaves others of the same name.
void remove_provider(const std::shared_ptr<Provider>& provider);

/// The registered providers with that name or alias, oldest first.
std::vector<std::shared_ptr<Provider>> find_providers(const std::string& name);

}  // namespace tansy
