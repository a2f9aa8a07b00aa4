#pragma once

#include <tansy/dictionary.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pylon {

/// The parameters under which a route leaves the matched pattern and the request's path.
inline constexpr std::string_view pattern_param = "pattern_";
inline constexpr std::string_view path_param = "path_";

/// The request paths that a route answers. The pieces between the slashes are:
///
///     jobs      that very text
///     :job      any one part, kept under the name "job"
///     (:job)    the same, but the path may stop before it
///     (:y=7)    the same, with a default
///     *.json    the rest of the path, matched as a wildcard
///     <svc>     the setting "svc", filled in by prime()
///
/// A pattern without variables or a glob matches byte for byte. The empty one matches every path.
class RoutePattern {
 public:
  struct Segment {
    bool dynamic = false;
    bool glob = false;
    bool required = true;
    std::optional<std::string> default_value{};
    std::string text{};
    std::string name{};
  };

  /// The glob's value is kept under the first of `glob_names`, or else under its own text.
  /// Throws Exception when the text breaks a rule of the syntax.
  RoutePattern(std::string_view pattern, const std::vector<std::string>& glob_names = {});
  RoutePattern(const char* pattern) : RoutePattern(std::string_view(pattern)) {}
  RoutePattern(const std::string& pattern) : RoutePattern(std::string_view(pattern)) {}

  [[nodiscard]] const std::string& str() const { return pattern_; }
  [[nodiscard]] bool is_dynamic() const;
  [[nodiscard]] bool is_static() const { return !is_dynamic(); }

  [[nodiscard]] bool match(std::string_view path) const;

  /// The variables of a path that matches, beside `pattern_param` and `path_param`.
  [[nodiscard]] std::shared_ptr<tansy::Dictionary> parse(std::string_view path) const;

  /// The path with these variables. A missing required one leaves an empty part.
  [[nodiscard]] std::string make_path(const std::shared_ptr<tansy::Dictionary>& params) const;

  /// The path with every default filled in; nothing when a variable is required.
  [[nodiscard]] std::optional<std::string> default_pattern() const;

  /// Fills in the placeholders and normalises the text. Throws Exception for a missing setting.
  /// A second call writes nothing, so it may overlap with matching.
  void prime(const std::shared_ptr<const tansy::Dictionary>& settings);

 private:
  void compile_into_segments(const std::vector<std::string>& glob_names);
  [[nodiscard]] std::vector<std::string> split_path(std::string_view path) const;

  std::string pattern_;
  std::vector<Segment> segments_;
};

}  // namespace pylon
