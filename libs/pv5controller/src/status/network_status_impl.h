#pragma once

#include <pv5controller/ops/status_source.h>
#include <pv5controller/status/network_status.h>
#include <pv5controller/tree/sign_tree.h>

#include <atomic>
#include <mutex>
#include <span>

namespace nusa {

class NetworkStatusImpl : public NetworkStatus {
 public:
  NetworkStatusImpl(std::shared_ptr<pylon::Publisher> publisher,
                    std::shared_ptr<ErrorReporter> error_reporter,
                    std::shared_ptr<pv5controller::IStatusSource> engine);

  void status_poll(unsigned interval) override;
  void check_for_node_errors() override;
  StatusCodes get_status(const std::string& uuid) override;
  Statuses get_all_statuses() override;
  void set_status(const std::string& uuid, StatusCodes status) override;
  void set_status_from_list(const pv5controller::StatusChanges& changes) override;
  StatusCodes get_price_sync_status(const std::string& uuid) override;
  Statuses get_all_price_sync_statuses() override;
  void set_price_sync_status(const std::string& uuid, StatusCodes status) override;
  bool get_network_price_update_status() override { return prices_updated_; }
  void set_network_price_update_status(bool updated) override { prices_updated_ = updated; }
  StatusCodes get_network_price_lifecycle() override { return price_lifecycle_; }
  void set_network_price_lifecycle(StatusCodes lifecycle) override;
  void set_and_publish_price_lifecycle(StatusCodes lifecycle) override;
  void publish_price_status() override;
  void update_ui() override;
  void write_to_disk() override;
  bool update_mod_status(const std::string& uuid, StatusCodes status,
                         ModsConfigured* tree) override;
  std::list<std::string> get_mod_uuids(const ModsConfigured* tree) override;
  std::list<std::string> get_disp_uuids(const ModsConfigured* tree) override;

 private:
  using TreePlace = pv5controller::TreePlace;

  // network_status.cpp
  static std::list<std::string> get_all_uuids(const ModsConfigured& tree);
  void merge(const pv5controller::StatusChanges& changes, Statuses& into);
  void drain_accumulated_status();
  void forget_nodes_outside(const ModsConfigured& tree);
  /// Under the mutex, as the events that carry the flag are sent under it.
  void note_price_failure(StatusCodes status);
  void change_lifecycle(StatusCodes lifecycle);

  /// The caller of these holds the mutex, so that the events leave in the order of the changes.
  void send_snapshot() const;
  void send_price_status() const;

  // status_poll.cpp. Each wait is false when the program stops.
  bool wait_and_merge(std::chrono::milliseconds span);
  bool wait_for_next_round();
  bool wait_for_next_display(unsigned interval);
  bool query_module(Module& module, const pv5controller::comm_option& port, int network);
  void poll_round(unsigned interval);
  void poll_display(const std::string& uuid, ModsConfigured& tree);
  void net_status_get_display_status(const TreePlace& place,
                                     const pv5controller::comm_option& port);
  void mark_display_comm_error(const TreePlace& place);
  void fail_modules(std::span<Module* const> modules);
  void conclude_display(const TreePlace& place, StatusCodes status);

  const std::shared_ptr<pylon::Publisher> publisher_;
  const std::shared_ptr<ErrorReporter> error_reporter_;
  const std::shared_ptr<pv5controller::IStatusSource> engine_;

  std::atomic<bool> prices_updated_ = true;

  std::mutex mutex_;  // guards the two maps and the changes of the lifecycle
  Statuses node_statuses_;
  Statuses price_sync_statuses_;
  std::atomic<StatusCodes> price_lifecycle_ = price_update_uninitialized;
};

}  // namespace nusa
