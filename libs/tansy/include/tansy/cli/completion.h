#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tansy::v2 {

/// What the shell asks when the user presses Tab.
struct CompletionSpec {
  /// The position of the word being completed on the shell's line, where the program is word 0.
  std::int32_t cword = 0;
  std::string line;
  /// The cursor's position in `line`.
  std::int32_t point = 0;
  /// A separator and then the words of the line, so the one being completed is at `cword` + 1.
  std::vector<std::string> words;

  /// The word being completed; empty when the list does not have it.
  [[nodiscard]] std::string current_word() const;
};

using Candidates = std::vector<std::string>;
using Completer = std::function<Candidates(const CompletionSpec&)>;

/// The candidates that start with the word being completed, in their order.
Candidates compgen(const CompletionSpec& request, Candidates candidates);

enum class CompletionType { any_path };

/// Proposes the paths that continue the word; those of directories end with a slash.
Completer FileSystemOptionCompleter(CompletionType type = CompletionType::any_path);

/// Proposes the names of the log levels.
Completer LogLevelOptionCompleter();

}  // namespace tansy::v2
