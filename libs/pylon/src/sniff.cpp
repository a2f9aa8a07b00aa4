#include "sniff.h"

#include <tansy/text.h>

#include <algorithm>
#include <cstdint>

namespace pylon::pylon_internal {
namespace {

constexpr std::string_view white_space = "\t\n\f\r ";
constexpr std::string_view controls_in_text = "\t\n\f\r\x1b";
constexpr std::size_t scanned_bytes = 1447;

constexpr std::string_view xml_declaration = "<?xml";
constexpr std::string_view byte_order_marks[] = {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE"};

constexpr std::string_view html_tags[] = {
    "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
    "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p"};
constexpr std::size_t longest_opening = html_tags[0].size() + 1;

struct MagicNumber {
  std::string_view bytes;
  Format format;
};

constexpr MagicNumber magic_numbers[] = {
    {"\x89PNG\r\n\x1A\n", Png},
    {"\xFF\xD8\xFF", Jpeg},
    {"BM", Bmp},
    {"GIF87a", Gif},
    {"GIF89a", Gif},
    {"\x1F\x8B\x08", Gzip},
    {"PK\x03\x04", Zip},
};

std::string_view strip_bom(std::string_view text) {
  for (const auto mark : byte_order_marks) {
    if (text.starts_with(mark)) return text.substr(mark.size());
  }
  return text;
}

bool opens_with_html_tag(std::string_view opening) {
  return std::ranges::any_of(html_tags, [opening](std::string_view tag) {
    return opening.starts_with(tag) && opening.find_first_of(" >", tag.size()) == tag.size();
  });
}

bool is_bracketed(std::string_view text) {
  return (text.starts_with('{') && text.ends_with('}')) ||
         (text.starts_with('[') && text.ends_with(']'));
}

Format sniff_text_format(std::string_view text) {
  const auto start = std::min(text.find_first_not_of(white_space), text.size());
  const auto opening = tansy::to_lower(text.substr(start, longest_opening));
  if (opening.starts_with(xml_declaration)) return Xml;
  if (opens_with_html_tag(opening)) return Html;
  if (text.starts_with("%PDF-")) return Pdf;
  return is_bracketed(text) ? Json : Unknown;
}

bool is_binary_byte(char c) {
  return static_cast<std::uint8_t>(c) < ' ' && controls_in_text.find(c) == std::string_view::npos;
}

}  // namespace

Format sniff_format(std::string_view data) {
  const auto text = strip_bom(data);
  if (const auto format = sniff_text_format(text); format != Unknown) return format;
  if (text.size() != data.size()) return Text;
  for (const auto& magic : magic_numbers) {
    if (data.starts_with(magic.bytes)) return magic.format;
  }
  return std::ranges::any_of(data.substr(0, scanned_bytes), is_binary_byte) ? Bin : Text;
}

bool looks_like_json(std::string_view data) {
  return data.starts_with('{') || is_bracketed(strip_bom(data));
}

bool looks_like_xml(std::string_view data) { return strip_bom(data).starts_with(xml_declaration); }

}  // namespace pylon::pylon_internal
