#pragma once

#include <app/app_base.h>
#include <app/bootstrapper.h>

#include <string>

/// The option that names the file with the offline update's password.
inline constexpr char sudo_password_option[] = "sudo-password-file";

/// Completes the command line with the program's directories and its systemd unit.
class SingletonAppBootstrapperBase : public AppBootstrapperBase {
 public:
  explicit SingletonAppBootstrapperBase(std::string module_name);

 protected:
  /// Never replaces a setting that is there.
  void add_bootstrap_defaults(AppBootstrappedConfig& settings) override;

 private:
  std::string module_name_;
};

/// A service of which a machine runs one. It answers the HTTP root route.
class SingletonAppBase : public AppBase {
 public:
  SingletonAppBase(AppBootstrappedConfig& config, std::string route_prefix);
};
