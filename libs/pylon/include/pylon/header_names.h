#pragma once

#include <string_view>

namespace pylon {

inline constexpr std::string_view accept_header = "Accept";
inline constexpr std::string_view content_type_header = "Content-Type";
inline constexpr std::string_view content_disposition_header = "Content-Disposition";
inline constexpr std::string_view content_length_header = "Content-Length";
inline constexpr std::string_view etag_header = "ETag";
inline constexpr std::string_view if_match_header = "If-Match";
inline constexpr std::string_view if_none_match_header = "If-None-Match";

/// Sent by a client that can take a document in pieces.
inline constexpr std::string_view supports_chunked_transfer_header =
    "X-Pylon-Supports-Chunked-Transfer";
/// The id that ties the pieces of one transfer together.
inline constexpr std::string_view chunked_transfer_header = "X-Pylon-Chunked-Transfer";
/// The position of an uploaded piece, counted from 0.
inline constexpr std::string_view chunk_number_header = "X-Pylon-Chunk-Number";
/// Opens an upload whose pieces carry no numbers.
inline constexpr std::string_view transfer_begin_header = "X-Pylon-Transfer-Begin";

/// The query parameter that names the format of the body, or the one asked for.
inline constexpr std::string_view format_param = "format";

/// The meta entry that carries a request's time-out, as ISO-8601 duration text.
inline constexpr std::string_view ttl_meta_key = "ttl";

}  // namespace pylon
