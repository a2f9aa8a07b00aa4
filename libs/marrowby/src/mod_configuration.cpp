#include <marrowby/mod_configuration.h>

namespace marrowby {
namespace {

constexpr std::uint8_t max_assembly_id = 18;
constexpr std::uint16_t unknown_position_flags = 0xFEF0;
constexpr std::uint8_t max_frame_count = 4;
constexpr std::uint8_t max_dimming_mode = 4;

constexpr int max_hwid_low_nibble = 6;
constexpr int max_hwid_high_nibble = 5;

}  // namespace

mod_configuration_short mod_configuration_short::read(ByteReader& reader) {
  mod_configuration_short record;
  reader.unpack(record.marker, record.assembly_id, record.assembly_address, record.node_address,
                record.reserved, record.position_flags, record.frame_count, record.dimming_mode,
                record.dimming_min, record.dimming_max, record.dimming_level);
  return record;
}

std::string mod_configuration_short::serialize() const {
  return pack(marker, assembly_id, assembly_address, node_address, reserved, position_flags,
              frame_count, dimming_mode, dimming_min, dimming_max, dimming_level);
}

bool mod_configuration_short::is_valid() const {
  return assembly_id <= max_assembly_id && reserved == 0 &&
         (position_flags & unknown_position_flags) == 0 && frame_count >= 1 &&
         frame_count <= max_frame_count && dimming_mode <= max_dimming_mode;
}

bool valid_hwid(std::uint16_t hardware_id) {
  const std::uint8_t kind = lsb(hardware_id);
  return (kind & 0x0F) <= max_hwid_low_nibble && (kind >> 4) <= max_hwid_high_nibble;
}

}  // namespace marrowby
