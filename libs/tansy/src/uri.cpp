#include <support/scope_guard.h>
#include <tansy/text.h>
#include <tansy/uri.h>
#include <uriparser/Uri.h>

namespace tansy {
namespace {

constexpr std::size_t escaped_size = 3;  // "%XX"

std::string decode(const UriTextRangeA& range) {
  return decode_uri_component(std::string_view(range.first, range.afterLast - range.first));
}

std::shared_ptr<const Uri> parse(const std::string& text) {
  UriUriA uri;
  if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), nullptr) != URI_SUCCESS) {
    return nullptr;
  }
  SCOPE_EXIT { uriFreeUriMembersA(&uri); };
  std::string path;
  for (const auto* segment = uri.pathHead; segment; segment = segment->next) {
    path += '/' + encode_uri_component(decode(segment->text));
  }
  return std::make_shared<const Uri>(text, to_lower(decode(uri.scheme)), path);
}

std::string file_name_to_uri(const std::string& name) {
  std::string uri(sizeof("file://") + escaped_size * name.size(), '\0');
  uriUnixFilenameToUriStringA(name.c_str(), uri.data());
  return uri.c_str();
}

}  // namespace

std::string Uri::file_path() const { return decode_uri_component(path_); }

std::shared_ptr<const Uri> make_uri(const std::string& text) {
  if (auto uri = parse(text)) return uri;
  return contains(text, std::string_view("\0", 1)) ? nullptr : parse(file_name_to_uri(text));
}

std::string encode_uri_component(std::string_view text, bool space_as_plus) {
  std::string encoded(escaped_size * text.size() + 1, '\0');
  if (!text.empty()) {
    uriEscapeExA(text.data(), text.data() + text.size(), encoded.data(), space_as_plus, URI_FALSE);
  }
  return encoded.c_str();
}

std::string decode_uri_component(std::string_view text, bool plus_as_space) {
  std::string decoded(text);
  const char* end = uriUnescapeInPlaceExA(decoded.data(), plus_as_space, URI_BR_DONT_TOUCH);
  decoded.resize(end - decoded.data());
  return decoded;
}

}  // namespace tansy
