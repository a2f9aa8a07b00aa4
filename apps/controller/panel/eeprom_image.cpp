#include "panel/eeprom_image.h"

#include <algorithm>
#include <string_view>

namespace panel {
namespace {

using namespace pv5controller;
using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t version_offset = 1;
constexpr std::size_t part_number_offset = 3;
constexpr std::string_view current_version = "11";
constexpr std::string_view old_version = "10";
constexpr std::string_view default_part_number = "XXXXXXX";

/// The POS poll line, the POS status flags and the last byte of the sign configuration.
constexpr std::size_t unstored_offsets[] = {102, 104, 105, 228};

struct Move {
  std::size_t from;
  std::size_t to;
  std::size_t size;
};

constexpr Move old_layout_moves[] = {
    {0, 0, 1},        // modem
    {3, 3, 8},        // part number and POS type
    {11, 11, 12},     // POS-control flags
    {23, 26, 12},     // grades
    {35, 41, 12},     // services
    {47, 56, 12},     // pay types
    {60, 72, 24},     // POS numbers
    {88, 106, 12},    // offsets
    {100, 121, 85},   // up to the function and the line prices
    {185, 221, 565},  // from the hold time to the setup-saved flag
};

constexpr std::size_t old_line_count = 12;
constexpr data3_s added_line_price{record_type::decimal, price_layout::with_tenths, {0x08, 0, '9'}};

/// Visits the fields in the order of the file.
template <typename Image, typename Visit>
void for_each_field(Image& image, Visit visit) {
  auto& tables = image.legacy.tables;
  const auto visit_all = [&](auto&... fields) { (visit(fields), ...); };
  visit_all(image.modem_enabled, image.version, image.part_number, image.pos_config,
            image.pos_offsets, image.carried1, image.function, image.line_prices, tables.frame_hold,
            tables.frame_mask, image.legacy.sign_config, image.carried2, tables.rtd_addresses,
            tables.line_map.bytes, tables.pv3_address_table.bytes, tables.driver_info_table.bytes,
            tables.driver_type.bytes, image.address_table_built, image.manager_flag,
            image.setup_saved, tables.window_record.network, tables.window_record.addresses);
}

struct FieldReader {
  void operator()(std::uint8_t& byte) { byte = take<1>()[0]; }
  void operator()(data3_s& record) { record = to_price_record(take<price_record_size>()); }
  void operator()(PosConfig_s& record) { record = to_pos_config(take<pos_config_size>()); }
  void operator()(SolviConfig_s& record) { record = to_solvi_config(take<solvi_config_size>()); }

  template <typename Element, std::size_t size>
  void operator()(std::array<Element, size>& elements) {
    for (Element& element : elements) (*this)(element);
  }

  template <std::size_t size>
  std::span<const std::uint8_t, size> take() {
    const auto taken = rest.first<size>();
    rest = rest.subspan(size);
    return taken;
  }

  Bytes rest;
};

struct FieldWriter {
  void operator()(std::uint8_t byte) { *next++ = byte; }

  template <typename Record>
  void operator()(const Record& record) {
    (*this)(pv5controller::to_bytes(record));
  }

  template <typename Element, std::size_t size>
  void operator()(const std::array<Element, size>& elements) {
    for (const Element& element : elements) (*this)(element);
  }

  EepromBytes::iterator next;
};

bool has_layout(Bytes file, std::string_view version, std::size_t size) {
  return file.size() >= size &&
         std::ranges::equal(file.subspan(version_offset, version.size()), version);
}

}  // namespace

EepromImage to_eeprom_image(const EepromBytes& bytes) {
  EepromImage image;
  for_each_field(image, FieldReader{bytes});
  return image;
}

EepromBytes to_bytes(const EepromImage& image) {
  EepromBytes bytes{};
  for_each_field(image, FieldWriter{bytes.begin()});
  return bytes;
}

EepromBytes default_eeprom_image() {
  EepromBytes bytes{};
  std::ranges::copy(current_version, &bytes[version_offset]);
  std::ranges::copy(default_part_number, &bytes[part_number_offset]);
  return bytes;
}

EepromBytes normalise_eeprom_image(EepromBytes bytes) {
  for (const std::size_t offset : unstored_offsets) bytes[offset] = 0;
  return bytes;
}

EepromBytes upgrade_eeprom_image(std::span<const std::uint8_t, old_eeprom_size> old) {
  EepromBytes bytes = default_eeprom_image();
  for (const auto& [from, to, size] : old_layout_moves) {
    std::ranges::copy(old.subspan(from, size), &bytes[to]);
  }
  EepromImage image = to_eeprom_image(bytes);
  std::ranges::fill(std::span(image.line_prices).subspan(old_line_count), added_line_price);
  image.legacy.tables.window_record.network = no_window_network;
  return normalise_eeprom_image(to_bytes(image));
}

EepromBytes decode_eeprom_file(Bytes file) {
  if (has_layout(file, current_version, eeprom_size)) {
    EepromBytes bytes{};
    std::ranges::copy(file.first<eeprom_size>(), bytes.begin());
    return normalise_eeprom_image(bytes);
  }
  if (has_layout(file, old_version, old_eeprom_size)) {
    return upgrade_eeprom_image(file.first<old_eeprom_size>());
  }
  return default_eeprom_image();
}

}  // namespace panel
