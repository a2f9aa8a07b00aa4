#include <pylon/exceptions.h>
#include <pylon/route_pattern.h>
#include <tansy/log.h>
#include <tansy/text.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace pylon {
namespace {

using Segment = RoutePattern::Segment;

[[noreturn]] void reject(std::string_view reason, tansy::SourceLine source = tansy::here()) {
  throw Exception(tansy::trace_error(source, reason));
}

std::vector<std::string> split_at_slashes(std::string_view text) {
  return tansy::split(text, "/", /*keep_empty=*/false, /*trim=*/true);
}

// The piece that holds the glob runs to the end of the text, slashes included.
std::vector<std::string> split_pattern(std::string_view text) {
  const auto star = text.find('*');
  if (star == std::string_view::npos) return split_at_slashes(text);
  if (text.rfind('*') != star) reject("route pattern cannot contain multiple globs");
  const auto slash = text.rfind('/', star);
  if (slash == std::string_view::npos) return {std::string(text)};
  auto pieces = split_at_slashes(text.substr(0, slash));
  pieces.emplace_back(text.substr(slash + 1));
  return pieces;
}

Segment compile_piece(std::string piece, const std::vector<std::string>& glob_names) {
  Segment segment{.text = piece};
  if (piece.size() > 2 && piece.starts_with('(') && piece.ends_with(')')) {
    segment.required = false;
    piece = piece.substr(1, piece.size() - 2);
    if (tansy::contains(piece, "=")) {
      std::tie(piece, segment.default_value) =
          tansy::split_pair(piece, "=", /*keep_empty=*/true, /*trim=*/true);
      segment.text = piece;
    }
  }
  if (piece.starts_with(':')) {
    if (piece.ends_with('_')) reject("route-pattern variables ending with _ are reserved");
    segment.dynamic = true;
    segment.name = piece.substr(1);
  } else if (tansy::contains(piece, "*")) {
    segment.dynamic = segment.glob = true;
    segment.name = glob_names.empty() ? piece : glob_names.front();
  }
  return segment;
}

void check_order(const std::vector<Segment>& segments) {
  if (segments.empty()) return;
  if (segments.front().dynamic) reject("route pattern cannot start with a dynamic segment");
  if (!segments.front().required) reject("route pattern cannot start with an optional segment");
  if (!std::ranges::is_partitioned(segments, &Segment::required)) {
    reject("route pattern cannot contain optional segment before a required one");
  }
}

bool matches(const Segment& segment, const std::string& part) {
  if (segment.glob) return tansy::wildcard_match(part, segment.text);
  return segment.dynamic || part == segment.text;
}

bool is_placeholder(const Segment& segment) {
  return !segment.dynamic && segment.text.starts_with('<') && segment.text.ends_with('>');
}

}  // namespace

RoutePattern::RoutePattern(std::string_view pattern, const std::vector<std::string>& glob_names)
    : pattern_(pattern) {
  compile_into_segments(glob_names);
}

bool RoutePattern::is_dynamic() const { return std::ranges::any_of(segments_, &Segment::dynamic); }

bool RoutePattern::match(std::string_view path) const {
  if (is_static()) return pattern_.empty() || pattern_ == path;
  // Spares most requests for other routes the splitting.
  if (!tansy::contains(path, segments_.front().text)) return false;
  const auto parts = split_path(path);
  if (parts.size() > segments_.size()) return false;
  if (parts.size() < segments_.size() && segments_[parts.size()].required) return false;
  return std::equal(segments_.begin(), segments_.begin() + std::ssize(parts), parts.begin(),
                    matches);
}

std::shared_ptr<tansy::Dictionary> RoutePattern::parse(std::string_view path) const {
  auto params = tansy::make_dictionary();
  params->set(pattern_param, pattern_);
  params->set(path_param, path);
  if (is_static()) return params;
  const auto parts = split_path(path);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const Segment& segment = segments_[i];
    const auto value = i < parts.size() ? parts[i] : segment.default_value;
    if (segment.dynamic && value) params->set(segment.name, *value);
  }
  return params;
}

std::string RoutePattern::make_path(const std::shared_ptr<tansy::Dictionary>& params) const {
  std::string path;
  for (const Segment& segment : segments_) {
    if (!segment.dynamic) {
      path += "/" + segment.text;
    } else if (segment.required || segment.default_value || params->has(segment.name)) {
      path += "/" + params->get(segment.name, segment.default_value.value_or(""));
    }
  }
  return path;
}

std::optional<std::string> RoutePattern::default_pattern() const {
  if (is_static()) return pattern_;
  std::string path;
  for (const Segment& segment : segments_) {
    if (segment.dynamic && segment.required) return std::nullopt;
    if (segment.dynamic && !segment.default_value) break;
    path += "/" + (segment.dynamic ? *segment.default_value : segment.text);
  }
  return path;
}

void RoutePattern::prime(const std::shared_ptr<const tansy::Dictionary>& settings) {
  if (pattern_.empty()) return;
  for (Segment& segment : segments_) {
    if (!is_placeholder(segment)) continue;
    const auto key = segment.text.substr(1, segment.text.size() - 2);
    if (!settings || !settings->has(key)) {
      reject("failed to prime route; key does not exist: " + key);
    }
    segment.text = settings->get(key, "");
  }
  const auto text = "/" + tansy::join(segments_, "/", &Segment::text);
  if (text != pattern_) pattern_ = text;
}

void RoutePattern::compile_into_segments(const std::vector<std::string>& glob_names) {
  for (const auto& piece : split_pattern(pattern_)) {
    segments_.push_back(compile_piece(piece, glob_names));
  }
  check_order(segments_);
}

std::vector<std::string> RoutePattern::split_path(std::string_view path) const {
  auto parts = split_at_slashes(path);
  if (segments_.back().glob && parts.size() > segments_.size()) {
    const std::vector rest(parts.begin() + std::ssize(segments_) - 1, parts.end());
    parts.resize(segments_.size());
    parts.back() = tansy::join(rest, "/");
  }
  return parts;
}

}  // namespace pylon
