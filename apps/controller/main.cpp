#include <pv5controller/log/log.h>
#include <pv5controller/util/directories.h>
#include <sys/wait.h>

#include <cstdlib>

#include "application.h"

namespace {

bool is_only_instance() {
  const int status = std::system("exit $(pgrep --count PV5_Controller)");
  if (status == -1 || !WIFEXITED(status)) {
    nusa::log_error("pv5controller process check failed");
    return false;
  }
  // The count includes this process, unless it runs under another name.
  if (WEXITSTATUS(status) > 1) {
    nusa::log_error("pv5controller process already running; exiting...");
    return false;
  }
  return true;
}

int run_application(int argc, char** argv) {
  const std::string module_name(fileops::name_of(DirsModule::pv5));
  auto config = SingletonAppBootstrapperBase(module_name).Bootstrap(argc, argv);
  NusaApplication application(config);
  return application.Run();
}

}  // namespace

int main(int argc, char** argv) try {
  nusa::log_info("PV5 Controller Starting");
  return is_only_instance() ? run_application(argc, argv) : EXIT_FAILURE;
} catch (const std::exception& error) {
  nusa::log_error(error.what());
  return EXIT_FAILURE;
}
