#pragma once

#include <tansy/cli/arg_collection.h>
#include <tansy/cli/option.h>

#include <any>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy::v2 {

/// The flag that every parser has.
inline constexpr char help_option[] = "help";

/// Options of different groups cannot stand on one command line.
struct Group {
  std::string name;
};

/// Reads a command line against a set of options.
///
/// A value follows its option's name after "=" or as the next word, unless that word names an
/// option itself. Free words fill the positional options that were not named, in their order.
/// After "--" every word is free.
class ArgParser {
 public:
  /// An `Option` of any type. Every refusal is an ArgException.
  class OptionConcept {
   public:
    virtual ~OptionConcept() = default;

    virtual std::string name() const = 0;
    virtual std::optional<char> abbr() const = 0;
    virtual std::string description() const = 0;
    virtual bool has_default_value() const = 0;
    virtual bool has_implicit_value() const = 0;
    /// False for a flag.
    virtual bool has_value() const = 0;
    virtual bool is_value_required() const = 0;
    virtual bool is_multitoken() const = 0;
    virtual bool is_positional() const = 0;
    virtual bool is_repeatable() const = 0;
    virtual bool is_required() const = 0;
    /// The default or the implicit value; empty for a flag.
    virtual std::any value() const = 0;
    virtual std::any parse(const std::any& raw) const = 0;
    /// Combines a raw value with a parsed one of the same type.
    virtual std::any merge(const std::any& first, const std::any& second) const = 0;
    /// The default or the implicit value as text; empty without either.
    virtual std::string to_string() const = 0;
    virtual std::int32_t multitoken_limit() const = 0;
    virtual const Group* group() const = 0;
  };

  template <typename T, typename Serdes, typename Merge>
  class OptionModel;

  ArgParser();

  /// Copies the option; the group must outlive the parser. Throws ArgException when the name or
  /// the abbreviation is taken.
  template <typename T, typename Serdes, typename Merge>
  ArgParser& add(const Option<T, Serdes, Merge>& option, const Group* group = nullptr) {
    insert(std::make_shared<OptionModel<T, Serdes, Merge>>(option, group));
    return *this;
  }

  /// Null when no option has that name.
  [[nodiscard]] const OptionConcept* find(std::string_view name) const;

  /// Reads the words after argv[start]. Throws ArgException for a word that matches nothing, a
  /// missing or malformed value, a repeated option, options of different groups and, unless help
  /// is asked for, a missing required option.
  [[nodiscard]] ArgCollection parse(int argc, const char* const* argv, int start = 0) const;

  /// Describes the command that argv[0] to argv[start] make up.
  void help(int argc, const char* const* argv, std::ostream& out, int start = 0) const;

  /// Passes over words that match nothing, in place of refusing them.
  bool skip_unmatched = false;
  /// Sorted by name.
  std::vector<std::shared_ptr<const OptionConcept>> options;
  /// In the order added.
  std::vector<std::shared_ptr<const OptionConcept>> positionals;

 private:
  void insert(const std::shared_ptr<const OptionConcept>& option);
};

template <typename T, typename Serdes, typename Merge>
class ArgParser::OptionModel final : public OptionConcept {
 public:
  OptionModel(const Option<T, Serdes, Merge>& declared, const Group* group)
      : option(declared), group_(group) {}

  std::string name() const override { return option.name_; }
  std::optional<char> abbr() const override { return option.abbr_; }
  std::string description() const override { return option.description_; }
  bool has_default_value() const override { return option.default_value_.has_value(); }
  bool has_implicit_value() const override { return option.implicit_value_.has_value(); }
  bool has_value() const override { return !is_flag; }
  bool is_value_required() const override { return !is_flag && !own_value(); }
  bool is_multitoken() const override { return option.multitoken_limit_ != 0; }
  bool is_positional() const override { return option.positional_; }
  bool is_repeatable() const override { return is_multitoken() || option.repeatable_; }
  bool is_required() const override { return option.required_; }
  std::int32_t multitoken_limit() const override { return option.multitoken_limit_; }
  const Group* group() const override { return group_; }

  std::any value() const override {
    if (is_flag) return {};
    if (!own_value()) option.refuse("does not have a value");
    return *own_value();
  }

  std::any parse([[maybe_unused]] const std::any& raw) const override {
    if constexpr (is_flag) {
      option.refuse("does not accept a value");
    } else {
      T parsed{};
      if (!Serdes::deserialize(raw, parsed)) option.refuse("does not convert to specified type");
      return parsed;
    }
  }

  std::any merge([[maybe_unused]] const std::any& first,
                 [[maybe_unused]] const std::any& second) const override {
    if constexpr (is_flag) {
      option.refuse("does not merge values");
    } else {
      if (!is_multitoken()) option.refuse("is not support multitoken");
      if (first.type() != second.type()) option.refuse("cannot merge values of different types");
      const auto parsed = std::any_cast<T>(parse(first));
      return Merge::merge(parsed, ParsedOption{name(), second}.template as<T>());
    }
  }

  std::string to_string() const override {
    if constexpr (!is_flag) {
      if (own_value()) return Serdes::serialize(*own_value());
    }
    return {};
  }

  const Option<T, Serdes, Merge> option;

 private:
  static constexpr bool is_flag = std::is_void_v<T>;

  const auto& own_value() const {
    return option.default_value_ ? option.default_value_ : option.implicit_value_;
  }

  const Group* group_;
};

}  // namespace tansy::v2
