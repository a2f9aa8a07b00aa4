#include <pylon/path_text.h>
#include <tansy/dictionary.h>
#include <tansy/log.h>
#include <tansy/text.h>
#include <tansy/uri.h>

namespace pylon::pylon_internal {
namespace {

constexpr std::size_t most_parts = 3;  // path, recipients, query

void parse_query(std::string_view text, tansy::Dictionary& query) {
  for (const auto& piece : tansy::split(text, "&", false, true)) {
    const auto [key, value] = tansy::split_pair(piece, "=", true, true);
    query.set(key, value);
  }
}

}  // namespace

std::string to_topic(std::string_view path) {
  return std::string(path.substr(0, path.find('/', 1)));
}

void parse_recipient(std::string_view text, std::string* recipient, std::string* path,
                     const std::shared_ptr<tansy::Dictionary>& query) {
  recipient->clear();
  path->clear();
  query->clear();
  if (text.find_first_of("@?") == std::string_view::npos) {
    *path = text;
  } else {
    const auto parts = tansy::split(text, "@?", true, true);
    if (parts.size() > most_parts) {
      tansy::log_error(tansy::here(), "invalid path string: ", text);
      return;
    }
    const bool has_recipient = tansy::contains(text, "@");
    *path = parts[0];
    if (has_recipient) *recipient = parts[1];
    if (tansy::contains(text, "?")) parse_query(parts[has_recipient ? 2 : 1], *query);
  }
  if (!path->starts_with('/')) path->insert(path->begin(), '/');
}

std::pair<std::string, bool> insert_query(std::string& path, std::string_view key,
                                          std::string_view value) {
  const auto [base, query] = tansy::split_pair(path, "?", true, true);
  for (const auto& piece : tansy::split(query, "&", false, true)) {
    const auto [name, present] = tansy::split_pair(piece, "=", true, true);
    if (name == key) return {present, false};
  }
  path = query.empty() ? base + '?' : path + '&';
  path.append(key).append("=").append(tansy::encode_uri_component(value, true));
  return {std::string(value), true};
}

}  // namespace pylon::pylon_internal
