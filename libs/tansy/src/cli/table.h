#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tansy::v2 {

/// Terms, each with its explanation.
using Table = std::vector<std::pair<std::string, std::string>>;

/// Writes indented lines whose explanations start in one column.
inline void print_table(std::ostream& out, const Table& table) {
  std::size_t width = 0;
  for (const auto& row : table) width = std::max(width, row.first.size());
  for (const auto& [term, explanation] : table) {
    out << "  " << term << std::string(width - term.size(), ' ') << "  " << explanation << '\n';
  }
}

}  // namespace tansy::v2
