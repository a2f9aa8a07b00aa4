#pragma once

#include <pv5controller/util/tenths_format.h>
#include <schema/Nusa.pb.h>

#include <mutex>
#include <optional>

namespace nusa {

/// Takes the product table to the sign whenever it or the price format changes.
///
/// Each change needs both values but runs under its own resource's mutex, so neither may read the
/// other resource: they share copies of the last accepted ones.
class PriceFeed {
 public:
  void start_with(std::optional<PV5Products> products, std::optional<Format> format);

  /// None stands for a delete, which sends nothing.
  void on_products_changed(const std::optional<PV5Products>& products);

  /// Throws std::runtime_error, changing nothing, for a tenths text that is not known.
  void on_format_changed(const std::optional<Format>& format);

  /// The tenths format of the last accepted format, or of the default one before any.
  [[nodiscard]] pv5controller::TenthsFormat tenths();

 private:
  std::mutex mutex_;
  std::optional<PV5Products> current_products_;
  std::optional<Format> current_format_;
};

}  // namespace nusa
