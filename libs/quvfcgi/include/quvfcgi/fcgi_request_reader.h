#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

enum class FcgiRecordType : std::uint8_t { begin_request = 1, params = 4, input = 5, output = 6 };

using FcgiRequestId = std::array<std::uint8_t, 2>;
using FcgiParameters = std::map<std::string, std::string, std::less<>>;

struct FcgiRecordHeader {
  static constexpr std::size_t size = 8;

  /// The text must hold a whole header.
  static FcgiRecordHeader decode(std::string_view bytes);
  std::string encode() const;

  std::size_t contentLength() const { return content_length; }

  FcgiRecordType type{};
  FcgiRequestId request_id{};
  std::uint16_t content_length = 0;
  std::uint8_t padding_length = 0;
};

/// Puts one request together from the bytes of a connection, however they are cut.
class FcgiRequestReader {
 public:
  /// Bytes after the end of the request are ignored. A protocol error throws std::runtime_error.
  void feed(std::string_view bytes);

  bool complete() const { return params_complete_ && stdin_complete_; }
  std::size_t records_read() const { return records_read_; }

  /// Without padding and without the content of skipped records.
  std::size_t bytes_used() const { return bytes_used_; }

  FcgiRequestId request_id() const { return request_id_; }
  const std::string& body() const { return body_; }

  /// A name keeps its first value. The decoding ends at a pair that is cut short.
  FcgiParameters parameters() const;

 private:
  bool handleRecord(std::string_view& bytes);
  void handleBeginRequestRecord(const FcgiRecordHeader& header, std::string_view content);
  void handleParamsRecord(std::string_view content);
  void handleStdinRecord(std::string_view content);

  std::string unread_;
  std::string params_;
  std::string body_;
  bool params_complete_ = false;
  bool stdin_complete_ = false;
  FcgiRequestId request_id_{};
  std::size_t records_read_ = 0;
  std::size_t bytes_used_ = 0;
};
