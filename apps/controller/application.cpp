#include "application.h"

#include <pv5controller/clock.h>
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/status/network_status.h>

#include "jobs/panel_jobs.h"
#include "jobs/status_led_job.h"
#include "jobs/xpbr_job.h"
#include "panel/devices.h"
#include "panel/eeprom.h"
#include "resource/changes.h"
#include "resource/loading.h"

using namespace nusa;
using namespace pv5controller;

namespace {

constexpr char http_route_prefix[] = "/quorvintex/nusa/1.0";
constexpr tansy::WorkerRange job_workers{1, 3};

/// Under these POS types a line is in use only when it names a POS product.
bool feeds_by_product_id(int price_mode) {
  return price_mode != pos_type::manual && price_mode != pos_type::sapphire &&
         price_mode != pos_type::web_api;
}

}  // namespace

NusaApplication::NusaApplication(AppBootstrappedConfig& config)
    : SingletonAppBase(config, http_route_prefix),
      schedule_(tansy::make_schedule(job_workers, tansy::make_clock_factory()->make_steady_clock(),
                                     tansy::make_wall_clock())),
      error_reporter_(make_error_reporter()) {
  // Both come before any route or thread: a later load would undo an accepted POS type.
  panel::setup_gpio_pins();
  panel::load_eeprom_image();
  load_resources();
  migrate_products();
}

// The threads and the jobs send requests to the server, whose routes in turn use the members.
NusaApplication::~NusaApplication() {
  request_stop();
  button_input_runner_.reset();
  network_status_runner_.reset();
  main_runner_.reset();
  schedule_->stop();
  stop_zmq();
  // Nothing can change the image any more, and an earlier save may have failed.
  panel::save_eeprom_image();
  panel::release_services();
  shutdown_pv5_logging();
}

void NusaApplication::load_resources() {
  pv5_products_ = load_resource<PV5ProductsResource>(
      "pv5_products",
      [this](auto&, auto& products, auto&) { price_feed_.on_products_changed(products); },
      PriceSources{[this] { return price_feed_.tenths(); },
                   [](const PV5Products& table) { return panel::engine.is_storing(table); }});
  font_ = load_resource<FontResource>("font", when_stored(on_font_changed));
  format_ = load_resource<FormatResource>(
      "format", [this](auto&, auto& format, auto&) { price_feed_.on_format_changed(format); });
  pos_ = load_resource<PosResource>("pos");
  pending_mod_configuration_ =
      load_resource<PendingModConfigurationResource>("pending_mod_configuration");
  mods_configured_ = load_resource<ModsConfiguredResource>("mods_configured");
  mods_available_ = load_resource<ModsAvailableResource>("mods_available");
  dimming_ = load_resource<DimmingResource>("dimming", when_stored(on_dimming_changed));
  frames_ = load_resource<FramesResource>("frames", when_stored(on_frames_changed));
  price_feed_.start_with(pv5_products_->get(), format_->get());
}

// A table of version 0 was stored before products had an enabled flag.
void NusaApplication::migrate_products() {
  auto table = pv5_products_->get();
  const auto pos = pos_->get();
  if (!table || !pos || table->schema_version() != 0) return;
  table->set_schema_version(products_schema_version);
  for (Product& product : *table->mutable_products()) {
    const bool names_no_product = product.id() == "0000" || product.id() == no_product_id;
    product.set_enabled(!(names_no_product && feeds_by_product_id(pos->price_mode())));
  }
  pv5_products_->set(table);
}

void NusaApplication::Startup() {
  log_info("nusa application startup", LogDestination::file_and_console);
  announce(AppState::Startup);
  start_runners();
  schedule_jobs();
}

void NusaApplication::Shutdown() {
  log_info("nusa application shutdown", LogDestination::file_and_console);
  announce(AppState::Offline);
  shutting_down_ = true;
}

void NusaApplication::announce(AppState state) {
  error_reporter_->clear_all_state();
  error_reporter_->set_state(state);
  publish_app_states(publisher_, *error_reporter_);
}

void NusaApplication::start_runners() {
  const std::shared_ptr<IStatusSource> engine(&panel::engine, [](IStatusSource*) {});
  network_status_ = make_network_status(publisher_, error_reporter_, engine);
  main_runner_.emplace(panel::Services{error_reporter_, publisher_, network_status_},
                       config()[sudo_password_option].as<std::string>());
  network_status_runner_.emplace(network_status_);
  button_input_runner_.emplace(button_input_);
}

void NusaApplication::schedule_jobs() {
  const std::shared_ptr<tansy::Job> jobs[] = {
      std::make_shared<RecurringJob>(tansy::Milliseconds(10), shutting_down_),
      std::make_shared<WaitForKeyJob>(tansy::Milliseconds(10)),
      std::make_shared<StatusLedJob>(tansy::Milliseconds(500), error_reporter_, publisher_,
                                     button_input_, StatusLed(panel::gpio)),
      std::make_shared<XPBRJob>(tansy::Seconds(10), shutting_down_),
  };
  const tansy::Duration for_ever(tansy::TimeConcept::positive_infinity);
  for (const auto& job : jobs) schedule_->insert(job, tansy::Seconds(0), for_ever);
}
