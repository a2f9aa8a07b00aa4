#include "resource/loading.h"

#include <pv5controller/log/log.h>
#include <pylon/exceptions.h>
#include <tansy/text.h>

#include <ctime>
#include <iomanip>
#include <typeinfo>

namespace nusa {
namespace {

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return tansy::to_string(std::put_time(&local, "%Y-%m-%d_%H:%M:%S"));
}

const char* type_name(const std::exception& error) {
  if (typeid(error) == typeid(pylon::ValidateException)) return "pylon::ValidateException";
  if (typeid(error) == typeid(pylon::SerdesException)) return "pylon::SerdesException";
  return "std::exception";
}

}  // namespace

void backup_resource_file(const std::exception& error, const std::filesystem::path& file) {
  const std::string backup = file.string() + "_" + local_time_text() + ".bck";
  std::filesystem::rename(file, backup);
  log_error(tansy::cat("Caught ", type_name(error), " renaming ", file.string(), " to ", backup,
                       " and creating default protobuf resource"),
            LogDestination::file_and_console);
}

void fail_unexpectedly(const std::string& name) {
  const std::string text = "Unexpected error encountered while loading " + name + " resource";
  log_error(text, LogDestination::file_and_console);
  throw std::runtime_error(text);
}

}  // namespace nusa
