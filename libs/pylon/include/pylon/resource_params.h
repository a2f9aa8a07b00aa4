#pragma once

#include <string_view>

// The request parameters through which a resource and its route talk to each other.
namespace pylon {

/// The revision to read; 0, or none, is the current one.
inline constexpr std::string_view revision_param = "rev";

/// The ETag that a write or an erase expects to find, and for an erase the format it belongs to.
inline constexpr std::string_view expected_etag_param = "ETag_";
inline constexpr std::string_view expected_etag_format_param = "ETag_Format_";

/// Left by a read: the ETag of its text, and a file name for it.
inline constexpr std::string_view calculated_etag_param = "X-Pylon-Calculated-ETag";
inline constexpr std::string_view filename_param = "X-Pylon-Filename";

/// Left by a write that wants to be answered with 201.
inline constexpr std::string_view created_param = "X-Pylon-Created";

}  // namespace pylon
