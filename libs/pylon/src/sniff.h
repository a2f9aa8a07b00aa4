#pragma once

#include <pylon/format.pb.h>

#include <string_view>

// Guesses at the format of data that came without one.
namespace pylon::pylon_internal {

/// The likeliest format; `Text` or `Bin` when there is no better clue.
Format sniff_format(std::string_view data);

bool looks_like_json(std::string_view data);
bool looks_like_xml(std::string_view data);

}  // namespace pylon::pylon_internal
