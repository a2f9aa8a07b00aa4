#pragma once

#include <tansy/cli/arg_parser.h>
#include <tansy/cli/completion.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace tansy::v2 {

/// One operation of a program: its options, their completers and the body that runs with them.
class ProgramLeaf {
 public:
  /// Returns the exit status.
  using Body = std::function<int(const ArgCollection&)>;

  ProgramLeaf(std::string name, std::string description)
      : name_(std::move(name)), description_(std::move(description)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::string& description() const { return description_; }

  /// Throws what `ArgParser::add` throws.
  template <typename T, typename Serdes, typename Merge>
  ProgramLeaf& add(const Option<T, Serdes, Merge>& option) {
    parser_.add(option);
    return *this;
  }

  /// Replaces the option's earlier completer. Throws ArgException when there is no such option.
  ProgramLeaf& add_completer(const std::string& option, Completer completer);
  ProgramLeaf& set_body(Body body);
  ProgramLeaf& skip_unmatched_arguments();

  /// Parses the words after the operation's name, then prints the help or runs the body. Gives 1
  /// when there is no body. Nothing is caught.
  int operator()(int argc, const char* const* argv) const;

  /// What its completer proposes where an option's value is due, and else the options' names.
  [[nodiscard]] Candidates complete(const CompletionSpec& request) const;

 private:
  std::string name_;
  std::string description_;
  Body body_;
  ArgParser parser_;
  std::map<std::string, Completer> completers_;
};

}  // namespace tansy::v2
