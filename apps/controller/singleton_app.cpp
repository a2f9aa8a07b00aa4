#include "singleton_app.h"

#include <pv5controller/util/directories.h>

#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace {

template <DirsSection section>
std::filesystem::path directory() {
  return fileops::fileops_internal::FS_DIRS_BASE<DirsModule::pv5, section>();
}

}  // namespace

SingletonAppBootstrapperBase::SingletonAppBootstrapperBase(std::string module_name)
    : module_name_(std::move(module_name)) {
  add_options()(sudo_password_option, po::value<std::string>()->default_value("", ""),
                "the file with sudo's password for the offline update");
}

void SingletonAppBootstrapperBase::add_bootstrap_defaults(AppBootstrappedConfig& settings) {
  const auto add = [&](const char* name, const auto& value) {
    settings.emplace(name, po::variable_value(value, /*defaulted=*/false));
  };
  add("__dirs_config", directory<DirsSection::Configuration>());
  add("__dirs_runtime", directory<DirsSection::Runtime>());
  add("__dirs_persist", directory<DirsSection::Persistent>());
  add(service_name_setting, module_name_ + ".service");
}

SingletonAppBase::SingletonAppBase(AppBootstrappedConfig& config, std::string route_prefix)
    : AppBase(config, std::move(route_prefix)) {
  AddRouteHandler(RoutePattern("^/?$", HttpRequestMethod::GET, BaseRoute::yes),
                  [this](HttpContext& context) { HandleAppRoot(context); });
}
