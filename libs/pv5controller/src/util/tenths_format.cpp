#include <pv5controller/util/tenths_format.h>
#include <tansy/log.h>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace pv5controller {
namespace {

// A name stands for the first value that has it.
constexpr std::pair<std::string_view, TenthsFormat> formats[] = {
    {"small 9", TenthsFormat::small_9},       {"small 7", TenthsFormat::small_7},
    {"9/10", TenthsFormat::nine_tenths},      {"none", TenthsFormat::none},
    {"adjustable", TenthsFormat::adjustable}, {"adjustable", TenthsFormat{8}},
};

}  // namespace

TenthsFormat to_tenths_format(const std::string& name) {
  for (const auto& [known_name, format] : formats) {
    if (known_name == name) return format;
  }
  throw std::runtime_error(tansy::trace_error(tansy::here(), "not a TenthsFormat: ", name));
}

std::string to_tenths_value(TenthsFormat format) {
  for (const auto& [name, known_format] : formats) {
    if (known_format == format) return std::string(name);
  }
  throw std::runtime_error(tansy::trace_error(tansy::here(), "Invalid Tenths Value"));
}

}  // namespace pv5controller
