// What a change of a resource sets going. Each runs on the saving thread before the file is
// written, and refuses the change by throwing. When the file then cannot be put in place, it runs
// again from the new value back to the stored one, so it must set the sign from the value alone.
#pragma once

#include <pv5controller/log/log.h>
#include <schema/Nusa.pb.h>

#include <optional>
#include <string>

namespace nusa {

/// A change callback that does the work for a new value, and nothing for a delete.
template <typename T>
[[nodiscard]] auto when_stored(void (*work)(const T&)) {
  return [work](const std::optional<T>&, const std::optional<T>& value, const auto&) {
    if (value) work(*value);
  };
}

void log_change(const std::string& prefix, const google::protobuf::Message& value,
                LogDestination destination = LogDestination::file_and_console);

void on_font_changed(const Font& font);
void on_dimming_changed(const Dimming& dimming);
void on_frames_changed(const Frames& frames);
void on_wifi_changed(const Wifi& wifi);

/// Switches the POS link and the EEPROM image to the type, and publishes the one then in use.
void on_pos_changed(const POS& pos);

/// Sets the POS offsets of the first 15 lines, or none of them when one is no usable number.
void on_pv3_products_changed(const ProductMappingPV3& table);

}  // namespace nusa
