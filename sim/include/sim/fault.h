#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

enum class FaultKind {
  none,
  silence,        ///< the request is neither carried out nor answered
  lost_reply,     ///< the request is carried out but not answered
  refusal,        ///< the request is not carried out, and the reply says so
  wrong_command,  ///< the reply names another command
  crossed_reply,  ///< a reply that names another command comes first, the true one `delay` later
  bad_checksum,
  short_payload,  ///< a well-framed reply with only the first bytes of its payload
  long_payload,   ///< a well-framed reply whose payload is padded with zeros to 255 bytes
  stray_bytes,    ///< garbage comes before the reply
  split,          ///< the reply comes in pieces
  delayed,
  noise,   ///< in place of the reply comes noise, until the faults are cleared
  unplug,  ///< the line is pulled before the request is carried out
};

/// A fault and the requests that it strikes. A condition that is left out matches them all.
struct Fault {
  FaultKind kind = FaultKind::none;
  std::optional<std::uint8_t> command{};
  std::optional<int> address{};          ///< as the device numbers its parts
  std::string text{};                    ///< the beginning of a text command
  int skip = 0;                          ///< spares this many matching requests first
  std::optional<int> count{};            ///< strikes only this many
  std::chrono::milliseconds delay{200};  ///< of a `delayed` reply
  std::size_t length = 2;                ///< of a `short_payload`

  /// Whether the device acts on a request that this fault has struck.
  [[nodiscard]] bool lets_request_through() const {
    return kind != FaultKind::silence && kind != FaultKind::refusal && kind != FaultKind::unplug;
  }
};

}  // namespace sim
