#include <tansy/cli/arg_parser.h>
#include <tansy/files.h>

#include <algorithm>

#include "cli/table.h"

namespace tansy::v2 {
namespace {

using OptionConcept = ArgParser::OptionConcept;

std::string synopsis_of(const OptionConcept& option) {
  std::string text = option.abbr() ? cat('-', *option.abbr(), ", ") : "    ";
  text += cat(option_prefix, option.name());
  if (option.has_value()) text += option.has_implicit_value() ? "[=<value>]" : " <value>";
  return text;
}

std::string explanation_of(const OptionConcept& option) {
  if (option.is_required()) return option.description() + " (required)";
  if (!option.has_default_value() || option.to_string().empty()) return option.description();
  return cat(option.description(), " (default: ", option.to_string(), ')');
}

}  // namespace

ArgParser::ArgParser() { add(Option<void>(help_option, "show this help")); }

void ArgParser::insert(const std::shared_ptr<const OptionConcept>& option) {
  for (const auto& known : options) {
    if (known->name() == option->name()) {
      throw ArgException(cat("duplicate commad line argument option: \"", option->name(), '"'));
    }
    if (option->abbr() && known->abbr() == option->abbr()) {
      throw ArgException(
          cat("duplicate commad line argument option abbreviation: \"", *option->abbr(), '"'));
    }
  }
  options.push_back(option);
  if (option->is_positional()) positionals.push_back(option);
  std::ranges::sort(options, {}, &OptionConcept::name);
}

const OptionConcept* ArgParser::find(std::string_view name) const {
  const auto found = std::ranges::find(options, name, &OptionConcept::name);
  return found == options.end() ? nullptr : found->get();
}

void ArgParser::help(int argc, const char* const* argv, std::ostream& out, int start) const {
  out << "Usage:";
  for (int i = 0; i <= start && i < argc; ++i) {
    out << ' ' << (i == 0 ? filename_without_extension(argv[i]) : argv[i]);
  }
  out << " [options]";
  for (const auto& option : positionals) {
    out << (option->is_required() ? cat(" <", option->name(), '>')
                                  : cat(" [", option->name(), ']'));
  }
  out << "\nOptions:\n";

  Table table;
  for (const auto& option : options) {
    table.emplace_back(synopsis_of(*option), explanation_of(*option));
  }
  print_table(out, table);
}

}  // namespace tansy::v2
