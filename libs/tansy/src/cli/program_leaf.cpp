#include <tansy/cli/program_leaf.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace tansy::v2 {
namespace {

constexpr int operation_argument = 1;

// The nearest option before the word being completed, if it still lacks a value.
const ArgParser::OptionConcept* option_awaiting_value(const ArgParser& parser,
                                                      const CompletionSpec& request) {
  const auto previous = std::min<std::int64_t>(request.cword, std::ssize(request.words) - 1);
  int values = 0;
  for (auto i = previous; i >= 1; --i) {
    const auto& word = request.words[i];
    if (!word.starts_with(option_prefix)) {
      ++values;
    } else if (const auto* option = parser.find(trim_prefix(word, option_prefix))) {
      const int limit = option->is_multitoken() ? option->multitoken_limit() : 1;
      return option->has_value() && values < limit ? option : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

ProgramLeaf& ProgramLeaf::add_completer(const std::string& option, Completer completer) {
  if (!parser_.find(option)) {
    throw ArgException(cat("unknown command line argument option: \"", option, '"'));
  }
  completers_[option] = std::move(completer);
  return *this;
}

ProgramLeaf& ProgramLeaf::set_body(Body body) {
  body_ = std::move(body);
  return *this;
}

ProgramLeaf& ProgramLeaf::skip_unmatched_arguments() {
  parser_.skip_unmatched = true;
  return *this;
}

int ProgramLeaf::operator()(int argc, const char* const* argv) const {
  const auto arguments = parser_.parse(argc, argv, operation_argument);
  if (arguments.has(help_option)) {
    parser_.help(argc, argv, std::cout, operation_argument);
    return EXIT_SUCCESS;
  }
  return body_ ? body_(arguments) : EXIT_FAILURE;
}

Candidates ProgramLeaf::complete(const CompletionSpec& request) const {
  if (request.cword < 1) return {};
  if (const auto* option = option_awaiting_value(parser_, request)) {
    const auto completer = completers_.find(option->name());
    return completer == completers_.end() ? Candidates() : completer->second(request);
  }
  Candidates names;
  for (const auto& option : parser_.options) names.push_back(cat(option_prefix, option->name()));
  return compgen(request, std::move(names));
}

}  // namespace tansy::v2
