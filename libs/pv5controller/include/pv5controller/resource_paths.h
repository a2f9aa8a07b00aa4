#pragma once

/// The resources that the device library reads and writes on the controller's own server.
namespace pv5controller::resource_path {

inline constexpr char dimming[] = "/dimming";
inline constexpr char font[] = "/font";
inline constexpr char format[] = "/format";
inline constexpr char frames[] = "/frames";
inline constexpr char mods_available[] = "/mods_available";
inline constexpr char mods_configured[] = "/mods_configured";
inline constexpr char pending_configuration[] = "/pending_mod_configuration";
inline constexpr char pos[] = "/pos";
inline constexpr char products[] = "/pv5_products";
inline constexpr char run_test[] = "/run_test";
inline constexpr char update_ext_status[] = "/mods_configured/update_ext_status";

}  // namespace pv5controller::resource_path
