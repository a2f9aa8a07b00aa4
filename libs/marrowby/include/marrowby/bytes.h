#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marrowby {

/// The high byte of a word.
constexpr std::uint8_t msb(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

/// The low byte of a word.
constexpr std::uint8_t lsb(std::uint16_t word) { return static_cast<std::uint8_t>(word); }

/// Appends one byte.
inline void append(std::string& bytes, std::uint8_t byte) { bytes += static_cast<char>(byte); }

/// Appends a word, low byte first.
inline void append(std::string& bytes, std::uint16_t word) {
  append(bytes, lsb(word));
  append(bytes, msb(word));
}

/// Appends a run of bytes unchanged.
inline void append(std::string& bytes, std::string_view more) { bytes += more; }

/// Appends every element in order.
template <typename Field, std::size_t Size>
void append(std::string& bytes, const std::array<Field, Size>& fields) {
  for (const Field field : fields) append(bytes, field);
}

/// The fields in wire order. The type of each gives its width, so a plain `int` does not compile.
template <typename... Fields>
[[nodiscard]] std::string pack(const Fields&... fields) {
  std::string bytes;
  (append(bytes, fields), ...);
  return bytes;
}

/// Reads fields in wire order. Whatever lies beyond the end of the bytes reads as zero.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

  /// Fills each field from the next bytes.
  template <typename... Fields>
  void unpack(Fields&... fields) {
    (read(fields), ...);
  }

 private:
  std::uint8_t next() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  void read(std::uint8_t& byte) { byte = next(); }

  void read(std::uint16_t& word) {
    const std::uint8_t low = next();
    word = static_cast<std::uint16_t>(next() << 8 | low);
  }

  template <typename Field, std::size_t Size>
  void read(std::array<Field, Size>& fields) {
    for (Field& field : fields) read(field);
  }

  std::string_view rest_;
};

}  // namespace marrowby
