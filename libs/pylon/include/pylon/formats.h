#pragma once

#include <pylon/format.pb.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pylon {

/// The MIME type of a format; empty when it has none.
std::string to_mime_type(Format format);

/// The MIME type of a file, judged by its name.
std::string to_mime_type(const std::filesystem::path& path);

/// The usual file extension of a format, dot included; empty when it has none.
std::string to_extension(Format format);

/// Appends the format that a Content-Type value names, if it names one.
void parse_content_type(std::string_view text, std::vector<Format>& formats);

/// Appends the known formats of an Accept value, best first. Where the value gives qualities, only
/// the last format of each quality is kept.
void parse_accept(std::string_view text, std::vector<Format>& formats);

namespace pylon_internal {

/// The format named by a MIME type, a wildcard, an extension or the words "none" and "empty";
/// `Unknown` for anything else. The text may be URI-encoded. Letter case counts.
Format to_format(std::string_view text);

/// The format of a file, judged by its name; `Bin` when the name tells nothing.
Format to_format_from_path(const std::filesystem::path& path);

/// Whether bodies of this format are bytes rather than text. True for `Unknown`.
bool is_binary_format(Format format);

/// Whether the payload that belongs to a path holds secrets and must stay out of the log.
bool hidden_payload(std::string_view text);

}  // namespace pylon_internal
}  // namespace pylon
