#pragma once

#include <boost/format.hpp>
#include <string>

namespace pv5controller {

/// Formats with `boost::format`, which throws when the arguments do not fit the format.
template <typename... Arguments>
[[nodiscard]] std::string strformat(const char* format, const Arguments&... arguments) {
  boost::format formatter(format);
  return (formatter % ... % arguments).str();
}

}  // namespace pv5controller
