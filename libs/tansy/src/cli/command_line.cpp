#include <tansy/cli/arg_parser.h>

#include <algorithm>
#include <cctype>
#include <deque>

namespace tansy::v2 {
namespace {

using OptionConcept = ArgParser::OptionConcept;
using Words = std::deque<std::string>;

constexpr std::string_view end_of_options = "--";

// A lone dash and a negative number are values.
bool looks_like_option(std::string_view word) {
  if (word.starts_with(option_prefix)) return true;
  return word.size() > 1 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1]));
}

std::string take_first(Words& words) {
  auto word = std::move(words.front());
  words.pop_front();
  return word;
}

/// One pass over the words of a command line.
class CommandLine {
 public:
  CommandLine(const ArgParser& parser, Words words) : parser_(parser), words_(std::move(words)) {}

  ArgCollection read() && {
    read_named_options();
    read_positionals();
    if (!result_.has(help_option)) check_required();
    add_defaults();
    return std::move(result_);
  }

 private:
  void read_named_options() {
    while (!words_.empty()) {
      const auto word = take_first(words_);
      if (word == end_of_options) break;
      if (const auto* option = named_by(word)) {
        store(*option, read_value(*option, word));
      } else if (!looks_like_option(word)) {
        free_words_.push_back(word);
      } else if (!parser_.skip_unmatched) {
        throw ArgException("unknown option: " + word);
      }
    }
    free_words_.insert(free_words_.end(), words_.begin(), words_.end());
  }

  [[nodiscard]] const OptionConcept* named_by(std::string_view word) const {
    if (!looks_like_option(word)) return nullptr;
    const auto name = word.substr(0, word.find('='));
    if (name.starts_with(option_prefix)) return parser_.find(name.substr(option_prefix.size()));
    for (const auto& option : parser_.options) {
      if (option->abbr() && name == cat('-', *option->abbr())) return option.get();
    }
    return nullptr;
  }

  std::any read_value(const OptionConcept& option, const std::string& word) {
    if (const auto equals = word.find('='); equals != std::string::npos) {
      return option.parse(word.substr(equals + 1));
    }
    if (option.has_value() && !option.has_implicit_value() && value_follows()) {
      return take_value(option, words_, [this] { return value_follows(); });
    }
    if (option.is_value_required())
      throw ArgException("missing value for option: " + option.name());
    return option.value();
  }

  [[nodiscard]] bool value_follows() const {
    return !words_.empty() && words_.front() != end_of_options && !named_by(words_.front());
  }

  static std::any take_value(const OptionConcept& option, Words& words, const auto& more) {
    auto value = option.parse(take_first(words));
    for (int taken = 1; taken < option.multitoken_limit() && more(); ++taken) {
      value = option.merge(value, option.parse(take_first(words)));
    }
    return value;
  }

  void read_positionals() {
    const auto more = [this] { return !free_words_.empty(); };
    for (const auto& option : parser_.positionals) {
      if (more() && !result_.has(option->name())) {
        store(*option, take_value(*option, free_words_, more));
      }
    }
    if (more() && !parser_.skip_unmatched) {
      throw ArgException("unexpected argument: " + free_words_.front());
    }
  }

  void store(const OptionConcept& option, std::any value) {
    if (!option.is_repeatable() && result_.has(option.name())) {
      throw ArgException("option given more than once: " + option.name());
    }
    if (!fits_group(option)) {
      throw ArgException(
          cat("option ", option.name(), " cannot be used with the options of ", group_->name));
    }
    if (option.group()) group_ = option.group();
    result_.options.push_back({option.name(), std::move(value)});
  }

  [[nodiscard]] bool fits_group(const OptionConcept& option) const {
    return !group_ || !option.group() || option.group() == group_;
  }

  void check_required() const {
    for (const auto& option : parser_.options) {
      if (option->is_required() && fits_group(*option) && !result_.has(option->name())) {
        throw ArgException("missing required argument: " + option->name());
      }
    }
  }

  void add_defaults() {
    for (const auto& option : parser_.options) {
      if (option->has_default_value() && !result_.has(option->name())) {
        result_.options.push_back({option->name(), option->value()});
      }
    }
  }

  const ArgParser& parser_;
  Words words_;
  Words free_words_;
  const Group* group_ = nullptr;
  ArgCollection result_;
};

}  // namespace

ArgCollection ArgParser::parse(int argc, const char* const* argv, int start) const {
  const int first = std::clamp(start + 1, 0, argc);
  auto result = CommandLine(*this, Words(argv + first, argv + argc)).read();
  result.arguments.assign(argv, argv + argc);
  return result;
}

}  // namespace tansy::v2
