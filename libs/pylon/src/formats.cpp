#include <pylon/formats.h>
#include <tansy/text.h>
#include <tansy/uri.h>

#include <algorithm>
#include <span>

namespace pylon {
namespace {

struct NamedFormat {
  std::string_view name;
  Format format;
};

// In both tables the first row of a format is its usual name, and the first row of a name wins.
constexpr NamedFormat mime_types[] = {
    {"*/*", Any},
    {"text/*", AnyText},
    {"text/plain", Text},
    {"text/html", Html},
    {"text/css", Css},
    {"text/csv", Csv},
    {"text/javascript", JavaScript},
    {"text/uri-list", UriList},
    {"text/xsl", Xsl},
    {"application/*", AnyApplication},
    {"application/json", Json},
    {"application/octet-stream", Bin},
    {"application/xml", Xml},
    {"application/x-protobuf", Proto},
    {"application/zip", Zip},
    {"application/gzip", Gzip},
    {"application/vnd.quorvintex.translationtable.rev3", TTable},
    {"application/x-tar", Tar},
    {"application/x-sh", Sh},
    {"application/vnd.intel.hex", Hex},
    {"application/vnd.quorvintex.ornscript", OrnScript},
    {"application/vnd.quorvintex.ornmarkup", OrnMarkup},
    {"application/vnd.quorvintex.kelscript", KelScript},
    {"application/vnd.quorvintex.solvi-font", SolviFont},
    {"application/vnd.quorvintex.brelf", Brelf},
    {"application/vnd.quorvintex.brell+xml", Brell},
    {"application/pdf", Pdf},
    {"application/x-bat", Batch},
    {"application/protobuf", Proto},
    {"application/javascript", JavaScript},
    {"application/vnd.google.protobuf", Proto},
    {"application/quenta_sign_config", Quenta},
    {"image/*", AnyImage},
    {"image/png", Png},
    {"image/jpeg", Jpeg},
    {"image/gif", Gif},
    {"image/bmp", Bmp},
    {"image/svg+xml", Svg},
    {"image/tiff", Tiff},
    {"image/vnd.microsoft.icon", Icon},
    {"video/*", AnyVideo},
    {"audio/*", AnyAudio},
    {"font/*", AnyFont},
};

constexpr NamedFormat extensions[] = {
    {"binpb", Proto},
    {"pb.bin", Proto},
    {"proto", Proto},
    {"json", Json},
    {"xml", Xml},
    {"png", Png},
    {"jpg", Jpeg},
    {"jpeg", Jpeg},
    {"jpe", Jpeg},
    {"bmp", Bmp},
    {"svg", Svg},
    {"svgz", Svg},
    {"css", Css},
    {"csv", Csv},
    {"html", Html},
    {"htm", Html},
    {"txt", Text},
    {"text", Text},
    {"log", Text},
    {"gif", Gif},
    {"zip", Zip},
    {"tar", Tar},
    {"sh", Sh},
    {"bat", Batch},
    {"ornscript", OrnScript},
    {"ornmarkup", OrnMarkup},
    {"script", KelScript},
    {"brelf", Brelf},
    {"brell", Brell},
    {"gz", Gzip},
    {"kcb", Gzip},
    {"tiff", Tiff},
    {"tif", Tiff},
    {"hex", Hex},
    {"hex", TTable},
    {"pdf", Pdf},
    {"ico", Icon},
    {"js", JavaScript},
    {"uris", UriList},
    {"uri", UriList},
    {"url", UriList},
    {"bin", Bin},
    {"xsl", Xsl},
};

constexpr Format text_formats[] = {AnyText,   Text,  Html,  Css,   Csv, JavaScript,
                                   UriList,   Xsl,   Json,  Xml,   Sh,  OrnScript,
                                   KelScript, Brell, Batch, Quenta};

Format format_in(std::span<const NamedFormat> table, std::string_view name, Format fallback) {
  const auto row = std::ranges::find(table, name, &NamedFormat::name);
  return row == table.end() ? fallback : row->format;
}

std::string name_in(std::span<const NamedFormat> table, Format format) {
  const auto row = std::ranges::find(table, format, &NamedFormat::format);
  return row == table.end() ? std::string() : std::string(row->name);
}

Format lookup_format(std::string_view text) {
  if (text == "none" || text == "empty") return Empty;
  const bool is_mime_type = text.find('/') != std::string_view::npos;
  return is_mime_type ? format_in(mime_types, text, Unknown) : format_in(extensions, text, Unknown);
}

}  // namespace

std::string to_mime_type(Format format) { return name_in(mime_types, format); }

std::string to_mime_type(const std::filesystem::path& path) {
  return to_mime_type(pylon_internal::to_format_from_path(path));
}

std::string to_extension(Format format) {
  const auto extension = name_in(extensions, format);
  return extension.empty() ? extension : '.' + extension;
}

namespace pylon_internal {

Format to_format(std::string_view text) {
  // A "+" is no space here: it belongs to names such as image/svg+xml.
  const auto decoded = tansy::decode_uri_component(text, false);
  return lookup_format(tansy::split_pair(decoded, ";", true, true).first);
}

Format to_format_from_path(const std::filesystem::path& path) {
  if (path.filename().native().ends_with(".pb.bin")) return Proto;
  const auto extension = path.extension().native();
  return extension.empty() ? Bin : format_in(extensions, extension.substr(1), Bin);
}

bool is_binary_format(Format format) { return std::ranges::count(text_formats, format) == 0; }

bool hidden_payload(std::string_view text) {
  // The Wi-Fi resource carries the access point's pass phrase.
  return tansy::contains(text, "credential") || tansy::contains(text, "password") ||
         std::ranges::count(tansy::split(text, "/?"), "wifi") > 0;
}

}  // namespace pylon_internal
}  // namespace pylon
