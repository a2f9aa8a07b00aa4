#pragma once

#include <tansy/cli/program_leaf.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tansy::tansy_internal {

int run_cli(std::string_view version, std::span<const v2::ProgramLeaf> leaves, int argc,
            const char* const* argv);
int print_usage(std::string_view version, std::span<const v2::ProgramLeaf> leaves,
                std::string_view program);

}  // namespace tansy::tansy_internal

namespace tansy::v2 {

/// The front end of a program whose first argument names one of N operations.
///
/// It also answers "help", "version" (unless the version is empty) and a shell's request
///
///     _completion --CWORD <n> --LINE <line> --POINT <n> -- <the words of the line>
///
/// to which it prints the candidates on one line.
template <std::size_t N>
class Cli {
 public:
  template <typename... Leaves>
  explicit Cli(std::string version, Leaves... leaves)
      : version_(std::move(version)), leaves_{std::move(leaves)...} {}

  /// Returns the exit status. Throws ArgException for an unknown operation, and catches nothing.
  int operator()(int argc, const char* const* argv) const {
    return tansy_internal::run_cli(version_, leaves_, argc, argv);
  }

  /// Lists the operations on standard output and returns 0.
  int usage(std::string_view program) const {
    return tansy_internal::print_usage(version_, leaves_, program);
  }

 private:
  std::string version_;
  std::array<ProgramLeaf, N> leaves_;
};

template <typename... Leaves>
Cli(std::string, Leaves...) -> Cli<sizeof...(Leaves)>;

}  // namespace tansy::v2
