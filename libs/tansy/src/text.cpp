#include <support/strprintf.h>
#include <tansy/text.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace tansy {

bool wildcard_match(std::string_view text, std::string_view pattern) {
  constexpr auto none = std::string_view::npos;
  std::size_t at = 0, next = 0;
  // Only the latest star ever needs to take more text, which keeps the match from exploding.
  std::size_t star = none, star_end = 0;
  while (at < text.size()) {
    if (next < pattern.size() && pattern[next] == '*') {
      star = next++;
      star_end = at;
    } else if (next < pattern.size() && (pattern[next] == '?' || pattern[next] == text[at])) {
      ++next;
      ++at;
    } else if (star != none) {
      next = star + 1;
      at = ++star_end;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of('*', next) == none;
}

std::string to_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string trim(std::string_view text, std::string_view characters) {
  return trim_left(trim_right(text, characters), characters);
}

std::string trim_left(std::string_view text, std::string_view characters) {
  return std::string(text.substr(std::min(text.find_first_not_of(characters), text.size())));
}

std::string trim_right(std::string_view text, std::string_view characters) {
  return std::string(text.substr(0, text.find_last_not_of(characters) + 1));
}

std::string trim_prefix(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return std::string(text);
}

std::string trim_suffix(std::string_view text, std::string_view suffix) {
  if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return std::string(text);
}

std::string trim_ends(std::string_view text, std::string_view affix) {
  return trim_suffix(trim_prefix(text, affix), affix);
}

std::string trim_alphanumeric(std::string_view text) {
  std::string kept(text);
  std::erase_if(kept, [](unsigned char c) { return !std::isalnum(c); });
  return kept;
}

std::string replace(std::string_view what, std::string_view with, std::string_view text) {
  std::string result;
  for (std::size_t at; !what.empty() && (at = text.find(what)) != std::string_view::npos;) {
    result.append(text.substr(0, at)).append(with);
    text.remove_prefix(at + what.size());
  }
  return result.append(text);
}

std::vector<std::string> split(std::string_view text, std::string_view separators, bool keep_empty,
                               bool trim) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = std::min(text.find_first_of(separators, start), text.size());
    const auto piece = text.substr(start, end - start);
    if (keep_empty || !piece.empty()) pieces.push_back(tansy::trim(piece, trim ? white_space : ""));
    start = end + 1;
  }
  return pieces;
}

std::pair<std::string, std::string> split_pair(std::string_view text, std::string_view separators,
                                               bool keep_empty, bool trim) {
  const auto at = text.find_first_of(separators);
  auto first = text.substr(0, at);
  auto second = at == std::string_view::npos ? "" : text.substr(at + 1);
  if (at == 0 && !keep_empty) std::swap(first, second);
  const auto cut = trim ? white_space : "";
  return {tansy::trim(first, cut), tansy::trim(second, cut)};
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  return join(items, separator, [](const std::string& item) { return item; });
}

std::string to_byte_size(std::uint64_t count) {
  constexpr double step = 1024;
  constexpr std::array units = {"KB", "MB", "GB", "TB"};
  if (count < step) return cat(count, "B");
  double size = count / step;
  std::size_t unit = 0;
  for (; size >= step && unit + 1 < units.size(); ++unit) size /= step;
  return strprintf("%.2f%s", size, units[unit]);
}

}  // namespace tansy
