#pragma once

/// Every fixed socket, device and file of the system.
namespace tansy::paths {

inline constexpr char run_dir[] = "/run/nusa";
inline constexpr char service_socket_name[] = "zmq.sock";
inline constexpr char relay_dir[] = "/run/nusa/relayd";
inline constexpr char relay_pub_socket_name[] = "pub.sock";
inline constexpr char relay_sub_socket_name[] = "sub.sock";
inline constexpr char controller_run_dir[] = "/run/nusa/pv5";
inline constexpr char controller_fcgi_socket[] = "/run/nusa/pv5/fcgi.sock";
inline constexpr char controller_endpoint[] = "ipc:///var/run/nusa/pv5/zmq.sock";
inline constexpr char event_dir[] = "/var/run/nusa/nodejs";
inline constexpr char event_endpoint[] = "ipc:///var/run/nusa/nodejs/sub.sock";

inline constexpr char null_device[] = "/dev/null";
inline constexpr char gpio_device[] = "/dev/gpiomem";
inline constexpr char pos_port[] = "/dev/posport";
inline constexpr char rs485_port_a[] = "/dev/rs485porta";
inline constexpr char rs485_port_b[] = "/dev/rs485portb";
inline constexpr char usb_port_prefix[] = "/dev/ttyUSB";
inline constexpr char system_log_socket[] = "/dev/log";

inline constexpr char config_base_dir[] = "/etc/nusa/config";
inline constexpr char state_base_dir[] = "/var/lib/nusa";
inline constexpr char log_dir[] = "/var/log/nusa/";
inline constexpr char config_dir[] = "/etc/nusa/config/pv5";
inline constexpr char state_dir[] = "/var/lib/nusa/pv5";
inline constexpr char format_file[] = "/var/lib/nusa/pv5/format";
inline constexpr char version_file[] = "/etc/nusa/config/pv5/version.txt";
inline constexpr char module_firmware_file[] = "/etc/nusa/config/pv5/marrowby_bootload.fud";

inline constexpr char hostapd_config[] = "/etc/hostapd/hostapd.conf";
inline constexpr char hostapd_backup[] = "/etc/hostapd/hostapd.conf.bck";
inline constexpr char networking_config[] = "/etc/nusa/config/pv5/nusa-networking.config";
inline constexpr char networking_backup[] = "/etc/nusa/config/pv5/nusa-networking.config.bck";
inline constexpr char ui_config[] = "/etc/nusa/config/pv5/config.json";
inline constexpr char ui_access[] = "/etc/nusa/config/pv5/ui_access.json";

inline constexpr char offline_update_script[] =
    "/usr/share/nusa/ui/update_scripts/runOfflineUpdate.sh";
inline constexpr char patch_manifest[] = "/var/lib/nusa/patches/2025.06.09.manifest";

}  // namespace tansy::paths
