#include <app/bootstrapper.h>
#include <tansy/logger.h>

#include <boost/program_options.hpp>
#include <cerrno>
#include <iostream>

namespace po = boost::program_options;

AppBootstrapperBase::AppBootstrapperBase() {
  add_options()("help", "show this text");
  add_options()("version", "show the version");
  add_options()("log-level", po::value<tansy::TraceLevel>()->default_value(tansy::TraceLevel::info),
                "extreme, debug, verbose, info, warning, error or off");
}

AppBootstrappedConfig AppBootstrapperBase::parse(int argc, const char* const* argv) const {
  AppBootstrappedConfig settings;
  try {
    const po::positional_options_description none;
    po::store(po::command_line_parser(argc, argv).options(options_).positional(none).run(),
              settings);
    po::notify(settings);
  } catch (const po::error& error) {
    std::cerr << program_invocation_short_name << ": " << error.what() << " (try --help)\n";
    std::exit(EXIT_FAILURE);
  }
  return settings;
}

AppBootstrappedConfig AppBootstrapperBase::Bootstrap(int argc, const char* const* argv) {
  tansy::init_logging(tansy::LogFacility::daemon);
  auto settings = parse(argc, argv);
  if (settings.contains("help")) {
    std::cout << "usage: " << program_invocation_short_name << " [OPTION...]\n" << options_;
    std::exit(EXIT_SUCCESS);
  }
  if (settings.contains("version")) {
    std::cout << program_invocation_short_name << " " PV5_VERSION "\n";
    std::exit(EXIT_SUCCESS);
  }
  tansy::set_log_level(settings["log-level"].as<tansy::TraceLevel>());
  add_bootstrap_defaults(settings);
  return settings;
}
