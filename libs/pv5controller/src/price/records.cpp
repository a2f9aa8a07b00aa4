#include <pv5controller/records.h>

#include <concepts>

namespace pv5controller {
namespace {

struct Writer {
  std::uint8_t* next;

  void field(std::uint8_t value) { *next++ = value; }
  void field(std::uint16_t value) {
    *next++ = static_cast<std::uint8_t>(value);
    *next++ = static_cast<std::uint8_t>(value >> 8);
  }
};

struct Reader {
  const std::uint8_t* next;

  void field(std::uint8_t& value) { value = *next++; }
  void field(std::uint16_t& value) {
    value = static_cast<std::uint16_t>(next[0] | next[1] << 8);
    next += 2;
  }
};

template <typename Stream, typename Field>
void transfer(Stream& stream, Field& field) {
  if constexpr (std::integral<Field>) {
    stream.field(field);
  } else {
    for (auto& element : field) stream.field(element);
  }
}

template <typename Stream, typename... Fields>
void transfer_all(Stream& stream, Fields&... fields) {
  (transfer(stream, fields), ...);
}

void transfer_record(auto stream, data3_s& r) { transfer_all(stream, r.type, r.layout, r.digits); }

void transfer_record(auto stream, PosConfig_s& r) {
  transfer_all(stream, r.posType, r.lineEnabled, r.grade, r.serviceType, r.priceType, r.reserved1,
               r.productId, r.pollLine, r.reserved2, r.posFlags);
}

void transfer_record(auto stream, SolviConfig_s& r) {
  transfer_all(stream, r.manualLevel, r.dimMode, r.autoLevel, r.marker, r.levelZero, r.reserved);
}

template <std::size_t size>
std::array<std::uint8_t, size> write(auto record) {
  std::array<std::uint8_t, size> bytes{};
  transfer_record(Writer{bytes.data()}, record);
  return bytes;
}

template <typename Record>
Record read(std::span<const std::uint8_t> bytes) {
  Record record;
  transfer_record(Reader{bytes.data()}, record);
  return record;
}

}  // namespace

std::array<std::uint8_t, price_record_size> to_bytes(const data3_s& record) {
  return write<price_record_size>(record);
}

std::array<std::uint8_t, pos_config_size> to_bytes(const PosConfig_s& record) {
  return write<pos_config_size>(record);
}

std::array<std::uint8_t, solvi_config_size> to_bytes(const SolviConfig_s& record) {
  return write<solvi_config_size>(record);
}

data3_s to_price_record(std::span<const std::uint8_t, price_record_size> bytes) {
  return read<data3_s>(bytes);
}

PosConfig_s to_pos_config(std::span<const std::uint8_t, pos_config_size> bytes) {
  return read<PosConfig_s>(bytes);
}

SolviConfig_s to_solvi_config(std::span<const std::uint8_t, solvi_config_size> bytes) {
  return read<SolviConfig_s>(bytes);
}

}  // namespace pv5controller
