#pragma once

#include <marrowby/modes.h>
#include <pv5controller/ports/timer.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pv5controller {

/// The designations of the ports that are always there.
inline constexpr char sign_port_a[] = "485A";
inline constexpr char sign_port_b[] = "485B";
inline constexpr char pos_port_num[] = "POS";

/// A destination that no client radio has, so that the next selection reaches the modem.
inline constexpr char unknown_destination[] = "DEADBEEFDEADBEEF";

/// One serial port and the networks behind it. It is a plain value: it neither owns its
/// descriptor nor takes a lock.
class comm_option {
 public:
  /// The displays on a wired port, or those behind one client radio.
  class network {
   public:
    /// The number of a network that needs no select text.
    static constexpr std::uint8_t no_atn_number = 255;

    /// The number of displays.
    [[nodiscard]] std::uint8_t get_parent_count() const { return parent_count_; }
    void set_parent_count(std::uint8_t count) { parent_count_ = count; }

    /// The number of modules in all displays.
    [[nodiscard]] std::uint16_t get_mod_count() const { return mod_count_; }
    void set_mod_count(std::uint16_t count) { mod_count_ = count; }

    /// The display mode last sent.
    [[nodiscard]] marrowby::MTRX_Display_Mode get_display_mode() const { return display_mode_; }
    void set_display_mode(marrowby::MTRX_Display_Mode mode) { display_mode_ = mode; }

    /// The address of the client radio; on a wired port, the UUID of the port's node.
    [[nodiscard]] std::string get_client_uuid() const { return client_uuid_; }
    void set_client_uuid(std::string uuid) { client_uuid_ = std::move(uuid); }

    /// The tag that log lines show: "-" on a wired port, else as "A1" or, for PV3, "1".
    [[nodiscard]] std::string get_client_server_relationship() const { return relationship_; }
    void set_client_server_relationship(std::string tag) { relationship_ = std::move(tag); }

    /// The command by which a PV3 radio selects the network, or the empty text.
    [[nodiscard]] std::string get_atn_number() const;
    /// Names the entry of the PV3 radio's table. Above 3 there is none.
    void set_atn_number(std::uint8_t entry);
    /// That entry, or `no_atn_number`.
    [[nodiscard]] std::uint8_t get_translated_index() const { return atn_number_; }

    void set_price_change_error(bool failed) { price_change_error = failed; }

    bool price_change_error = false;         ///< the last price change failed
    std::vector<std::string> display_uuids;  ///< in configured order

   private:
    std::uint8_t parent_count_ = 0;
    std::uint16_t mod_count_ = 0;
    marrowby::MTRX_Display_Mode display_mode_ = marrowby::MTRX_Display_Mode::normal;
    std::string client_uuid_;
    std::string relationship_;
    std::uint8_t atn_number_ = no_atn_number;
  };

  comm_option();
  comm_option(int fd, std::string port_num);

  /// The descriptor; negative while the port is not open.
  [[nodiscard]] int get_fd() const { return fd_; }
  void set_fd(int fd) { fd_ = fd; }

  /// Whether the displays are reached through a server radio.
  [[nodiscard]] bool is_radio() const { return radio_; }
  void set_radio(bool radio) { radio_ = radio; }

  /// Whether the port leads to equipment of the earlier generation.
  [[nodiscard]] bool is_pv3() const { return pv3_; }
  void set_pv3(bool pv3) { pv3_ = pv3; }

  [[nodiscard]] bool is_pv5_radio() const { return radio_ && !pv3_; }
  [[nodiscard]] bool is_pv3_radio() const { return radio_ && pv3_; }

  /// The designation: "485A", "485B", "POS" or a place on the USB tree, as "1.3:00".
  [[nodiscard]] std::string get_port_num() const { return port_num_; }
  void set_port_num(std::string port_num);
  /// The designation as people read it, as "Sign Port 1" or "USB Port 3".
  [[nodiscard]] std::string get_port_num_plaintext() const { return port_num_plaintext_; }

  /// The address of the client radio that is selected.
  [[nodiscard]] std::string get_current_dest_addr() const { return current_dest_addr_; }
  void set_current_dest_addr(std::string address) { current_dest_addr_ = std::move(address); }

  /// The device path.
  [[nodiscard]] std::string get_fs_location() const { return fs_location_; }
  void set_fs_location(std::string path) { fs_location_ = std::move(path); }

  /// The UUID of the port's node in the configured tree.
  [[nodiscard]] std::string get_mods_configured_uuid() const { return mods_configured_uuid_; }
  void set_mods_configured_uuid(std::string uuid) { mods_configured_uuid_ = std::move(uuid); }

  /// Appends a network with default values and returns it.
  network& add_network() { return networks.emplace_back(); }
  void clear_network_list() { networks.clear(); }
  /// True when some network lists a display.
  [[nodiscard]] bool has_connected_networks() const;
  /// The network of the selected client: 0 when none matches, -1 when there are no networks.
  [[nodiscard]] int get_current_network_index() const;

  std::vector<network> networks;  ///< in configured order
  Timer timer;                    ///< runs while a reply is awaited
  /// How often the modems had lost power when the client was selected. They forget it each time.
  unsigned selected_at_power_cycle = 0;

 private:
  int fd_;
  bool radio_ = false;
  bool pv3_ = false;
  std::string port_num_;
  std::string port_num_plaintext_;
  std::string current_dest_addr_ = unknown_destination;
  std::string fs_location_;
  std::string mods_configured_uuid_;
};

}  // namespace pv5controller
