#include "log/log_file.h"

#include <grp.h>
#include <pv5controller/log/log.h>
#include <pwd.h>
#include <sys/stat.h>
#include <tansy/log.h>
#include <tansy/paths.h>
#include <unistd.h>

#include <array>
#include <boost/log/attributes/function.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sources/logger.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <cstdint>

namespace nusa {
namespace {

namespace logging = boost::log;
using tansy::here;
using tansy::paths::log_dir;
using Frontend = logging::sinks::synchronous_sink<logging::sinks::text_file_backend>;

constexpr std::uintmax_t mebibyte = 1024 * 1024;
constexpr auto rotation_size = 10 * mebibyte;
constexpr auto kept_size = 200 * mebibyte;
constexpr auto free_space = 50 * mebibyte;

constexpr char file_pattern[] = "pv5_log_%m-%d-%Y_%H-%M-%S.log";
constexpr char time_attribute[] = "AdjustedTimeStamp";
constexpr char account[] = "quorvintex";
constexpr mode_t directory_mode = 0755;

void assign_directory_owner() {
  std::array<char, 16384> strings{};
  group group_entry{};
  group* found_group = nullptr;
  getgrnam_r(account, &group_entry, strings.data(), strings.size(), &found_group);
  if (!found_group) return tansy::log_error(here(), "Could not find group '", account, "'");

  passwd user_entry{};
  passwd* found_user = nullptr;
  getpwnam_r(account, &user_entry, strings.data(), strings.size(), &found_user);
  if (!found_user) return tansy::log_error(here(), "Could not find user '", account, "'");

  const auto what =
      tansy::cat("user '", account, "' and group '", account, "' to nusa log directory");
  if (chown(log_dir, user_entry.pw_uid, group_entry.gr_gid) == 0) {
    tansy::log_info(here(), "Assigned ", what, " successfully");
  } else {
    tansy::log_error(here(), "Failed to assign ", what);
  }
}

boost::shared_ptr<logging::sinks::text_file_backend> make_backend() {
  namespace keywords = logging::keywords;
  auto backend = boost::make_shared<logging::sinks::text_file_backend>(
      keywords::file_name = tansy::cat(log_dir, file_pattern),
      keywords::rotation_size = rotation_size, keywords::open_mode = std::ios::out | std::ios::app,
      keywords::auto_flush = true);
  backend->set_file_collector(logging::sinks::file::make_collector(
      keywords::target = log_dir, keywords::max_size = kept_size,
      keywords::min_free_space = free_space));
  backend->scan_for_files(logging::sinks::file::scan_all, true);
  return backend;
}

void format_line(const logging::record_view& record, logging::formatting_ostream& line) {
  line << logging::extract<std::string>(time_attribute, record) << " - "
       << logging::extract<std::string>("Message", record);
}

}  // namespace

void prepare_log_directory() {
  struct stat status {};
  if (stat(log_dir, &status) == 0) {
    tansy::log_info(here(), "Found nusa log directory: ", log_dir);
  } else if (mkdir(log_dir, directory_mode) != 0) {
    tansy::log_error(here(), "Failed to create log directory!");
  } else {
    tansy::log_info(here(), "Created nusa log directory successfully: ", log_dir);
    assign_directory_owner();
  }
}

struct LogFile::Sink {
  boost::shared_ptr<Frontend> frontend = boost::make_shared<Frontend>(make_backend());
  logging::sources::logger logger;
};

LogFile::LogFile() : sink_(std::make_unique<Sink>()) {
  sink_->frontend->set_formatter(&format_line);
  const auto core = logging::core::get();
  core->add_global_attribute(time_attribute, logging::attributes::make_function(&get_timestamp));
  logging::add_common_attributes();
  core->add_sink(sink_->frontend);
}

LogFile::~LogFile() { logging::core::get()->remove_sink(sink_->frontend); }

void LogFile::write(const std::string& message) { BOOST_LOG(sink_->logger) << message; }

}  // namespace nusa
