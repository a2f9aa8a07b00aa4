#include <quvfcgi/fcgi_request_reader.h>
#include <tansy/log.h>

#include <optional>
#include <stdexcept>

namespace {

constexpr std::uint8_t protocol_version = 1;
constexpr std::size_t begin_request_size = 8;
constexpr std::uint16_t responder_role = 1;
constexpr std::uint8_t long_length_flag = 0x80;

std::uint16_t DecodeU16(std::uint8_t high, std::uint8_t low) { return high << 8 | low; }

std::optional<std::string_view> take(std::string_view& bytes, std::size_t count) {
  if (bytes.size() < count) return std::nullopt;
  const auto taken = bytes.substr(0, count);
  bytes.remove_prefix(count);
  return taken;
}

/// One byte, or four when its top bit is set.
std::optional<std::size_t> take_length(std::string_view& bytes) {
  const bool is_long = !bytes.empty() && (bytes.front() & long_length_flag);
  const auto field = take(bytes, is_long ? 4 : 1);
  if (!field) return std::nullopt;
  std::uint32_t length = 0;
  for (const std::uint8_t byte : *field) length = length << 8 | byte;
  return length & 0x7FFF'FFFF;
}

void check_length(const FcgiRecordHeader& header) {
  if (header.type == FcgiRecordType::begin_request &&
      header.contentLength() != begin_request_size) {
    throw std::runtime_error(tansy::trace_error(
        tansy::here(), "handleBeginRequestRecord invalid len: ", header.contentLength(),
        " != ", begin_request_size));
  }
}

}  // namespace

FcgiRecordHeader FcgiRecordHeader::decode(std::string_view bytes) {
  const auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); };
  return {FcgiRecordType{byte(1)}, {byte(2), byte(3)}, DecodeU16(byte(4), byte(5)), byte(6)};
}

std::string FcgiRecordHeader::encode() const {
  const std::array<std::uint8_t, size> bytes = {protocol_version,
                                                static_cast<std::uint8_t>(type),
                                                request_id[0],
                                                request_id[1],
                                                static_cast<std::uint8_t>(content_length >> 8),
                                                static_cast<std::uint8_t>(content_length),
                                                padding_length,
                                                0};
  return {bytes.begin(), bytes.end()};
}

void FcgiRequestReader::feed(std::string_view bytes) {
  unread_ += bytes;
  std::string_view rest = unread_;
  while (!complete() && handleRecord(rest)) ++records_read_;
  unread_.erase(0, unread_.size() - rest.size());
}

/// Takes one record from the bytes, or returns false while it has not all arrived.
bool FcgiRequestReader::handleRecord(std::string_view& bytes) {
  if (bytes.size() < FcgiRecordHeader::size) return false;
  const auto header = FcgiRecordHeader::decode(bytes);
  check_length(header);
  const auto record = take(bytes, header.size + header.contentLength() + header.padding_length);
  if (!record) return false;

  auto content = record->substr(header.size, header.contentLength());
  switch (header.type) {
    case FcgiRecordType::begin_request:
      handleBeginRequestRecord(header, content);
      break;
    case FcgiRecordType::params:
      handleParamsRecord(content);
      break;
    case FcgiRecordType::input:
      handleStdinRecord(content);
      break;
    default:
      content = {};
  }
  bytes_used_ += header.size + content.size();
  return true;
}

void FcgiRequestReader::handleBeginRequestRecord(const FcgiRecordHeader& header,
                                                 std::string_view content) {
  const auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(content[index]); };
  if (DecodeU16(byte(0), byte(1)) != responder_role) {
    throw std::runtime_error("handleBeginRequestRecord invalid role: only responder is served");
  }
  request_id_ = header.request_id;
}

void FcgiRequestReader::handleParamsRecord(std::string_view content) {
  params_ += content;
  params_complete_ |= content.empty();
}

void FcgiRequestReader::handleStdinRecord(std::string_view content) {
  body_ += content;
  stdin_complete_ |= content.empty();
}

FcgiParameters FcgiRequestReader::parameters() const {
  FcgiParameters parameters;
  std::string_view rest = params_;
  while (const auto name_length = take_length(rest).value_or(0)) {
    const auto value_length = take_length(rest);
    const auto pair = value_length ? take(rest, name_length + *value_length) : std::nullopt;
    if (!pair) break;
    parameters.emplace(pair->substr(0, name_length), pair->substr(name_length));
  }
  return parameters;
}
