#include <pylon/formats.h>
#include <tansy/log.h>
#include <tansy/text.h>

#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>

namespace pylon {
namespace {

constexpr double default_quality = 1.0;

double parse_quality(const std::string& text) {
  try {
    // Not-a-number has no place in an ordering.
    if (const double quality = std::stod(text); !std::isnan(quality)) return quality;
  } catch (const std::logic_error&) {
    // No number, or out of range.
  }
  tansy::log_debug(tansy::here(), "ignoring invalid q-factor value");
  return default_quality;
}

double quality_of(std::span<const std::string> parameters) {
  for (const auto& parameter : parameters) {
    const auto [name, value] = tansy::split_pair(parameter, "=", true, true);
    if (name == "q") return parse_quality(value);
  }
  return default_quality;
}

void parse_weighted_accept(std::string_view text, std::vector<Format>& formats) {
  std::map<double, Format, std::greater<>> by_quality;
  for (const auto& piece : tansy::split(text, ",", false, true)) {
    const auto parts = tansy::split(piece, ";", false, true);
    if (parts.empty()) continue;
    const auto format = pylon_internal::to_format(parts.front());
    if (format != Unknown) by_quality[quality_of(std::span(parts).subspan(1))] = format;
  }
  for (const auto& [quality, format] : by_quality) formats.push_back(format);
}

}  // namespace

void parse_content_type(std::string_view text, std::vector<Format>& formats) {
  if (text.empty()) return;
  if (const auto format = pylon_internal::to_format(text); format != Unknown) {
    formats.push_back(format);
  }
}

void parse_accept(std::string_view text, std::vector<Format>& formats) {
  if (text.find_first_of(";q=") != std::string_view::npos) {
    parse_weighted_accept(text, formats);
    return;
  }
  for (const auto& piece : tansy::split(text, ",", false, true)) parse_content_type(piece, formats);
}

}  // namespace pylon
