#pragma once

#include <pv5controller/log/error_reporter.h>
#include <tansy/schedule.h>

#include <atomic>
#include <memory>
#include <optional>

#include "button/button_input.h"
#include "resource/price_feed.h"
#include "resource/resources.h"
#include "runners.h"
#include "singleton_app.h"

/// The controller: it owns the resources, the jobs and the threads, and serves the routes.
class NusaApplication : public SingletonAppBase {
 public:
  /// Loads the core resources. Throws when one cannot even be replaced by its default.
  explicit NusaApplication(AppBootstrappedConfig& config);
  ~NusaApplication() override;

 protected:
  void init_zmq_routes(const std::shared_ptr<pylon::Server>& server) override;
  void Startup() override;
  void Shutdown() override;

 private:
  void load_resources();
  void migrate_products();
  void add_resource_routes(pylon::Server& server);
  void add_command_routes(pylon::Server& server);
  void start_runners();
  void schedule_jobs();
  void announce(nusa::AppState state);

  std::atomic<bool> shutting_down_ = false;
  std::shared_ptr<tansy::Schedule> schedule_;
  std::shared_ptr<pylon::Publisher> publisher_;
  std::shared_ptr<nusa::ErrorReporter> error_reporter_;
  std::shared_ptr<nusa::NetworkStatus> network_status_;
  std::shared_ptr<nusa::ButtonInput> button_input_;

  nusa::PriceFeed price_feed_;
  std::shared_ptr<nusa::FontResource> font_;
  std::shared_ptr<nusa::FormatResource> format_;
  std::shared_ptr<nusa::PosResource> pos_;
  std::shared_ptr<nusa::PV5ProductsResource> pv5_products_;
  std::shared_ptr<nusa::ModsConfiguredResource> mods_configured_;
  std::shared_ptr<nusa::ModsAvailableResource> mods_available_;
  std::shared_ptr<nusa::PendingModConfigurationResource> pending_mod_configuration_;
  std::shared_ptr<nusa::DimmingResource> dimming_;
  std::shared_ptr<nusa::FramesResource> frames_;

  std::optional<MainRunner> main_runner_;
  std::optional<nusa::NetworkStatusRunner> network_status_runner_;
  std::optional<nusa::ButtonInputRunner> button_input_runner_;
};
