#pragma once

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

/// The command line's options and the application's own settings, by name.
using AppBootstrappedConfig = boost::program_options::variables_map;

/// The setting that names the application's systemd unit, as std::string.
inline constexpr char service_name_setting[] = "__systemd_service_name";

/// The first step of a program's start, before any thread exists.
class AppBootstrapperBase {
 public:
  AppBootstrapperBase();
  virtual ~AppBootstrapperBase() = default;

  /// Installs the logger and reads the command line. It ends the process after answering --help
  /// or --version, and with a message and a failure status for a bad option.
  AppBootstrappedConfig Bootstrap(int argc, const char* const* argv);

 protected:
  /// Where a subclass's constructor adds its options.
  boost::program_options::options_description_easy_init add_options() {
    return options_.add_options();
  }

  /// Completes the settings that the command line gave.
  virtual void add_bootstrap_defaults(AppBootstrappedConfig& settings) = 0;

 private:
  AppBootstrappedConfig parse(int argc, const char* const* argv) const;

  boost::program_options::options_description options_{"Options"};
};
