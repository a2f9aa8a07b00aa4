#include <tansy/cli/arg_collection.h>
#include <tansy/cli/option.h>

#include <algorithm>

namespace tansy::v2 {

bool ArgCollection::has(std::string_view name) const { return count(name) > 0; }

std::size_t ArgCollection::count(std::string_view name) const {
  return std::ranges::count(options, trim_prefix(name, option_prefix), &ParsedOption::name);
}

ParsedOption ArgCollection::get(std::string_view name) const {
  const auto found =
      std::ranges::find(options, trim_prefix(name, option_prefix), &ParsedOption::name);
  if (found == options.end()) throw ArgException(cat("option not found: ", name));
  return *found;
}

}  // namespace tansy::v2
