#include <tansy/cli/completion.h>
#include <tansy/trace_level.h>

#include <filesystem>

namespace tansy::v2 {
namespace {

namespace fs = std::filesystem;

Candidates paths_beside(const std::string& word) {
  const auto directory = fs::path(word).remove_filename();
  Candidates paths;
  std::error_code unreadable;
  for (fs::directory_iterator entry(directory.empty() ? "." : directory, unreadable), end;
       entry != end; entry.increment(unreadable)) {
    const auto path = directory / entry->path().filename();
    paths.push_back(entry->is_directory(unreadable) ? path / "" : path);
  }
  return paths;
}

Candidates level_names() {
  Candidates names;
  for (int level = 0; level <= static_cast<int>(TraceLevel::off); ++level) {
    names.emplace_back(trace_level_name(static_cast<TraceLevel>(level)));
  }
  return names;
}

}  // namespace

std::string CompletionSpec::current_word() const {
  const auto index = std::int64_t{cword} + 1;
  return index >= 0 && index < std::ssize(words) ? words[index] : "";
}

Candidates compgen(const CompletionSpec& request, Candidates candidates) {
  const auto typed = request.current_word();
  std::erase_if(candidates, [&](const auto& candidate) { return !candidate.starts_with(typed); });
  return candidates;
}

Completer FileSystemOptionCompleter(CompletionType) {
  return [](const CompletionSpec& request) {
    return compgen(request, paths_beside(request.current_word()));
  };
}

Completer LogLevelOptionCompleter() {
  return [](const CompletionSpec& request) { return compgen(request, level_names()); };
}

}  // namespace tansy::v2
