#include "console.h"

#include <tansy/text.h>

#include <cstdlib>
#include <iostream>
#include <mutex>

namespace tool {
namespace {

void print(std::string_view colour, std::string_view text, Then then) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::cout << colour << text << '\n' << (then == Then::reset ? reset_colour : "") << std::flush;
}

}  // namespace

void print_line(std::string_view text) { print("", text, Then::keep_colour); }

void print_green(std::string_view text, Then then) { print(green, text, then); }

int fail(std::string_view text, Then then) {
  print(red, text, then);
  return EXIT_FAILURE;
}

int fail_to_open(std::string_view path) {
  return fail(tansy::cat("failed to open file: ", path), Then::keep_colour);
}

}  // namespace tool
