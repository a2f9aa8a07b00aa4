#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tansy {

class Uri {
 public:
  Uri(std::string text, std::string scheme, std::string path)
      : text_(std::move(text)), scheme_(std::move(scheme)), path_(std::move(path)) {}

  /// The text it was parsed from.
  const std::string& to_string() const { return text_; }

  /// In lower case; empty for a relative reference.
  const std::string& scheme() const { return scheme_; }

  /// A slash before each segment, percent-encoded.
  const std::string& path() const { return path_; }

  /// The path as the file system spells it.
  std::string file_path() const;

 private:
  std::string text_;
  std::string scheme_;
  std::string path_;
};

/// Text that is no URI is tried as a file name; when that fails too the result is null.
std::shared_ptr<const Uri> make_uri(const std::string& text);

/// Percent-encodes everything but letters, digits and "-._~".
std::string encode_uri_component(std::string_view text, bool space_as_plus = false);
std::string decode_uri_component(std::string_view text, bool plus_as_space = false);

}  // namespace tansy
