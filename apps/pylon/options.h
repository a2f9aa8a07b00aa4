#pragma once

#include <tansy/cli/arg_collection.h>
#include <tansy/cli/option.h>
#include <tansy/duration.h>

#include <optional>
#include <string>
#include <string_view>

// The options that several operations share.
namespace tool {

using tansy::v2::ArgCollection;
using tansy::v2::Option;

/// For requests: it defaults to the relay when there is one.
Option<std::string> bind_option();
/// For publications: it has no default.
Option<std::string> plain_bind_option();

Option<std::string> path_option();
Option<tansy::Duration> timeout_option();
Option<std::string> etag_option();
Option<void> verbose_option();
Option<std::string> data_option();
Option<std::string> file_option();
Option<std::string> save_option();

/// The value of a text option that may be absent.
std::optional<std::string> find_text(const ArgCollection& arguments, std::string_view name);

}  // namespace tool
