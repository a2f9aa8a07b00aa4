#include <tansy/cli/cli.h>
#include <tansy/files.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "cli/table.h"

namespace tansy::tansy_internal {
namespace {

using v2::ArgCollection;
using v2::Candidates;
using v2::CompletionSpec;
using v2::ProgramLeaf;
using Leaves = std::span<const ProgramLeaf>;

// The program, "_completion" and three options with their values.
constexpr std::size_t arguments_before_words = 8;
constexpr std::size_t operation_word = 2;

const ProgramLeaf* find_leaf(Leaves leaves, std::string_view name) {
  const auto found = std::ranges::find(leaves, name, &ProgramLeaf::name);
  return found == leaves.end() ? nullptr : &*found;
}

CompletionSpec read_request(const ArgCollection& parsed) {
  const auto& all = parsed.arguments;
  return {.cword = parsed.get("CWORD").as<int>(),
          .line = parsed.get("LINE").as<std::string>(),
          .point = parsed.get("POINT").as<int>(),
          .words = {all.begin() + std::min(all.size(), arguments_before_words), all.end()}};
}

Candidates candidates_for(const CompletionSpec& request, Leaves leaves) {
  if (request.cword == 1) {
    Candidates names;
    for (const auto& leaf : leaves) names.push_back(leaf.name());
    return compgen(request, std::move(names));
  }
  if (request.words.size() <= operation_word) return {};
  const auto* leaf = find_leaf(leaves, request.words[operation_word]);
  return leaf ? leaf->complete(request) : Candidates();
}

int print_candidates(const Candidates& candidates) {
  const std::set distinct(candidates.begin(), candidates.end());
  std::cout << join(Candidates(distinct.begin(), distinct.end()), " ") << std::endl;
  return EXIT_SUCCESS;
}

ProgramLeaf completion_leaf(Leaves leaves) {
  return ProgramLeaf("", "")
      .add(v2::Option<int>("CWORD", ""))
      .add(v2::Option<std::string>("LINE", ""))
      .add(v2::Option<int>("POINT", ""))
      .skip_unmatched_arguments()
      .set_body([leaves](const ArgCollection& parsed) {
        return print_candidates(candidates_for(read_request(parsed), leaves));
      });
}

}  // namespace

int print_usage(std::string_view version, Leaves leaves, std::string_view program) {
  v2::Table table;
  if (!version.empty()) table.emplace_back("version", "show the version");
  for (const auto& leaf : leaves) table.emplace_back(leaf.name(), leaf.description());
  std::cout << "Usage: " << filename_without_extension(program) << " <operation> [options]\n"
            << "Operations:\n";
  v2::print_table(std::cout, table);
  return EXIT_SUCCESS;
}

int run_cli(std::string_view version, Leaves leaves, int argc, const char* const* argv) {
  const std::string_view operation = argc > 1 ? argv[1] : "help";
  if (operation == "help" || operation == "--help") {
    return print_usage(version, leaves, argc > 0 ? argv[0] : "");
  }
  if (!version.empty() && (operation == "version" || operation == "--version")) {
    std::cout << version << std::endl;
    return EXIT_SUCCESS;
  }
  if (operation == "_completion") return completion_leaf(leaves)(argc, argv);
  if (const auto* leaf = find_leaf(leaves, operation)) return (*leaf)(argc, argv);
  throw ArgException(cat("Unknown command: ", operation));
}

}  // namespace tansy::tansy_internal
