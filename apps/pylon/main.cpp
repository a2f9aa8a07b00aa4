#include <tansy/cli/cli.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "console.h"
#include "operations/operations.h"

namespace {

constexpr char version[] = "1.0";

}  // namespace

int main(int argc, char** argv) {
  try {
    const tansy::v2::Cli cli(version, tool::post(), tool::head(), tool::get(), tool::put(),
                             tool::del(), tool::listen(), tool::publish(), tool::log());
    const int status = cli(argc, argv);
    return std::cout.flush() ? status : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::cout << tool::red << error.what() << tool::reset_colour << std::endl;
    return EXIT_FAILURE;
  }
}
