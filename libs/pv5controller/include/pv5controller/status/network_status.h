#pragma once

#include <pv5controller/ports/status_changes.h>
#include <schema/Network.pb.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv5controller {
class IStatusSource;
}

namespace pylon {
class Publisher;
}

namespace nusa {

class ErrorReporter;

/// The health of the sign: a status and a price-synchronisation status for each node of the
/// configured tree, and the state of the last price update. Any thread may call it.
class NetworkStatus {
 public:
  using Statuses = std::map<std::string, StatusCodes>;  ///< By UUID.

  virtual ~NetworkStatus() = default;

  /// Merges the changes that the operations record and queries every display about once a minute,
  /// `interval` seconds apart, until the program stops.
  virtual void status_poll(unsigned interval) = 0;

  /// Sets ModStatusError while any node is in a state of error, and clears it otherwise.
  virtual void check_for_node_errors() = 0;

  /// An unknown UUID is entered as `unused`.
  [[nodiscard]] virtual StatusCodes get_status(const std::string& uuid) = 0;
  [[nodiscard]] virtual Statuses get_all_statuses() = 0;

  /// Both publish, unless the list is empty.
  virtual void set_status(const std::string& uuid, StatusCodes status) = 0;
  virtual void set_status_from_list(const pv5controller::StatusChanges& changes) = 0;

  /// An unknown UUID is `unused`. None of these publishes.
  [[nodiscard]] virtual StatusCodes get_price_sync_status(const std::string& uuid) = 0;
  [[nodiscard]] virtual Statuses get_all_price_sync_statuses() = 0;
  virtual void set_price_sync_status(const std::string& uuid, StatusCodes status) = 0;

  /// Whether the last price update reached every node: a node or a display set to
  /// price_update_failure, by any of the setters, or the lifecycle price_update_failure clears
  /// it, and the lifecycle price_update_ok sets it again.
  [[nodiscard]] virtual bool get_network_price_update_status() = 0;
  virtual void set_network_price_update_status(bool updated) = 0;

  [[nodiscard]] virtual StatusCodes get_network_price_lifecycle() = 0;
  virtual void set_network_price_lifecycle(StatusCodes lifecycle) = 0;
  virtual void set_and_publish_price_lifecycle(StatusCodes lifecycle) = 0;

  /// Publishes the price update flag with the lifecycle.
  virtual void publish_price_status() = 0;

  /// Publishes the status of every node, and then the price status.
  virtual void update_ui() = 0;

  /// Stores the node statuses in the configured tree. A route handler must not call it.
  virtual void write_to_disk() = 0;

  /// Sets the status of the tree's first node with the UUID; false when there is none.
  virtual bool update_mod_status(const std::string& uuid, StatusCodes status,
                                 ModsConfigured* tree) = 0;

  /// The tree's last one comes first.
  [[nodiscard]] virtual std::list<std::string> get_mod_uuids(const ModsConfigured* tree) = 0;
  [[nodiscard]] virtual std::list<std::string> get_disp_uuids(const ModsConfigured* tree) = 0;
};

/// The publisher may be empty; the other two must be set.
[[nodiscard]] std::shared_ptr<NetworkStatus> make_network_status(
    std::shared_ptr<pylon::Publisher> publisher, std::shared_ptr<ErrorReporter> error_reporter,
    std::shared_ptr<pv5controller::IStatusSource> engine);

/// Every node below those with the UUID, in the order of the tree.
[[nodiscard]] std::vector<std::string> collect_descendant_uuids(const std::string& uuid,
                                                                const ModsConfigured& tree);

/// True when the tree gives comm_error as the status of any node above the one with the UUID.
[[nodiscard]] bool is_ancestor_in_comm_error(const std::string& uuid, const ModsConfigured& tree);

/// True when the errors are above 20 percent of the attempts, counted in whole percent.
[[nodiscard]] bool display_exceeds_comm_error_threshold(int errors, int attempts);

}  // namespace nusa
